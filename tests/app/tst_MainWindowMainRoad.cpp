#include "MainWindowFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>

namespace {

const QString sourceDir = QStringLiteral(CORVANE_SOURCE_DIR);

// The lesion of the sample case: a disc of radius 10 around pixel (175, 110),
// bright in DWI and dark in ADC. The 256 × 256 images are centred on the grids,
// so pixel (x, y) lands on cell (x + 128, y + 128) and the lesion's centre on
// (303, 238); its mirror cell is (208, 238).
constexpr int lesionX = 303;
constexpr int lesionY = 238;
constexpr int mirrorX = 511 - lesionX;

QJsonObject sampleProject()
{
    QFile file(sourceDir + "/samples/sample.corvane");
    if (!file.open(QIODevice::ReadOnly))
        qFatal("samples/sample.corvane is missing");
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The sample image mirrored onto its right half: the same case without the lesion.
QString withoutLesion(MainWindowFixture& f, const QString& image)
{
    const QImage sample(sourceDir + "/samples/" + image + ".bmp");
    return f.writeBmp(image + "-symmetric.bmp", sample.width(), sample.height(), [&sample](int x, int y) {
        return qGray(sample.pixel(x < 128 ? x : 255 - x, y));
    });
}

const QColor red(255, 0, 0);
const QColor green(0, 255, 0);

} // namespace

// The main road on the sample case: load the three images, place the area of
// interest, smooth the symmetries, form the product and the solution and decide.
class tst_MainWindowMainRoad : public QObject
{
    Q_OBJECT

private slots:
    void sampleProjectNamesTheSampleImages();
    void sampleCaseFindsTheLesion();
    void sampleProjectLoadsThroughItsButton();
    void lesionCountsWithoutSmoothing_data();
    void lesionCountsWithoutSmoothing();
    void cleanupTestCase() { keepGLDriversLoaded(); }

private:
    void loadSampleImages(MainWindowFixture& f);
    // The widget values of the sample project that the analysis reads.
    void setUpAsTheSampleProject(MainWindowFixture& f);
};

void tst_MainWindowMainRoad::sampleProjectNamesTheSampleImages()
{
    const QJsonObject project = sampleProject();
    for (const QString image : {"T2", "DWI", "ADC"}) {
        const QJsonObject entry = project[image].toObject();
        QCOMPARE(entry["Path"].toString(), "samples/" + image + ".bmp");
        QCOMPARE(entry["Type"].toString(), QStringLiteral("BMP"));
        QCOMPARE(entry["Scale"].toDouble(), 1.0);
        const QImage sample(sourceDir + "/" + entry["Path"].toString());
        QCOMPARE(sample.size(), QSize(256, 256));
        QVERIFY(sample.isGrayscale());
    }
    QCOMPARE(project.keys().size(), 20);
}

void tst_MainWindowMainRoad::loadSampleImages(MainWindowFixture& f)
{
    f.load("OverlayImgLoadT2_BMP", sourceDir + "/samples/T2.bmp");
    f.load("OverlayImgLoadDWI_BMP", sourceDir + "/samples/DWI.bmp");
    f.load("OverlayImgLoadADC_BMP", sourceDir + "/samples/ADC.bmp");
}

void tst_MainWindowMainRoad::setUpAsTheSampleProject(MainWindowFixture& f)
{
    const QJsonObject project = sampleProject();
    const QJsonObject aoi = project["AOI"].toObject();
    f.setValue("HCells", aoi["HCells"].toInt());
    f.setValue("VCells", aoi["VCells"].toInt());
    f.setValue("horizontalSlider", aoi["HPos"].toInt());
    f.setValue("verticalSlider", aoi["VPos"].toInt());

    for (const QString image : {"DWI", "ADC"}) {
        const QJsonObject mask = project[image + "BMask"].toObject();
        f.setValue(image + "_IntervalLeft", mask["Min"].toInt());
        f.setValue(image + "_IntervalRight", mask["Max"].toInt());
    }
    for (const QString image : {"T2", "DWI", "ADC"}) {
        const QJsonObject symmetry = project[image + "Sym"].toObject();
        const QJsonObject filter = symmetry["Filter"].toObject();
        f.setIndex(image + "FilterShapeComboBox", filter["Shape"].toInt());
        f.setIndex(image + "ApproachComboBox", filter["Approach"].toInt());
        f.setValue(image + "RectDimX", filter["HSize"].toInt());
        f.setValue(image + "RectDimY", filter["VSize"].toInt());
        f.setValue(image + "CircleRad", filter["CircleRad"].toInt());
        f.setChecked(image + "SymInverted", symmetry["Inverse"].toBool());
        f.setIndex(image + "SymInputImgCombo", symmetry["Input"].toInt());
    }
    f.setValue("ResultMaskIntervalMin", project["ResultMin"].toDouble());
    f.setValue("ResultMaskIntervalMax", project["ResultMax"].toDouble());
    f.setChecked("ResultAutoCorrectInterval", project["ResultAutocorrectInterval"].toBool());
    f.setIndex("ResultAutoCorrectBaseCombo", project["ResultAutocorrectBase"].toInt());
    auto* program = f.widget<QListWidget>("ResultIncludedImages");
    program->clear();
    for (const QJsonValue entry : project["Program"].toArray()) {
        auto* item = new QListWidgetItem(entry["Text"].toString());
        item->setData(Qt::UserRole, entry["Data"].toString());
        program->addItem(item);
    }
}

void tst_MainWindowMainRoad::sampleCaseFindsTheLesion()
{
    MainWindowFixture f;
    loadSampleImages(f);
    setUpAsTheSampleProject(f);

    // The box of 200 × 160 cells sits at (28, 48) in every image.
    QCOMPARE(f.probe().holder(MainWindowProbe::DWI).aoiX(), 28.0);
    QCOMPARE(f.probe().holder(MainWindowProbe::DWI).aoiY(), 48.0);
    QCOMPARE(f.probe().processor().aoiWidth(), 200);
    QCOMPARE(f.probe().processor().aoiHeight(), 160);

    // Circles of radius 3 averaging the raw symmetry: within the lesion the DWI
    // map is |230 − 100| = 130 and the ADC map |40 − 140| = 100, on both sides of
    // the mirror axis; T2 is symmetric.
    f.click("DWIFilterSymmetryButton");
    SymmetryProcessor& processor = f.probe().processor();
    QCOMPARE(processor.dwiSmoothSymmetry()[lesionX][lesionY], 130.0);
    QCOMPARE(processor.dwiSmoothSymmetry()[mirrorX][lesionY], 130.0);
    QCOMPARE(processor.adcSmoothSymmetry()[lesionX][lesionY], 100.0);
    QCOMPARE(processor.t2SmoothSymmetry()[lesionX][lesionY], 0.0);
    QCOMPARE(processor.dwiSmoothSymmetry()[256][256], 0.0);

    f.setChecked("ProductDWISmoothSymCheck", true);
    f.setValue("ProductDWISmoothSymAmp", 2);
    f.setChecked("ProductADCSmoothSymCheck", true);
    f.setValue("ProductADCSmoothSymAmp", 2);
    f.click("ProductCalculateButton");
    const double lesionProduct = (130.0 / 255.0 * 2.0) * (100.0 / 255.0 * 2.0);
    QCOMPARE(f.probe().productGrid().values()[lesionX][lesionY], lesionProduct);
    QCOMPARE(f.probe().productGrid().values()[mirrorX][lesionY], lesionProduct);
    QCOMPARE(f.probe().productGrid().values()[256][256], 0.0);

    // The masks keep the lesion's side: DWI 180..255 and ADC 1..80.
    f.setValue("SmallAreaTresh", 20);
    f.setValue("PathologyTresh", 100);
    f.click("determinePathologyButton");
    QCOMPARE(f.probe().resultGrid().values()[lesionX][lesionY], lesionProduct);
    QCOMPARE(f.probe().resultGrid().values()[mirrorX][lesionY], 0.0);
    QCOMPARE(f.indicatorColour(), red);
    const QImage evaluation = f.overlay("evaluationOverlay");
    QCOMPARE(evaluation.pixel(lesionX, lesionY), qRgba(255, 0, 0, 255));
    QCOMPARE(qAlpha(evaluation.pixel(mirrorX, lesionY)), 0);
    QVERIFY(f.text("SusPixels").toInt() >= 100);

    f.load("OverlayImgLoadDWI_BMP", withoutLesion(f, "DWI"));
    f.load("OverlayImgLoadADC_BMP", withoutLesion(f, "ADC"));
    f.click("determinePathologyButton");
    QCOMPARE(f.indicatorColour(), green);
    QCOMPARE(f.text("SusPixels"), QStringLiteral("0"));
    QCOMPARE(f.probe().resultGrid().values()[lesionX][lesionY], 0.0);
}

// As the README tells a new user: started from the folder that holds samples/,
// "Load project" with the sample project, then "Determine image pathology".
void tst_MainWindowMainRoad::sampleProjectLoadsThroughItsButton()
{
    MainWindowFixture f;
    QVERIFY(QDir(f.workDir()).mkdir("samples"));
    for (const QString name : {"T2.bmp", "DWI.bmp", "ADC.bmp", "sample.corvane"})
        QVERIFY(QFile::copy(sourceDir + "/samples/" + name, f.file("samples/" + name)));

    f.dialogs().setAnswer(QStringLiteral("samples/sample.corvane"));
    f.click("LoadProjectButton");
    QVERIFY2(f.status().isEmpty(), qPrintable(f.status()));
    QCOMPARE(f.probe().path(MainWindowProbe::ADC), QStringLiteral("samples/ADC.bmp"));
    QCOMPARE(f.probe().holder(MainWindowProbe::DWI).image().size(), QSize(256, 256));
    QCOMPARE(f.probe().holder(MainWindowProbe::DWI).aoiX(), 28.0);
    QCOMPARE(f.probe().processor().aoiHeight(), 160);
    QCOMPARE(f.widget<QListWidget>("ResultIncludedImages")->count(),
             sampleProject()["Program"].toArray().size());

    f.setValue("SmallAreaTresh", 20);
    f.setValue("PathologyTresh", 100);
    f.click("determinePathologyButton");
    QCOMPARE(f.indicatorColour(), red);
    QCOMPARE(f.overlay("evaluationOverlay").pixel(lesionX, lesionY), qRgba(255, 0, 0, 255));
}

void tst_MainWindowMainRoad::lesionCountsWithoutSmoothing_data()
{
    QTest::addColumn<int>("smallArea");
    QTest::addColumn<int>("pathology");
    QTest::addColumn<QColor>("indicator");

    // The lesion holds the 317 pixels within distance 10 of its centre.
    QTest::newRow("the whole lesion reaches 317") << 317 << 317 << red;
    QTest::newRow("one cell more than the lesion") << 0 << 318 << green;
    QTest::newRow("the lesion is one area short of 318") << 318 << 1 << green;
}

// A 0 × 0 rectangle leaves the raw symmetry as it is: every lesion pixel is
// suspicious, and nothing else.
void tst_MainWindowMainRoad::lesionCountsWithoutSmoothing()
{
    QFETCH(int, smallArea);
    QFETCH(int, pathology);
    QFETCH(QColor, indicator);
    MainWindowFixture f;
    loadSampleImages(f);
    setUpAsTheSampleProject(f);
    for (const QString image : {"T2", "DWI", "ADC"}) {
        f.setIndex(image + "FilterShapeComboBox", 0);
        f.setValue(image + "RectDimX", 0);
        f.setValue(image + "RectDimY", 0);
    }
    f.setValue("SmallAreaTresh", smallArea);
    f.setValue("PathologyTresh", pathology);

    f.click("determinePathologyButton");

    QCOMPARE(f.text("SusPixels"), QStringLiteral("317"));
    QCOMPARE(f.indicatorColour(), indicator);
}

QTEST_MAIN(tst_MainWindowMainRoad)
#include "tst_MainWindowMainRoad.moc"
