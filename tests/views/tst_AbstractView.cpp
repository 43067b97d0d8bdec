#include "AbstractView.h"
#include "MidLinePixmapItem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
// A view that counts its saves, to see which override a save button reaches.
class CountingView : public AbstractView
{
public:
    void save2DImage() override { ++saves; }
    QGraphicsScene* scene() const { return m_scene; }
    int saves = 0;
};
}

class tst_AbstractView : public QObject
{
    Q_OBJECT

private slots:
    void setViewShowsSceneWithExactlyTwoHints();
    void zoomIsPureScale_data();
    void zoomIsPureScale();
    void zoomReplacesPreviousZoom();
    void zoomBeforeSetViewDoesNothing();
    void saveButtonRunsMostDerivedSaveOnce();
    void destroyingViewDeletesSceneItems();
};

void tst_AbstractView::setViewShowsSceneWithExactlyTwoHints()
{
    CountingView view;
    QGraphicsView graphicsView;
    QVERIFY(graphicsView.renderHints().testFlag(QPainter::TextAntialiasing));

    view.setView(&graphicsView, nullptr);

    QCOMPARE(graphicsView.scene(), view.scene());
    QCOMPARE(graphicsView.renderHints(), QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
}

void tst_AbstractView::zoomIsPureScale_data()
{
    QTest::addColumn<double>("percent");
    QTest::addColumn<double>("scale");
    QTest::newRow("100 percent is the identity") << 100.0 << 1.0;
    QTest::newRow("50 percent halves the picture") << 50.0 << 0.5;
    QTest::newRow("250 percent") << 250.0 << 2.5;
}

void tst_AbstractView::zoomIsPureScale()
{
    QFETCH(double, percent);
    QFETCH(double, scale);
    CountingView view;
    QGraphicsView graphicsView;
    view.setView(&graphicsView, nullptr);

    view.setZoom(percent);

    QCOMPARE(graphicsView.transform(), QTransform(scale, 0, 0, scale, 0, 0));
}

void tst_AbstractView::zoomReplacesPreviousZoom()
{
    CountingView view;
    QGraphicsView graphicsView;
    view.setView(&graphicsView, nullptr);
    graphicsView.rotate(30);

    view.setZoom(200);
    view.setZoom(50);

    QCOMPARE(graphicsView.transform(), QTransform(0.5, 0, 0, 0.5, 0, 0));
}

void tst_AbstractView::zoomBeforeSetViewDoesNothing()
{
    CountingView holder;
    holder.setZoom(50);

    QGraphicsView graphicsView;
    holder.setView(&graphicsView, nullptr);
    QVERIFY(graphicsView.transform().isIdentity());
}

void tst_AbstractView::saveButtonRunsMostDerivedSaveOnce()
{
    CountingView view;
    QGraphicsView graphicsView;
    QPushButton button;
    view.setView(&graphicsView, &button);

    button.click();
    QCOMPARE(view.saves, 1);
    button.click();
    QCOMPARE(view.saves, 2);
}

void tst_AbstractView::destroyingViewDeletesSceneItems()
{
    QPointer<MidLinePixmapItem> item;
    {
        CountingView view;
        auto* picture = new MidLinePixmapItem;
        view.scene()->addItem(picture);
        item = picture;
    }
    QVERIFY(item.isNull());
}

QTEST_MAIN(tst_AbstractView)
#include "tst_AbstractView.moc"
