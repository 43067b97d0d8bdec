#include "MainWindowFixture.h"

#include <QGraphicsView>
#include <QListWidget>
#include <QPoint>

#include <memory>

namespace {

using Pattern = QList<QPoint>;

// Pixel offsets from the centre of a 256 × 256 image, which lands on cell
// (256, 256) of the default area of interest.
Pattern line(int length, int dy = 0)
{
    Pattern cells;
    for (int dx = 0; dx < length; ++dx)
        cells << QPoint(dx - 2, dy);
    return cells;
}

// Six cells two apart: no two touch, not even at a corner.
Pattern isolated(int dy = 0)
{
    Pattern cells;
    for (int dx : {-4, -2, 0})
        for (int row : {0, 2})
            cells << QPoint(dx, dy + row);
    return cells;
}

int countRed(const QImage& overlay)
{
    int count = 0;
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x)
            count += overlay.pixel(x, y) == qRgba(255, 0, 0, 255);
    return count;
}

const QColor red(255, 0, 0);
const QColor green(0, 255, 0);

} // namespace

// "Determine image pathology". The program is the DWI mask alone, with the DWI
// interval 200..255 and the result interval 127.5..255: the suspicious cells are
// exactly the pattern's pixels of grey 255 in the DWI image.
class tst_MainWindowPathology : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decision_data();
    void decision();
    void resultTabKeepsEverySuspiciousCell();
    void evaluationPictureIsTheUnfilteredAreaOfInterest();
    void indicatorStartsGreen();
    void zoomScalesThePicture();
    void cleanupTestCase();

private:
    void loadDWIPattern(const Pattern& pattern);

    std::unique_ptr<MainWindowFixture> m_f;
};

void tst_MainWindowPathology::initTestCase()
{
    m_f = std::make_unique<MainWindowFixture>();
    // A T2 picture to recognise: grey 40 with a white column left of the centre.
    m_f->load("OverlayImgLoadT2_BMP", m_f->writeBmp("t2.bmp", 256, 256, [](int x, int) { return x == 120 ? 255 : 40; }));
    m_f->load("OverlayImgLoadADC_BMP", m_f->writeBmp("adc.bmp", 256, 256, [](int, int) { return 0; }));
    m_f->setValue("DWI_IntervalLeft", 200);
    m_f->setValue("ResultMaskIntervalMin", 127.5);
    m_f->setIndex("ResultMaskComboBox", 0);
    m_f->click("ResultAddMaskButton");
}

void tst_MainWindowPathology::cleanupTestCase()
{
    m_f.reset();
    keepGLDriversLoaded();
}

void tst_MainWindowPathology::loadDWIPattern(const Pattern& pattern)
{
    const auto grey = [&pattern](int x, int y) { return pattern.contains(QPoint(x - 128, y - 128)) ? 255 : 0; };
    m_f->load("OverlayImgLoadDWI_BMP", m_f->writeBmp("dwi.bmp", 256, 256, grey));
}

void tst_MainWindowPathology::indicatorStartsGreen()
{
    MainWindowFixture f;
    QCOMPARE(f.indicatorColour(), green);
}

void tst_MainWindowPathology::decision_data()
{
    QTest::addColumn<Pattern>("pattern");
    QTest::addColumn<int>("smallArea");
    QTest::addColumn<int>("pathology");
    QTest::addColumn<QColor>("indicator");
    QTest::addColumn<int>("kept");

    QTest::newRow("thresholds 0 and 0 are red without a suspicious cell") << Pattern() << 0 << 0 << red << 0;
    QTest::newRow("thresholds 0 and 0 keep every area") << isolated() << 0 << 0 << red << 6;
    QTest::newRow("an area of N - 1 cells is dropped") << line(4) << 5 << 1 << green << 0;
    QTest::newRow("an area of N cells stays") << line(5) << 5 << 5 << red << 5;
    QTest::newRow("one cell short of the pathology threshold") << line(5) << 5 << 6 << green << 5;
    QTest::newRow("corner contact is one area") << Pattern{{0, 0}, {1, 1}} << 2 << 2 << red << 2;
    QTest::newRow("a corner pair is dropped below 3") << Pattern{{0, 0}, {1, -1}} << 3 << 1 << green << 0;
    QTest::newRow("side contact is one area") << Pattern{{0, 0}, {0, 1}} << 2 << 2 << red << 2;
    QTest::newRow("all-isolated cells go at small area 2") << isolated() << 2 << 1 << green << 0;
    QTest::newRow("isolated cells stay at small area 1") << isolated() << 1 << 6 << red << 6;
    QTest::newRow("pathology counts the cells left after dropping")
        << line(5, -2) + isolated(1) << 2 << 5 << red << 5;
    QTest::newRow("the dropped cells do not count") << line(5, -2) + isolated(1) << 2 << 6 << green << 5;
    QTest::newRow("pathology threshold 0 is red when every area is dropped")
        << isolated() << 2 << 0 << red << 0;
}

void tst_MainWindowPathology::decision()
{
    QFETCH(Pattern, pattern);
    QFETCH(int, smallArea);
    QFETCH(int, pathology);
    QFETCH(QColor, indicator);
    QFETCH(int, kept);
    loadDWIPattern(pattern);
    m_f->setValue("SmallAreaTresh", smallArea);
    m_f->setValue("PathologyTresh", pathology);

    m_f->click("determinePathologyButton");

    QCOMPARE(m_f->indicatorColour(), indicator);
    const QImage overlay = m_f->overlay("evaluationOverlay");
    QCOMPARE(overlay.size(), QSize(512, 512));
    QCOMPARE(countRed(overlay), kept);
    QCOMPARE(m_f->text("SusPixels"), QString::number(pattern.size()));
}

// The small areas leave the evaluation only: the "Result" tab still shows every
// suspicious cell and counts them all.
void tst_MainWindowPathology::resultTabKeepsEverySuspiciousCell()
{
    loadDWIPattern(line(5, -2) + isolated(1));
    m_f->setValue("SmallAreaTresh", 2);
    m_f->setValue("PathologyTresh", 1);

    m_f->click("determinePathologyButton");

    QCOMPARE(m_f->text("SusPixels"), QStringLiteral("11"));
    QCOMPARE(countRed(m_f->overlay("ResultOverlayView")), 11);
    QCOMPARE(countRed(m_f->overlay("evaluationOverlay")), 5);
    // An isolated cell at offset (0, 1) is red on the "Result" tab only.
    QCOMPARE(m_f->overlay("ResultOverlayView").pixel(256, 257), qRgba(255, 0, 0, 255));
    QCOMPARE(qAlpha(m_f->overlay("evaluationOverlay").pixel(256, 257)), 0);
    QCOMPARE(m_f->overlay("evaluationOverlay").pixel(256, 254), qRgba(255, 0, 0, 255));
}

// T2's symmetry input is the filtered image, yet the evaluation shows the area
// of interest as cut: grey 40 with the white column at cell 248.
void tst_MainWindowPathology::evaluationPictureIsTheUnfilteredAreaOfInterest()
{
    m_f->setIndex("T2SymInputImgCombo", 1);
    m_f->click("determinePathologyButton");
    m_f->setIndex("T2SymInputImgCombo", 0);

    const QImage picture = m_f->picture("evaluationOverlay");
    QCOMPARE(picture.size(), QSize(512, 512));
    QCOMPARE(qGray(picture.pixel(248, 256)), 255);
    QCOMPARE(qGray(picture.pixel(249, 256)), 40);
    QCOMPARE(qGray(picture.pixel(263, 256)), 40);
    // Outside the ellipse the area-of-interest image is black.
    QCOMPARE(qGray(picture.pixel(10, 10)), 0);
}

void tst_MainWindowPathology::zoomScalesThePicture()
{
    m_f->setValue("evalViewZoom", 500);
    QCOMPARE(m_f->widget<QGraphicsView>("evaluationOverlay")->transform().m11(), 5.0);
    m_f->setValue("evalViewZoom", 100);
    QCOMPARE(m_f->widget<QGraphicsView>("evaluationOverlay")->transform().m11(), 1.0);
}

QTEST_MAIN(tst_MainWindowPathology)
#include "tst_MainWindowPathology.moc"
