#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// The round pathology indicator: red with its warning when pathology is
// declared, green otherwise. It keeps its drawing square at any widget size.
class LEDWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LEDWidget(QWidget* parent = nullptr);
    ~LEDWidget() override;

public slots:
    void setActive(bool newActive);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_active = false;
    QColor m_activeColor = QColor(255, 0, 0, 255);
    QColor m_penColor = QColor(0, 0, 0, 255);
    QColor m_inactiveColor = QColor(0, 255, 0, 255);
    QString m_activeText = QStringLiteral("SIGNIFICANT\nPATHOLOGY\nDETECTED");
    QString m_inactiveText = QStringLiteral("NO\nPATHOLOGY\nDETECTED");
};
