/*
 * These tests drive the main window through its buttons and check what it reads from and writes to
 * "config.cfg" and the project files. Each test builds its own window, puts a file in place or
 * sets some widgets, clicks, and then compares widgets, status text and the bytes on disk. The
 * golden settings serve as input to the load and as the expected output of the save, so they must
 * stay exactly as the window writes them. Refused files and failed saves have to leave the earlier
 * state whole and name the reason in the status bar. Where a file must be there at start-up, it is
 * written in the callback given to the fixture.
 */
#include "FifoWatch.h"
#include "FileBytes.h"
#include "FileSizeCap.h"
#include "MainWindowFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>

#include <memory>

#include <sys/stat.h>

using Probe = MainWindowProbe;

namespace {

// One source for the bytes to load and the bytes a save must reproduce; a change in the order or
// the indentation of the written members breaks the round trip as surely as a wrong value.
QByteArray goldenSettings()
{
    return readBytes(QFINDTESTDATA("golden/settings.json"));
}

// Joins the shown text and the hidden user data of each row, in list order, as in "DWI mask |
// M_DWI;1". A comparison with the result therefore catches a row whose label and stored code no
// longer belong together, and a changed order too.
QStringList programData(MainWindowFixture& f)
{
    QStringList data;
    auto* list = f.widget<QListWidget>("ResultIncludedImages");
    for (int row = 0; row < list->count(); ++row)
        data << list->item(row)->text() + QStringLiteral(" | ") + list->item(row)->data(Qt::UserRole).toString();
    return data;
}

double doubleValue(MainWindowFixture& f, const char* name)
{
    return f.widget<QDoubleSpinBox>(name)->value();
}

// For QSpinBox alone: sliders are read through QAbstractSlider in the tests themselves, and spin
// boxes with decimals through doubleValue().
int intValue(MainWindowFixture& f, const char* name)
{
    return f.widget<QSpinBox>(name)->value();
}

// Puts a FIFO or a link to /dev/zero at path.
// A FIFO comes with its watch, which also tells whether anything opened it.
std::unique_ptr<FifoWatch> makeNoRegularFile(const QString& kind, const QString& path)
{
    // Any kind other than "fifo" falls through to the link, so a misspelt kind in a data row would
    // test /dev/zero without saying so.
    if (kind == QLatin1String("fifo"))
        return std::make_unique<FifoWatch>(path);
    if (!QFile::link(QStringLiteral("/dev/zero"), path))
        qFatal("cannot make %s", qPrintable(path));
    // Null means that there is nothing to watch; the callers allow for it with "!fifo ||" before
    // they ask whether the file was opened.
    return nullptr;
}

} // namespace

// "config.cfg" in the working directory and the project files.
class tst_MainWindowFiles : public QObject
{
    Q_OBJECT

private slots:
    void startUpReadsTheSavedSettings();
    void settingsRoundTripIsByteExact();
    // Qt Test runs the function ending in _data first and then calls the test of the same name
    // once for each row; the two names must keep matching.
    void refusedSettingsChangeNothing_data();
    void refusedSettingsChangeNothing();
    void damagedSettingsAtStartUpChangeNothing();
    void rootWithOnlyAScaleZeroesTheRest();
    void failedSaveKeepsTheOldFileAndSaysSo();
    void fullDiskKeepsTheOldFileAndSaysSo_data();
    void fullDiskKeepsTheOldFileAndSaysSo();
    void noRegularSettingsFileAtStartUp_data();
    void noRegularSettingsFileAtStartUp();
    void noRegularProjectFileIsRefused_data();
    void noRegularProjectFileIsRefused();
    void projectNameWithoutSuffixGetsCorvane_data();
    void projectNameWithoutSuffixGetsCorvane();
    void projectDialogsAskAsTheButtonsSay();
    void projectRoundTripAcrossTwoWindows();
    void projectWithoutImagesLoadsNoImage();
    void projectAreaOfInterestIsClamped();
    void projectAtTheLargestScaleKeepsTheHolderSmall();
    void refusedProjectLoadsNoImage();
    // Qt Test calls this slot once, after the last test function has run.
    void cleanupTestCase() { keepGLDriversLoaded(); }
};

void tst_MainWindowFiles::startUpReadsTheSavedSettings()
{
    // The start-up read happens while the fixture is being constructed, so the settings have to be
    // written from the callback; a write after this line would come too late.
    MainWindowFixture f([](const QString& dir) { writeBytes(dir + "/config.cfg", goldenSettings()); });
    QVERIFY(f.status().isEmpty());
    QCOMPARE(doubleValue(f, "OverlayScaleT2"), 2.0);
    QCOMPARE(doubleValue(f, "OverlayScaleDWI"), 0.75);
    QCOMPARE(doubleValue(f, "OverlayScaleADC"), 1.25);
    QCOMPARE(intValue(f, "DWI_IntervalLeft"), 17);
    QCOMPARE(intValue(f, "ADC_IntervalRight"), 187);
    QCOMPARE(doubleValue(f, "ResultMaskIntervalMin"), 127.46);
    QCOMPARE(f.widget<QComboBox>("ResultAutoCorrectBaseCombo")->currentIndex(), 2);
    QCOMPARE(f.widget<QComboBox>("T2FFTFilterComboBox")->currentIndex(), 1);
    QCOMPARE(doubleValue(f, "ADCFFTCutoffSpinBox2"), 0.7891);
    QCOMPARE(intValue(f, "DWICircleRad"), 17);
    QVERIFY(f.widget<QCheckBox>("ADCSymInverted")->isChecked());
    QCOMPARE(programData(f).size(), 3);
    QCOMPARE(programData(f).at(1), QStringLiteral("ADC simmetrical mask | MS_ADC;1"));
    // The loaded shape ran its slot; the loaded interval reached the processor's copy.
    QVERIFY(!f.widget<QWidget>("T2CircleRadius")->isHidden());
    // isHidden() asks for the widget's own flag, whereas isVisible() would also depend on whether
    // the window around it is shown.
    QVERIFY(f.widget<QWidget>("T2RectangleDims")->isHidden());
    // The geometry refresh applied the loaded scales before any image is there.
    QCOMPARE(f.probe().holder(Probe::T2).aoiX(), -50.0);
}

// The order matters here: widgets outside the file get values first, then the golden file is
// loaded over them, then it is saved again. The load must leave the first group alone, and the
// save must give back the golden bytes without that group leaking into them.
void tst_MainWindowFiles::settingsRoundTripIsByteExact()
{
    MainWindowFixture f;
    // Widgets that the file does not store keep what the user set.
    f.setValue("HCells", 70);
    f.setValue("SmallAreaTresh", 5);
    f.setValue("OverlayT2Transparency", 30);
    f.setValue("ProductDWISmoothSymAmp", 3.5);
    f.setValue("ResultAutoCorrectFactor", 7.0);
    f.setChecked("ProductT2SmoothSymCheck", true);

    // The window is already up, so this file can reach the widgets only through the click on the
    // load button.
    writeBytes(f.file("config.cfg"), goldenSettings());
    f.click("loadSettingsButton");
    QCOMPARE(intValue(f, "DWI_IntervalRight"), 201);
    QCOMPARE(intValue(f, "HCells"), 70);
    QCOMPARE(intValue(f, "SmallAreaTresh"), 5);
    QCOMPARE(f.widget<QAbstractSlider>("OverlayT2Transparency")->value(), 30);
    QCOMPARE(doubleValue(f, "ProductDWISmoothSymAmp"), 3.5);
    QCOMPARE(doubleValue(f, "ResultAutoCorrectFactor"), 7.0);
    QVERIFY(f.widget<QCheckBox>("ProductT2SmoothSymCheck")->isChecked());

    // Without the removal a save that did nothing would pass, because the golden file would still
    // be lying there.
    QFile::remove(f.file("config.cfg"));
    f.click("SaveSettingsButton");
    QCOMPARE(readBytes(f.file("config.cfg")), goldenSettings());
    // The first save created the file and this one replaces it; both ways must give the same
    // bytes, with nothing appended or left over.
    f.click("SaveSettingsButton");
    QCOMPARE(readBytes(f.file("config.cfg")), goldenSettings());
    QVERIFY(f.status().isEmpty());
}

void tst_MainWindowFiles::refusedSettingsChangeNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("malformed text") << QByteArray("{\"T2Scale\": 2,") << QString();
    QTest::newRow("an array") << QByteArray("[1]") << QString();
    // An empty file is refused like damaged text. It does not count as an object without members,
    // which would be accepted and set the scales to zero.
    QTest::newRow("empty file") << QByteArray() << QString();
}

void tst_MainWindowFiles::refusedSettingsChangeNothing()
{
    QFETCH(QByteArray, content);
    MainWindowFixture f;
    // The scale, the interval and the list entry all differ from a fresh window, so a load that
    // resets the form before it finds the error would show.
    f.setValue("OverlayScaleT2", 2.5);
    f.setValue("DWI_IntervalLeft", 12);
    f.click("ResultAddMaskButton");
    writeBytes(f.file("config.cfg"), content);

    f.click("loadSettingsButton");
    // Only the start of the message is compared, since the rest depends on what is wrong with the
    // content.
    QVERIFY2(f.status().startsWith(QStringLiteral("Cannot read config.cfg: ")), qPrintable(f.status()));
    QCOMPARE(doubleValue(f, "OverlayScaleT2"), 2.5);
    // This scale was not touched and stays at the form's 1.0; reading the refused content as an
    // object with nothing in it would have made it 0.0.
    QCOMPARE(doubleValue(f, "OverlayScaleDWI"), 1.0);
    QCOMPARE(intValue(f, "DWI_IntervalLeft"), 12);
    QCOMPARE(programData(f), QStringList{QStringLiteral("DWI mask | M_DWI;1")});
}

void tst_MainWindowFiles::damagedSettingsAtStartUpChangeNothing()
{
    // The same refusal as by button, but before the user has done anything: the values that must
    // survive are those of the form, 1.0 for the scales and 255 for the interval's right end.
    MainWindowFixture f([](const QString& dir) { writeBytes(dir + "/config.cfg", "not json"); });
    QVERIFY(f.status().startsWith(QStringLiteral("Cannot read config.cfg: ")));
    QCOMPARE(doubleValue(f, "OverlayScaleT2"), 1.0);
    QCOMPARE(doubleValue(f, "OverlayScaleADC"), 1.0);
    QCOMPARE(intValue(f, "DWI_IntervalRight"), 255);
}

// A valid object that lacks members reads by the rules: zeros where nothing is stored.
void tst_MainWindowFiles::rootWithOnlyAScaleZeroesTheRest()
{
    MainWindowFixture f([](const QString& dir) { writeBytes(dir + "/config.cfg", R"({"T2Scale": 2})"); });
    // The file was already read once at start-up. This entry is added afterwards so that the empty
    // list at the end shows that the load cleared it; without it the list would be empty anyway.
    f.click("ResultAddMaskButton");
    f.click("loadSettingsButton");
    QVERIFY(f.status().isEmpty());
    QCOMPARE(doubleValue(f, "OverlayScaleT2"), 2.0);
    QCOMPARE(doubleValue(f, "OverlayScaleDWI"), 0.0);
    // The form starts with 255 here, so the 0 proves that the missing member was read as zero and
    // not skipped.
    QCOMPARE(intValue(f, "DWI_IntervalRight"), 0);
    // The radius does not follow the zeros around it: with nothing stored it ends at 1.
    QCOMPARE(intValue(f, "T2CircleRad"), 1);
    QCOMPARE(doubleValue(f, "ResultMaskIntervalMax"), 0.0);
    QVERIFY(programData(f).isEmpty());
}

// Two saves that fail for reasons of the path, not of the content: a folder in the place of the
// file, and a file in the place of the folder.
void tst_MainWindowFiles::failedSaveKeepsTheOldFileAndSaysSo()
{
    MainWindowFixture f;
    // A "config.cfg" that is a folder cannot be replaced by a file, also for root.
    QVERIFY(QDir(f.workDir()).mkdir("config.cfg"));
    f.click("SaveSettingsButton");
    QVERIFY2(f.status().startsWith(QStringLiteral("Cannot save config.cfg: ")), qPrintable(f.status()));

    // A project whose folder is a file: the old project next to it stays whole.
    const QString old = f.file("old.corvane");
    writeBytes(old, "{\"kept\": true}\n");
    writeBytes(f.file("plain"), "x");
    // "plain" is an ordinary file, so no path below it can be created, whatever rights the user
    // running the test has.
    f.dialogs().setAnswer(f.file("plain/new.corvane"));
    f.click("SaveProjectButton");
    QVERIFY2(f.status().startsWith(QStringLiteral("Cannot save ") + f.file("plain/new.corvane")),
             qPrintable(f.status()));
    QCOMPARE(readBytes(old), QByteArray("{\"kept\": true}\n"));
}

// The rows differ in how the name given to the window relates to the file that holds the bytes:
// the same file, a link to it, or a file that does not exist yet.
void tst_MainWindowFiles::fullDiskKeepsTheOldFileAndSaysSo_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name"); // as the dialog gives it; "" for "config.cfg"
    QTest::addColumn<QString>("link"); // where name links to, or ""
    QTest::addColumn<bool>("oldFile");
    QTest::newRow("default settings over config.cfg") << "SaveSettingsButton" << "" << "" << true;
    QTest::newRow("project over an existing project") << "SaveProjectButton" << "case.corvane" << "" << true;
    // The link row: the window is given "link.corvane", while the old content lies in
    // "case.corvane". Afterwards the link must still be a link and its target must be unchanged.
    QTest::newRow("project through a link to one") << "SaveProjectButton" << "link.corvane" << "case.corvane"
                                                   << true;
    // With no old file there is nothing to keep; here the failed save must not leave a truncated
    // "new.corvane" behind.
    QTest::newRow("project to a new name") << "SaveProjectButton" << "new.corvane" << "" << false;
}

// The size cap stops the write after 64 bytes, as a full disk would; settings
// and projects are a few KB, all of which Qt would keep in its buffer.
void tst_MainWindowFiles::fullDiskKeepsTheOldFileAndSaysSo()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, link);
    QFETCH(bool, oldFile);
    MainWindowFixture f;
    // "chosen" is the name as the window knows it and as the status must repeat it: plain
    // "config.cfg" for the settings, a full path for a project.
    const QString chosen = name.isEmpty() ? QStringLiteral("config.cfg") : f.file(name);
    // "target" is the file in which the bytes end up. In the link row chosen ends in link.corvane
    // and target in case.corvane; in the other rows the two are equal.
    const QString target = link.isEmpty() ? chosen : f.file(link);
    if (oldFile)
        writeBytes(target, goldenSettings());
    if (!link.isEmpty())
        QVERIFY(QFile::link(target, chosen));
    // Hidden and system entries are listed as well, so that a temporary file left by the failed
    // save shows up in the comparison below, even under a name that starts with a dot.
    const QStringList before = QDir(f.workDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    f.dialogs().setAnswer(chosen);

    {
        // The block keeps the cap to the click alone. It has to be gone before the second save,
        // which is expected to succeed.
        const FileSizeCap cap(64);
        f.click(button);
    }

    // The whole text is compared, the system's reason included, so a save that fails for some
    // other cause does not pass for this one.
    QCOMPARE(f.status(), QStringLiteral("Cannot save %1: File too large").arg(chosen));
    if (oldFile)
        QCOMPARE(readBytes(f.file(QFileInfo(target).fileName())), goldenSettings());
    else
        QVERIFY(!QFileInfo::exists(target));
    // A save that moved a finished temporary file onto the chosen name would turn the link into a
    // regular file and leave its target out of date.
    if (!link.isEmpty())
        QCOMPARE(QFileInfo(chosen).symLinkTarget(), target);
    QCOMPARE(QDir(f.workDir()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);

    // Without the cap the same save goes through, and is as small as real files are.
    f.click(button);
    // The target's bare file name is put back onto the working folder, which gives a full path for
    // the relative "config.cfg" and for the projects alike.
    const QByteArray saved = readBytes(f.file(QFileInfo(target).fileName()));
    QVERIFY(saved.startsWith("{\n    \""));
    // The bound guards the premise of this test: content this small can sit in a buffer until it
    // is flushed, so the error may appear only at the end of the save and has to be noticed there.
    QVERIFY2(saved.size() < 16 * 1024, QByteArray::number(saved.size()).constData());
}

// Neither kind can be read like a file: opening a FIFO for reading normally waits until somebody
// opens it for writing, and /dev/zero never comes to an end. A window that tried would hang or
// fill the memory instead of reporting an error.
void tst_MainWindowFiles::noRegularSettingsFileAtStartUp_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
}

// The window still comes up, with the form's values and the reason in the status bar.
void tst_MainWindowFiles::noRegularSettingsFileAtStartUp()
{
    QFETCH(QString, kind);
    // Declared before the fixture for two reasons: the callback fills it while the fixture is
    // being constructed, and as locals are destroyed in reverse order it outlives the window.
    std::unique_ptr<FifoWatch> fifo;
    MainWindowFixture f([&](const QString& dir) { fifo = makeNoRegularFile(kind, dir + "/config.cfg"); });
    QCOMPARE(f.status(), QStringLiteral("Cannot read config.cfg: not a regular file"));
    QCOMPARE(doubleValue(f, "OverlayScaleT2"), 1.0);
    QCOMPARE(intValue(f, "DWI_IntervalRight"), 255);
    // The refusal must come before the file is opened, not after a failed read. The link row has
    // no watch and passes here on the status text alone.
    QVERIFY(!fifo || !fifo->opened());
}

void tst_MainWindowFiles::noRegularProjectFileIsRefused_data()
{
    // Called from this data function, the other one adds its column and rows to the table of the
    // current test, so both tests run with the same two kinds.
    noRegularSettingsFileAtStartUp_data();
}

void tst_MainWindowFiles::noRegularProjectFileIsRefused()
{
    QFETCH(QString, kind);
    MainWindowFixture f;
    const QString image = f.writeBmp("t2.bmp", 64, 64, [](int, int) { return 80; });
    f.load("OverlayImgLoadT2_BMP", image);
    // The loaded picture and the scale of 2.5 are there to be lost: both would change if the
    // window began to apply the project before refusing it.
    f.setValue("OverlayScaleT2", 2.5);
    const QString project = f.file("case.corvane");
    const std::unique_ptr<FifoWatch> fifo = makeNoRegularFile(kind, project);

    f.dialogs().setAnswer(project);
    f.click("LoadProjectButton");

    QCOMPARE(f.status(), QStringLiteral("Cannot read %1: not a regular file").arg(project));
    QCOMPARE(f.probe().path(Probe::T2), image);
    QCOMPARE(doubleValue(f, "OverlayScaleT2"), 2.5);
    QVERIFY(!fifo || !fifo->opened());
}

// Column "name" is what the dialog returns and "file" is where the project must be found
// afterwards, both relative to the working folder.
void tst_MainWindowFiles::projectNameWithoutSuffixGetsCorvane_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("no suffix gets .corvane") << "case" << "case.corvane";
    QTest::newRow("a suffix is kept") << "case.json" << "case.json";
    // A search for the last dot in the whole path would find the one in "v1.2" and take "2/case"
    // for a suffix; the name would then stay without its ending.
    QTest::newRow("a dot in the folder is no suffix") << "v1.2/case" << "v1.2/case.corvane";
}

void tst_MainWindowFiles::projectNameWithoutSuffixGetsCorvane()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    MainWindowFixture f;
    QVERIFY(QDir(f.workDir()).mkdir("v1.2"));
    f.setValue("HCells", 70);

    f.dialogs().setAnswer(f.file(name));
    f.click("SaveProjectButton");

    QVERIFY(f.status().isEmpty());
    QVERIFY2(QFileInfo::exists(f.file(file)), qPrintable(file));
    // A value the user changed is looked for in the text, because an empty or default file under
    // the right name would not be enough.
    QVERIFY(readBytes(f.file(file)).contains("\"HCells\": 70"));
    // The project must not also lie under the name without the ending. Where the suffix is kept
    // both names are the same file, so the check would contradict the one above.
    if (name != file)
        QVERIFY(!QFileInfo::exists(f.file(name)));
}

void tst_MainWindowFiles::projectDialogsAskAsTheButtonsSay()
{
    MainWindowFixture f;
    // No answer is set in this test, so both dialogs come back cancelled; what counts is the
    // record of how they were asked.
    f.click("SaveProjectButton");
    f.click("LoadProjectButton");
    QCOMPARE(f.dialogs().requests().size(), 2);
    const auto& save = f.dialogs().requests().at(0);
    QCOMPARE(save.kind, QStringLiteral("save"));
    QCOMPARE(save.parent, &f.window());
    QCOMPARE(save.caption, QStringLiteral("Save project file"));
    QCOMPARE(save.dir, QStringLiteral("."));
    QCOMPARE(save.filter, QStringLiteral("Corvane project files (*.corvane)"));
    const auto& open = f.dialogs().requests().at(1);
    QCOMPARE(open.kind, QStringLiteral("open"));
    QCOMPARE(open.caption, QStringLiteral("Open Corvane project file"));
    QCOMPARE(open.filter, QStringLiteral("Corvane project files (*.corvane)"));
    // Both cancelled: nothing written, nothing changed.
    QVERIFY(QDir(f.workDir()).entryList(QDir::Files).isEmpty());
    QVERIFY(f.status().isEmpty());
}

// Window a loads, sets, computes and saves, and is gone before window b opens. Window b gets its
// state from the project file, apart from the thresholds, and must arrive at the same numbers and
// the same bytes.
void tst_MainWindowFiles::projectRoundTripAcrossTwoWindows()
{
    // A folder apart from those of the two windows: the project stores paths, and the pictures
    // behind them must still exist after window a and its block have ended.
    QTemporaryDir images;
    // Writes grey(x, y) straight into the pixel memory. The row offset comes from bytesPerLine()
    // because QImage pads its rows to a multiple of four bytes; with y * width a picture 126
    // pixels wide would come out slanted.
    const auto bmp = [&images](const QString& name, auto grey) {
        QImage image(128, 96, QImage::Format_Grayscale8);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                image.bits()[y * image.bytesPerLine() + x] = static_cast<uchar>(grey(x, y));
        const QString path = images.filePath(name);
        image.save(path, "BMP");
        return path;
    };
    const QString t2 = bmp("t2.bmp", [](int x, int y) { return (x * 3 + y) % 256; });
    // A patch of 250 on a ground of 60, at x 71 to 127 and y 41 to 49, which makes 57 × 9 = 513
    // pixels. With the interval's left end at 100 the ground lies below the interval and the patch
    // above that limit.
    const QString dwi = bmp("dwi.bmp", [](int x, int y) { return x > 70 && y > 40 && y < 50 ? 250 : 60; });
    const QString adc = bmp("adc.bmp", [](int x, int) { return 100 + x % 7; });
    const QString project = images.filePath("case.corvane");

    QString susPixels, average, nonMasked;
    bool red = false;
    QByteArray saved;
    {
        MainWindowFixture a;
        a.load("OverlayImgLoadT2_BMP", t2);
        a.load("OverlayImgLoadDWI_BMP", dwi);
        a.load("OverlayImgLoadADC_BMP", adc);
        a.setValue("OverlayScaleDWI", 1.5);
        a.setValue("HCells", 30);
        a.setValue("VCells", 41);
        a.setValue("horizontalSlider", 6);
        a.setValue("verticalSlider", -3);
        a.setIndex("T2FilterShapeComboBox", 1);
        a.setValue("T2CircleRad", 4);
        a.setValue("DWI_IntervalLeft", 100);
        a.setValue("ResultMaskIntervalMin", 20);
        a.setValue("SmallAreaTresh", 3);
        a.setValue("PathologyTresh", 4);
        a.setIndex("ResultSymImageComboBox", 1);
        a.setValue("ResultSymImageAmplification", 2.5);
        // The image is added before the mask, and the expected list in window b has them in this
        // order.
        a.click("ResultAddImageButton");
        a.click("ResultAddMaskButton");
        a.click("determinePathologyButton");
        // The results are kept as shown texts, so the later comparison covers their formatting as
        // well as the computation.
        susPixels = a.text("SusPixels");
        average = a.text("ResultAvgSignal");
        nonMasked = a.text("ResultAvgSignalNM");
        red = a.indicatorRed();
        a.dialogs().setAnswer(project);
        a.click("SaveProjectButton");
        saved = readBytes(project);
    }
    // The path is looked for as plain bytes, which works as long as the temporary folder's name
    // has no character that JSON escapes.
    QVERIFY(saved.contains("\"Path\": \"" + t2.toUtf8() + "\""));
    QVERIFY(saved.contains("\"HCells\": 30"));
    QVERIFY(saved.contains("\"Scale\": 1.5"));

    MainWindowFixture b;
    // Thresholds are not stored: set them as the user would.
    b.setValue("SmallAreaTresh", 3);
    b.setValue("PathologyTresh", 4);
    b.dialogs().setAnswer(project);
    b.click("LoadProjectButton");
    QCOMPARE(b.probe().path(Probe::DWI), dwi);
    QCOMPARE(b.probe().type(Probe::ADC), QStringLiteral("BMP"));
    QCOMPARE(doubleValue(b, "OverlayScaleDWI"), 1.5);
    QCOMPARE(intValue(b, "VCells"), 41);
    QCOMPARE(b.widget<QAbstractSlider>("verticalSlider")->value(), -3);
    // The picture of 128 × 96 at scale 1.5 gives 192 × 144, so the stored scale reached the image
    // and not just the spin box.
    QCOMPARE(b.probe().holder(Probe::DWI).image().size(), QSize(192, 144));
    // The left edge is position - HCells + half the image width: 6 - 30 + 64 = 40. HCells counts
    // half the box, which is why the processor's width below is 60.
    QCOMPARE(b.probe().holder(Probe::T2).aoiX(), 6.0 - 30 + 64);
    // Vertically the slider's sign is turned round, and VCells is the full height: 3 - 41 / 2 + 48
    // = 30.5.
    QCOMPARE(b.probe().holder(Probe::T2).aoiY(), 3.0 - 20.5 + 48);
    QCOMPARE(programData(b), (QStringList{QStringLiteral("DWI smooth symmetry; Amplification=2.5 | SS_DWI;2.5"),
                                          QStringLiteral("DWI mask | M_DWI;1")}));
    QCOMPARE(b.probe().processor().aoiWidth(), 60);
    b.click("determinePathologyButton");
    QCOMPARE(b.text("SusPixels"), susPixels);
    QCOMPARE(b.text("ResultAvgSignal"), average);
    QCOMPARE(b.text("ResultAvgSignalNM"), nonMasked);
    QCOMPARE(b.indicatorRed(), red);

    b.dialogs().setAnswer(images.filePath("again.corvane"));
    b.click("SaveProjectButton");
    // Saving the loaded state again must give the same bytes; a value dropped, rounded or replaced
    // by a default on the way in would show here even if no check above names it.
    QCOMPARE(readBytes(images.filePath("again.corvane")), saved);
}

void tst_MainWindowFiles::projectWithoutImagesLoadsNoImage()
{
    MainWindowFixture f;
    f.dialogs().setAnswer(f.file("empty.corvane"));
    f.click("SaveProjectButton");
    const QByteArray saved = readBytes(f.file("empty.corvane"));
    QVERIFY(saved.contains("\"Path\": \"\""));

    f.load("OverlayImgLoadT2_BMP", f.writeBmp("t2.bmp", 64, 64, [](int, int) { return 80; }));
    f.dialogs().setAnswer(f.file("empty.corvane"));
    f.click("LoadProjectButton");
    // An empty path loads nothing, but it does not clear the picture either: the 64 × 64 image
    // loaded before stays in the holder while its path and type become empty.
    QCOMPARE(f.probe().holder(Probe::T2).image().size(), QSize(64, 64));
    QVERIFY(f.probe().path(Probe::T2).isEmpty());
    QVERIFY(f.probe().type(Probe::T2).isEmpty());
    QVERIFY(f.status().isEmpty());
}

// A project may bring the largest scale the spin box allows: the DWI holder keeps
// no 25597 × 25597 image, and the area of interest still carries the picture.
void tst_MainWindowFiles::projectAtTheLargestScaleKeepsTheHolderSmall()
{
    MainWindowFixture f;
    const QString dwi = f.writeBmp("dwi.bmp", 256, 256, [](int, int) { return 150; });
    f.load("OverlayImgLoadDWI_BMP", dwi);
    f.setValue("OverlayScaleDWI", 99.99);
    f.dialogs().setAnswer(f.file("large.corvane"));
    f.click("SaveProjectButton");
    QVERIFY(readBytes(f.file("large.corvane")).contains("\"Scale\": 99.99"));
    // Back to 1.0, so that the 99.99 found after the load can only have come from the project.
    f.setValue("OverlayScaleDWI", 1.0);

    f.dialogs().setAnswer(f.file("large.corvane"));
    f.click("LoadProjectButton");

    QCOMPARE(doubleValue(f, "OverlayScaleDWI"), 99.99);
    // The image is null, yet the holder still reports its scaled size: 256 × 99.99 = 25597.44, cut
    // to 25597. Code that needs the dimensions must ask imageSize() and not the image.
    QVERIFY(f.probe().holder(Probe::DWI).image().isNull());
    QCOMPARE(f.probe().holder(Probe::DWI).imageSize(), QSize(25597, 25597));
    f.click("determinePathologyButton");
    // The box's centre lies on scaled pixel (12798, 12798), inside the uniform picture.
    QCOMPARE(qGray(f.probe().extractor().dwiImage().pixel(256, 256)), 150);
    QVERIFY(f.status().isEmpty());
}

void tst_MainWindowFiles::projectAreaOfInterestIsClamped()
{
    MainWindowFixture f;
    // The values are wrong in different ways: 0 and 600 lie outside the box limits and become 1
    // and 512, 800 is cut to 500, and -2.5 is no whole number and gives 0, not -2. A number as
    // path gives no path, the text "2" as scale gives 0, and the unknown member is passed over.
    writeBytes(f.file("odd.corvane"), R"({"AOI": {"HCells": 0, "VCells": 600, "HPos": 800, "VPos": -2.5},
                                          "T2": {"Path": 5, "Scale": "2"}, "Extra": [1, 2]})");
    f.dialogs().setAnswer(f.file("odd.corvane"));
    f.click("LoadProjectButton");
    // Members of the wrong type or out of range are not reported; an error is for text that is no
    // valid object.
    QVERIFY(f.status().isEmpty());
    QCOMPARE(intValue(f, "HCells"), 1);
    QCOMPARE(intValue(f, "VCells"), 512);
    QCOMPARE(f.widget<QAbstractSlider>("horizontalSlider")->value(), 500);
    QCOMPARE(f.widget<QAbstractSlider>("verticalSlider")->value(), 0);
    QCOMPARE(doubleValue(f, "OverlayScaleT2"), 0.0);
    QVERIFY(f.probe().path(Probe::T2).isEmpty());
    // The width is twice HCells, so the smallest box is 2 wide, and the clamped values have
    // reached the processor and not just the widgets.
    QCOMPARE(f.probe().processor().aoiWidth(), 2);
    QCOMPARE(f.probe().processor().aoiHeight(), 512);
}

void tst_MainWindowFiles::refusedProjectLoadsNoImage()
{
    MainWindowFixture f;
    const QString image = f.writeBmp("t2.bmp", 64, 64, [](int, int) { return 80; });
    f.load("OverlayImgLoadT2_BMP", image);
    // The text breaks off after a complete "Path" member, so a reader that applied members as it
    // met them would already have emptied the path.
    writeBytes(f.file("bad.corvane"), "{\"T2\": {\"Path\": \"\"");
    f.dialogs().setAnswer(f.file("bad.corvane"));
    f.click("LoadProjectButton");
    QVERIFY(f.status().startsWith(QStringLiteral("Cannot read ") + f.file("bad.corvane")));
    QCOMPARE(f.probe().path(Probe::T2), image);
    QCOMPARE(doubleValue(f, "OverlayScaleT2"), 1.0);

    f.dialogs().setAnswer(f.file("missing.corvane"));
    f.click("LoadProjectButton");
    QVERIFY(f.status().startsWith(QStringLiteral("Cannot read ") + f.file("missing.corvane")));
    QCOMPARE(f.probe().path(Probe::T2), image);
}

// The class uses Q_OBJECT inside a source file, so its generated code has to be included below,
// after the class definition.
QTEST_MAIN(tst_MainWindowFiles)
#include "tst_MainWindowFiles.moc"
