/*
 * Feeds the main window image, project and settings files that are damaged, too large, missing or
 * of an unexpected kind, and compares the status bar with the exact text expected. A failure reads
 * "Cannot read path: reason", and the failures of one project are joined with "; ". Images arrive
 * either through a load button or through a project file written as JSON, with the fake dialog
 * supplying the path in both cases. Later tests follow how long a message stays: a success clears
 * failures of its own kind and leaves the others standing.
 */
#include "MainWindowFixture.h"

#include "BmpBytes.h"
#include "FifoWatch.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using Probe = MainWindowProbe;

namespace {

// Path and type just as they go into the project file. Both empty describes an image that was
// never loaded.
struct ProjectImage {
    QString path;
    QString type;
};

// A project file naming the three images; everything else takes its zero value
// except the cell counts, which keep the start-up box.
QString writeProject(MainWindowFixture& f, const QString& name, const QList<ProjectImage>& images)
{
    QJsonObject root;
    const char* const keys[] = {"T2", "DWI", "ADC"};
    // value(i) yields an empty entry past the end of the list, so a test may name just T2 and
    // still get a file with all three images.
    for (int i = 0; i < 3; ++i) {
        QJsonObject image;
        image.insert("Path", images.value(i).path);
        image.insert("Type", images.value(i).type);
        // Written out because a missing number would be read as zero, and a scale of zero leaves
        // an empty image.
        image.insert("Scale", 1.0);
        root.insert(keys[i], image);
    }
    root.insert("AOI", QJsonObject{{"HCells", 50}, {"VCells", 50}, {"HPos", 0}, {"VPos", 0}});
    const QString path = f.file(name);
    BmpBytes::write(path, QJsonDocument(root).toJson());
    return path;
}

void loadProject(MainWindowFixture& f, const QString& path)
{
    // The answer has to be in place before the click, which opens the dialog at once. Emptying it
    // afterwards makes any later dialog count as cancelled instead of loading this project again.
    f.dialogs().setAnswer(path);
    f.click("LoadProjectButton");
    f.dialogs().setAnswer(QString());
}

QString goodBmp(MainWindowFixture& f, const QString& name)
{
    return f.writeBmp(name, 64, 64, [](int x, int) { return x; });
}

QString cannotRead(const QString& path, const QString& reason)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the path would not be
    // mistaken for a place marker. With an empty reason the result is the common prefix, which
    // failureIsTakenBackByTheNextSuccessOfItsKind uses with startsWith().
    return QStringLiteral("Cannot read %1: %2").arg(path, reason);
}

bool allocationRefused()
{
    // Qt reports an image refused for its memory size as a warning and not through the window, so
    // the warnings the fixture collects are searched for it.
    for (const QString& warning : MainWindowFixture::warnings())
        if (warning.contains(QLatin1String("allocation limit")))
            return true;
    return false;
}

} // namespace

// Image files at their edges, and what the status bar says about them.
class tst_MainWindowLoading : public QObject
{
    Q_OBJECT

private slots:
    void truncatedBmpIsRefused();
    void largeBmpLoadsUpToTheDICOMLimit_data();
    void largeBmpLoadsUpToTheDICOMLimit();
    void onlyRegularFilesAreOpened_data();
    void onlyRegularFilesAreOpened();
    void unknownTypeInAProjectIsReported_data();
    void unknownTypeInAProjectIsReported();
    void everyFailedImageOfAProjectInOneMessage_data();
    void everyFailedImageOfAProjectInOneMessage();
    void failureIsTakenBackByTheNextSuccessOfItsKind_data();
    void failureIsTakenBackByTheNextSuccessOfItsKind();
    void missingSettingsAreReportedOnlyWhenAskedFor_data();
    void missingSettingsAreReportedOnlyWhenAskedFor();
    void cleanupTestCase() { keepGLDriversLoaded(); }
};

void tst_MainWindowLoading::truncatedBmpIsRefused()
{
    MainWindowFixture f;
    // 14 + 40 + 1024 bytes of headers and palette, then half of the 256 rows.
    const QString truncated = f.file("truncated.bmp");
    // The headers still promise 256 × 256 = 65536 bytes of pixels, of which 32768 are there. Rows
    // of 256 bytes need no padding, so the cut falls exactly between two rows.
    BmpBytes::write(truncated, BmpBytes::uncompressed(256, 256, 8, [](int, int) { return 200; }).left(1078 + 128 * 256));

    f.load("OverlayImgLoadT2_BMP", truncated);
    QCOMPARE(f.status(), cannotRead(truncated, "image data shorter than its size says"));
    // As with any BMP that cannot be read, no picture stays to be cut from.
    QVERIFY(f.probe().holder(Probe::T2).image().isNull());
    QCOMPARE(f.probe().path(Probe::T2), truncated);
}

void tst_MainWindowLoading::largeBmpLoadsUpToTheDICOMLimit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    // An empty reason means the load must succeed. The size is what the holder has afterwards, and
    // 0 × 0 is that of a null image.
    QTest::addColumn<QString>("reason");
    // 36 MB on disk; Qt's own limit (128 MB at 4 bytes a pixel) refused it.
    QTest::newRow("8-bit 6000 × 6000 loads")
        << BmpBytes::uncompressed(6000, 6000, 8, [](int x, int y) { return (x + y) % 256; }) << QSize(6000, 6000)
        << QString();
    // Only the headers: the declared size alone refuses it.
    QTest::newRow("8193 × 8192 declared is too large")
        << BmpBytes::headers(8193, 8192, 8) << QSize(0, 0) << QStringLiteral("the image is too large");
}

void tst_MainWindowLoading::largeBmpLoadsUpToTheDICOMLimit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QString, reason);
    MainWindowFixture f;
    const QString path = f.file("large.bmp");
    BmpBytes::write(path, bytes);

    f.load("OverlayImgLoadADC_BMP", path);
    QCOMPARE(f.status(), reason.isEmpty() ? QString() : cannotRead(path, reason));
    const QImage held = f.probe().holder(Probe::ADC).image();
    QCOMPARE(held.size(), size);
    if (!size.isEmpty()) {
        // (x + y) mod 256: 11998 mod 256 at the last pixel.
        QCOMPARE(int(held.constScanLine(5999)[5999]), 222);
        // (1 + 255) mod 256 wraps to 0. Row 1 also shows that the image is the right way up:
        // flipped, it would be row 5998 and hold 6253 mod 256 = 109.
        QCOMPARE(int(held.constScanLine(1)[255]), 0);
    }
    QVERIFY2(!allocationRefused(), qPrintable(f.warnings().join('\n')));
}

void tst_MainWindowLoading::onlyRegularFilesAreOpened_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("button");
    // Opening a FIFO for reading can block until a writer appears, and /dev/zero never comes to an
    // end. Either would hang the window, so the kind of file has to be checked before opening. The
    // link also requires the check to look at the target and not at the link itself.
    QTest::newRow("FIFO as BMP") << "fifo" << "OverlayImgLoadT2_BMP";
    QTest::newRow("link to /dev/zero as BMP") << "zero" << "OverlayImgLoadDWI_BMP";
    QTest::newRow("FIFO as DICOM") << "fifo" << "OverlayImgLoadADC_DICOM";
}

void tst_MainWindowLoading::onlyRegularFilesAreOpened()
{
    QFETCH(QString, kind);
    QFETCH(QString, button);
    MainWindowFixture f;
    const QString path = f.file("image");
    std::unique_ptr<FifoWatch> fifo;
    if (kind == "fifo")
        fifo = std::make_unique<FifoWatch>(path);
    else
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));

    f.load(button, path);
    QCOMPARE(f.status(), cannotRead(path, "not a regular file"));
    // The right message is not enough: the file could have been opened first and refused
    // afterwards, so the watch is asked separately.
    if (fifo)
        QVERIFY2(!fifo->opened(), "the FIFO was opened");
}

void tst_MainWindowLoading::unknownTypeInAProjectIsReported_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("reported");
    QTest::newRow("PNG") << "PNG" << true;
    QTest::newRow("bmp in small letters") << "bmp" << true;
    QTest::newRow("empty type of a project saved before any image") << "" << false;
}

void tst_MainWindowLoading::unknownTypeInAProjectIsReported()
{
    QFETCH(QString, type);
    QFETCH(bool, reported);
    MainWindowFixture f;
    // Gives T2 an image and a path first, so the final check can tell that the project replaced
    // them.
    f.load("OverlayImgLoadT2_BMP", goodBmp(f, "first.bmp"));
    QVERIFY(f.status().isEmpty());

    // An image never loaded has neither path nor type, so the empty type goes with an empty path.
    // In the other rows the file is a good BMP and the type alone is at fault.
    const QString second = type.isEmpty() ? QString() : goodBmp(f, "second.bmp");
    // The list names just T2. DWI and ADC are written empty and must add nothing to the message.
    loadProject(f, writeProject(f, "case.corvane", {{second, type}}));
    QCOMPARE(f.status(), reported ? cannotRead(second, "unknown image type " + type) : QString());
    QCOMPARE(f.probe().path(Probe::T2), second);
}

void tst_MainWindowLoading::everyFailedImageOfAProjectInOneMessage_data()
{
    QTest::addColumn<QStringList>("missing"); // per image: "missing" or "good"
    QTest::newRow("three missing images") << QStringList{"missing", "missing", "missing"};
    QTest::newRow("missing T2 and ADC beside a good DWI") << QStringList{"missing", "good", "missing"};
    QTest::newRow("missing DWI between good images") << QStringList{"good", "missing", "good"};
}

void tst_MainWindowLoading::everyFailedImageOfAProjectInOneMessage()
{
    QFETCH(QStringList, missing);
    MainWindowFixture f;
    const char* const names[] = {"t2.bmp", "dwi.bmp", "adc.bmp"};
    QList<ProjectImage> images;
    QStringList expected;
    for (int i = 0; i < 3; ++i) {
        if (missing[i] == "good") {
            images.append({goodBmp(f, names[i]), "BMP"});
        } else {
            // The name is put into the project but the file is never created.
            images.append({f.file(names[i]), "BMP"});
            expected.append(cannotRead(f.file(names[i]), "no such file"));
        }
    }
    loadProject(f, writeProject(f, "case.corvane", images));
    // The messages come in the order T2, DWI, ADC. A good DWI between two missing images must not
    // wipe out the T2 failure, unlike a separate later load, which takes an earlier image failure
    // back.
    QCOMPARE(f.status(), expected.join("; "));
}

void tst_MainWindowLoading::failureIsTakenBackByTheNextSuccessOfItsKind_data()
{
    // Image failures form one kind; projects and settings together form the other. Saving counts
    // as a success of the second kind, so it clears a bad project but leaves a bad image on show.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("stays"); // the failure still shown at the end, or none
    QTest::newRow("bad image, good image") << QStringList{"bad image", "good image"} << "";
    QTest::newRow("bad image, good project with its images")
        << QStringList{"bad image", "good project"} << "";
    QTest::newRow("bad image, settings saved") << QStringList{"bad image", "save settings"} << "bad image";
    QTest::newRow("bad image, project saved") << QStringList{"bad image", "save project"} << "bad image";
    QTest::newRow("bad project, good image") << QStringList{"bad project", "good image"} << "bad project";
    QTest::newRow("bad project, settings saved") << QStringList{"bad project", "save settings"} << "";
    // Settings are saved first so that there is a file to read. The project then fails a second
    // time, so that it is the reading, and not the saving, that clears the message.
    QTest::newRow("bad project, settings read") << QStringList{"bad project", "save settings", "bad project",
                                                               "read settings"}
                                                << "";
    QTest::newRow("bad project, project saved") << QStringList{"bad project", "save project"} << "";
    QTest::newRow("bad project, good project") << QStringList{"bad project", "good project"} << "";
}

void tst_MainWindowLoading::failureIsTakenBackByTheNextSuccessOfItsKind()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, stays);
    MainWindowFixture f;
    const QString badImage = f.file("notbmp.bmp");
    BmpBytes::write(badImage, "this is no bitmap");
    const QString goodImage = goodBmp(f, "good.bmp");
    const QString badProject = f.file("bad.corvane");
    // JSON that breaks off after a key, so the file exists and can be opened but not parsed.
    BmpBytes::write(badProject, "{\"T2\": ");
    const QString goodProject = writeProject(f, "good.corvane", {{goodImage, "BMP"}});
    QString badImageMessage;
    QString badProjectMessage;

    for (const QString& step : steps) {
        if (step == "bad image") {
            f.load("OverlayImgLoadT2_BMP", badImage);
            // Kept as shown at the moment of failure, because the test fixes just the beginning of
            // the text. The end of the test then demands the same message unchanged.
            badImageMessage = f.status();
            QVERIFY2(badImageMessage.startsWith(cannotRead(badImage, QString())), qPrintable(badImageMessage));
        } else if (step == "good image") {
            // Goes to DWI while the bad image went to T2: a success in another holder is enough to
            // take an image failure back.
            f.load("OverlayImgLoadDWI_BMP", goodImage);
        } else if (step == "bad project") {
            loadProject(f, badProject);
            badProjectMessage = f.status();
            QVERIFY2(badProjectMessage.startsWith(cannotRead(badProject, QString())), qPrintable(badProjectMessage));
        } else if (step == "good project") {
            loadProject(f, goodProject);
        } else if (step == "save settings") {
            f.click("SaveSettingsButton");
        } else if (step == "read settings") {
            f.click("loadSettingsButton");
        } else if (step == "save project") {
            // Saving asks for a file name too, and an empty answer would count as cancelled and
            // save nothing.
            f.dialogs().setAnswer(f.file("saved.corvane"));
            f.click("SaveProjectButton");
            f.dialogs().setAnswer(QString());
        }
    }
    const QString expected = stays == "bad image" ? badImageMessage : stays == "bad project" ? badProjectMessage : "";
    QCOMPARE(f.status(), expected);
}

void tst_MainWindowLoading::missingSettingsAreReportedOnlyWhenAskedFor_data()
{
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<QString>("status");
    QTest::newRow("start-up without config.cfg is silent") << false << "";
    QTest::newRow("Load default settings without config.cfg says so")
        << true << "Cannot read config.cfg: no such file";
}

void tst_MainWindowLoading::missingSettingsAreReportedOnlyWhenAskedFor()
{
    QFETCH(bool, pressed);
    QFETCH(QString, status);
    MainWindowFixture f;
    // Checked in both rows: start-up looks for no settings aloud, so a message seen later can come
    // from the button alone.
    QVERIFY(f.status().isEmpty());
    if (pressed)
        f.click("loadSettingsButton");
    QCOMPARE(f.status(), status);
    // Nothing was read: the form's defaults stay.
    QCOMPARE(f.widget<QDoubleSpinBox>("OverlayScaleT2")->value(), 1.0);
}

QTEST_MAIN(tst_MainWindowLoading)
#include "tst_MainWindowLoading.moc"
