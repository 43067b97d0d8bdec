/*
 * Checks that T2_View scales width and height separately, copies source pixels without blending
 * them, and opens no dialog when told to save. The views here are never joined to a graphics view,
 * so scaling has to work without one.
 */
#include "FakeDialogProvider.h"
#include "SceneSnapshot.h"
#include "T2_View.h"

#include <QtTest>

// Where T2_View differs from MaskView; what they share is in tst_SingleImageView.

namespace {
const QColor red(255, 0, 0);
}

class tst_T2_View : public QObject
{
    Q_OBJECT

private slots:
    void scalingIgnoresAspect_data();
    void scalingIgnoresAspect();
    void scalingIsFast();
    void saveDoesNothing();
};

void tst_T2_View::scalingIgnoresAspect_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("scaled");
    // The same originals as MaskView's rows, which keep the aspect instead.
    QTest::newRow("5x3 at 1.5: 7.5 and 4.5 truncated") << QSize(5, 3) << 1.5 << QSize(7, 4);
    // Keeping the aspect would give 5 x 4, since a height of 4 allows a width of 4 x 4 / 3 = 5.33.
    QTest::newRow("4x3 at 1.5: 6 and 4.5 truncated") << QSize(4, 3) << 1.5 << QSize(6, 4);
    QTest::newRow("3x5 at 1.7: 5.1 and 8.5 truncated") << QSize(3, 5) << 1.7 << QSize(5, 8);
}

void tst_T2_View::scalingIgnoresAspect()
{
    QFETCH(QSize, original);
    QFETCH(double, factor);
    QFETCH(QSize, scaled);
    T2_View view;
    view.setImage(filledImage(original.width(), original.height(), red));

    view.scaleImage(factor);

    QCOMPARE(view.image().size(), scaled);
}

void tst_T2_View::scalingIsFast()
{
    T2_View view;
    view.setImage(blackWhiteImage(10, 4));
    view.scaleImage(2.0);

    const QImage& image = view.image();
    QCOMPARE(image.size(), QSize(20, 8));
    // The edge between black and white stays sharp at column 10; smooth scaling would put greys
    // beside it.
    for (int x = 0; x < 20; ++x)
        QCOMPARE(qGray(image.pixel(x, 3)), x < 10 ? 0 : 255);
}

void tst_T2_View::saveDoesNothing()
{
    // A file name is ready as the answer, so an empty request list means that save2DImage never
    // asked.
    FakeDialogProvider dialogs(QStringLiteral("never-written.png"));
    T2_View view;
    view.setImage(filledImage(20, 20, red));

    view.save2DImage();

    QVERIFY(dialogs.requests().isEmpty());
}

QTEST_MAIN(tst_T2_View)
#include "tst_T2_View.moc"
