#include "LEDWidget.h"

#include <QImage>
#include <QtTest>

namespace {
const QColor red(255, 0, 0);
const QColor green(0, 255, 0);

QImage snapshot(LEDWidget& led)
{
    QImage image(led.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    led.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
}

class tst_LEDWidget : public QObject
{
    Q_OBJECT

private slots:
    void colourFollowsState_data();
    void colourFollowsState();
    void discStaysRound_data();
    void discStaysRound();
};

void tst_LEDWidget::colourFollowsState_data()
{
    QTest::addColumn<QList<bool>>("states");
    QTest::addColumn<QColor>("fill");
    QTest::newRow("fresh widget is green") << QList<bool>{} << green;
    QTest::newRow("active is red") << QList<bool>{true} << red;
    QTest::newRow("back to inactive is green") << QList<bool>{true, false} << green;
    QTest::newRow("active twice stays red") << QList<bool>{true, true} << red;
}

void tst_LEDWidget::colourFollowsState()
{
    QFETCH(QList<bool>, states);
    QFETCH(QColor, fill);
    LEDWidget led;
    led.resize(205, 205);
    for (bool state : states)
        led.setActive(state);

    const QImage image = snapshot(led);

    // Inside the disc, above and below the three lines of text (centre at 107, 107).
    QCOMPARE(image.pixelColor(107, 25), fill);
    QCOMPARE(image.pixelColor(107, 190), fill);
    QCOMPARE(image.pixelColor(4, 4), QColor(Qt::white));
}

// Points sampled in text-free rows a few pixels either side of the disc's edge,
// computed from its centre (origin + 5 units) and radius (95 units) at scale side / 205.
void tst_LEDWidget::discStaysRound_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<QPoint>>("inside");
    QTest::addColumn<QList<QPoint>>("outside");
    // Origin (102, 102), scale 1: the disc covers 12 .. 202 around centre (107, 107);
    // along pixel row 50 (centre y 50.5) it spans x 30.6 .. 183.4.
    QTest::newRow("205 square") << QSize(205, 205)
                                << QList<QPoint>{{107, 15}, {107, 199}, {35, 50}, {179, 50}}
                                << QList<QPoint>{{107, 9}, {26, 50}, {188, 50}, {8, 8}};
    // Origin (150, 100), scale 200 / 205: centre (154.9, 104.9), radius 92.7;
    // along pixel row 50 the disc spans x 79.8 .. 229.9.
    QTest::newRow("300 x 200 moves, not stretches")
        << QSize(300, 200) << QList<QPoint>{{155, 16}, {155, 194}, {84, 50}, {226, 50}}
        << QList<QPoint>{{155, 9}, {76, 50}, {234, 50}, {40, 105}, {270, 105}};
    // Origin still (150, 100), scale 201 / 205: centre (154.9, 104.9), radius 93.1;
    // along pixel row 50 the disc spans x 79.3 .. 230.5.
    QTest::newRow("301 x 201 keeps the origin")
        << QSize(301, 201) << QList<QPoint>{{155, 15}, {155, 195}, {84, 50}, {226, 50}}
        << QList<QPoint>{{155, 8}, {75, 50}, {235, 50}};
}

void tst_LEDWidget::discStaysRound()
{
    QFETCH(QSize, size);
    QFETCH(QList<QPoint>, inside);
    QFETCH(QList<QPoint>, outside);
    LEDWidget led;
    led.resize(size);

    const QImage image = snapshot(led);

    for (const QPoint& p : inside)
        QVERIFY2(image.pixelColor(p) == green, qPrintable(QString("(%1, %2) not green").arg(p.x()).arg(p.y())));
    for (const QPoint& p : outside)
        QVERIFY2(image.pixelColor(p) == QColor(Qt::white),
                 qPrintable(QString("(%1, %2) not background").arg(p.x()).arg(p.y())));
}

QTEST_MAIN(tst_LEDWidget)
#include "tst_LEDWidget.moc"
