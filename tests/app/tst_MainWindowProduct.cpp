#include "MainWindowFixture.h"

#include <QCheckBox>
#include <QGraphicsView>

#include <memory>

// "Calculate product" on the "Symmetry product preview" tab. The images are
// black but for one 4 × 4 block left of the mirror axis, of grey 255 in T2 and DWI
// and 102 in ADC. With the form's smoothing (a 0 × 0 rectangle, "Average
// symmetries") a smoothed map is the raw symmetry: the block's grey on the block
// and on its mirror cells, 0 everywhere else, so a ticked T2 or DWI map
// contributes 1.0 × amplification there, ADC 0.4 × amplification, and 0 elsewhere.
class tst_MainWindowProduct : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void productOfTheTickedMaps_data();
    void productOfTheTickedMaps();
    void surfaceCoversTheBoxOnAZeroToOneAxis();
    void zoomScalesThePicture();
    void cleanupTestCase();

private:
    // Image pixels (100..103, 126..129) land on cells (228..231, 254..257) of the
    // default 100 × 50 area of interest centred on the 256 × 256 images; their
    // mirror cells are (280..283, 254..257).
    static constexpr int blockX = 228;
    static constexpr int blockY = 254;
    static constexpr int mirrorX = 511 - blockX;

    void tick(const QString& image, bool checked, double amplification);

    std::unique_ptr<MainWindowFixture> m_f;
};

void tst_MainWindowProduct::initTestCase()
{
    m_f = std::make_unique<MainWindowFixture>();
    const auto block = [](int x, int y) { return x >= 100 && x < 104 && y >= 126 && y < 130 ? 255 : 0; };
    m_f->load("OverlayImgLoadT2_BMP", m_f->writeBmp("t2.bmp", 256, 256, block));
    m_f->load("OverlayImgLoadDWI_BMP", m_f->writeBmp("dwi.bmp", 256, 256, block));
    const auto dimBlock = [&block](int x, int y) { return block(x, y) ? 102 : 0; };
    m_f->load("OverlayImgLoadADC_BMP", m_f->writeBmp("adc.bmp", 256, 256, dimBlock));
}

void tst_MainWindowProduct::cleanupTestCase()
{
    m_f.reset();
    keepGLDriversLoaded();
}

void tst_MainWindowProduct::tick(const QString& image, bool checked, double amplification)
{
    m_f->setChecked("Product" + image + "SmoothSymCheck", checked);
    m_f->setValue("Product" + image + "SmoothSymAmp", amplification);
}

void tst_MainWindowProduct::productOfTheTickedMaps_data()
{
    QTest::addColumn<QList<double>>("amplifications"); // T2, DWI, ADC; negative: not ticked
    QTest::addColumn<double>("onBlock");
    QTest::addColumn<int>("greyOnBlock");
    QTest::addColumn<double>("elsewhere");
    QTest::addColumn<int>("greyElsewhere");

    QTest::newRow("no box ticked is one everywhere") << QList<double>{-1, -1, -1} << 1.0 << 255 << 1.0 << 255;
    QTest::newRow("one map at amplification 1 is the map / 255") << QList<double>{1, -1, -1} << 1.0 << 255 << 0.0 << 0;
    QTest::newRow("amplification 0.5 halves") << QList<double>{0.5, -1, -1} << 0.5 << 127 << 0.0 << 0;
    QTest::newRow("two maps multiply") << QList<double>{0.5, 0.5, -1} << 0.25 << 63 << 0.0 << 0;
    QTest::newRow("amplification 0 zeroes whatever the others give")
        << QList<double>{1, 0, -1} << 0.0 << 0 << 0.0 << 0;
    QTest::newRow("a dimmer map is its grey / 255") << QList<double>{-1, -1, 1} << 102.0 / 255.0 << 102 << 0.0 << 0;
    QTest::newRow("three maps") << QList<double>{1, 2.5, 1} << 2.5 * 102.0 / 255.0 << 255 << 0.0 << 0;
    QTest::newRow("above one shows white, not wrapped") << QList<double>{2.5, -1, -1} << 2.5 << 255 << 0.0 << 0;
    QTest::newRow("far above one shows white") << QList<double>{99.99, 1, -1} << 99.99 << 255 << 0.0 << 0;
}

void tst_MainWindowProduct::productOfTheTickedMaps()
{
    QFETCH(QList<double>, amplifications);
    QFETCH(double, onBlock);
    QFETCH(int, greyOnBlock);
    QFETCH(double, elsewhere);
    QFETCH(int, greyElsewhere);
    const QStringList images = {"T2", "DWI", "ADC"};
    for (int i = 0; i < 3; ++i)
        tick(images[i], amplifications[i] >= 0, amplifications[i] >= 0 ? amplifications[i] : 1.0);

    m_f->click("ProductCalculateButton");

    double** values = m_f->probe().productGrid().values();
    QCOMPARE(values[blockX][blockY], onBlock);
    QCOMPARE(values[blockX + 3][blockY + 3], onBlock);
    QCOMPARE(values[mirrorX][blockY], onBlock);
    // The centre of the area of interest, and a corner of the grid far outside it.
    QCOMPARE(values[256][256], elsewhere);
    QCOMPARE(values[0][0], elsewhere);

    const QImage picture = m_f->picture("SymProdPreview_GraphicsView");
    QCOMPARE(picture.size(), QSize(512, 512));
    QCOMPARE(qGray(picture.pixel(blockX, blockY)), greyOnBlock);
    QCOMPARE(qGray(picture.pixel(mirrorX, blockY)), greyOnBlock);
    QCOMPARE(qGray(picture.pixel(256, 256)), greyElsewhere);
    QCOMPARE(qGray(picture.pixel(511, 0)), greyElsewhere);
}

// The surface spans the 100 × 50 box: rows along the grid's first index from 206,
// columns along the second from 231.
void tst_MainWindowProduct::surfaceCoversTheBoxOnAZeroToOneAxis()
{
    tick("T2", false, 1.0);
    tick("DWI", false, 1.0);
    tick("ADC", false, 1.0);
    m_f->click("ProductCalculateButton");

    Q3DSurface* graph = m_f->probe().productGraph();
    const QSurfaceDataProxy* surface = MainWindowProbe::surface(graph);
    QCOMPARE(surface->rowCount(), 100);
    QCOMPARE(surface->columnCount(), 50);
    bool flatAtOne = true;
    for (int row = 0; row < surface->rowCount(); ++row)
        for (int column = 0; column < surface->columnCount(); ++column)
            flatAtOne = flatAtOne && surface->itemAt(row, column)->y() == 1.0f;
    QVERIFY(flatAtOne);
    QCOMPARE(graph->axisY()->min(), 0.0f);
    QCOMPARE(graph->axisY()->max(), 1.0f);

    tick("T2", true, 2.5);
    m_f->click("ProductCalculateButton");
    const QSurfaceDataItem* item = surface->itemAt(blockX - 206, blockY - 231);
    QCOMPARE(item->z(), float(blockX));
    QCOMPARE(item->x(), float(blockY));
    QCOMPARE(item->y(), 2.5f);
    QCOMPARE(surface->itemAt(256 - 206, 256 - 231)->y(), 0.0f);
    QCOMPARE(graph->axisY()->max(), 1.0f);
}

void tst_MainWindowProduct::zoomScalesThePicture()
{
    m_f->setValue("SymProdPreviewZoom", 250);
    QCOMPARE(m_f->widget<QGraphicsView>("SymProdPreview_GraphicsView")->transform().m11(), 2.5);
    m_f->setValue("SymProdPreviewZoom", 100);
    QCOMPARE(m_f->widget<QGraphicsView>("SymProdPreview_GraphicsView")->transform().m11(), 1.0);
}

QTEST_MAIN(tst_MainWindowProduct)
#include "tst_MainWindowProduct.moc"
