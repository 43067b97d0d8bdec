#include "LEDWidget.h"

#include <QFont>
#include <QPainter>

namespace {
// The drawing is laid out in a square of this many logical units.
constexpr double logicalSide = 205.0;
}

LEDWidget::LEDWidget(QWidget* parent)
    : QWidget(parent)
{
}

LEDWidget::~LEDWidget() = default;

void LEDWidget::setActive(bool newActive)
{
    m_active = newActive;
    update();
}

void LEDWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QFont font(QStringLiteral("Arial"), 10, 700, false);
    font.setPixelSize(25);
    const int side = qMin(width(), height());

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.translate(width() / 2, height() / 2);
    painter.scale(side / logicalSide, side / logicalSide);
    painter.setFont(font);
    painter.setPen(m_penColor);

    // The disc spans -90 .. 100, so it sits five units right of and below the centre.
    const QRectF rect(-90, -90, 190, 190);
    painter.setBrush(QBrush(m_active ? m_activeColor : m_inactiveColor, Qt::SolidPattern));
    painter.drawEllipse(-90, -90, 190, 190);
    painter.drawText(rect, Qt::AlignCenter, m_active ? m_activeText : m_inactiveText);
}
