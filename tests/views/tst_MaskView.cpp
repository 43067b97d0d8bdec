/*
 * Checks how a mask picture is resized and how it reaches the disk. A test that saves puts a
 * FakeDialogProvider in place first, so that it answers the file dialog inside save2DImage() with
 * a fixed name and records each request. The first request is then the file dialog, and a second
 * one exists only when a failure is reported to the user. What was written is judged from the
 * folder and the file's bytes, not from a return value.
 */
#include "FakeDialogProvider.h"
#include "FileBytes.h"
#include "FileSizeCap.h"
#include "MaskView.h"
#include "SceneSnapshot.h"
#include "WorkingDirectory.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Where MaskView differs from T2_View; what they share is in tst_SingleImageView.

namespace {
const QColor red(255, 0, 0);
const QColor grey(100, 100, 100);
// The eight bytes that open a PNG file. None of them is zero, so building the array from a C
// string keeps them all.
const QByteArray pngMagic("\x89PNG\r\n\x1a\n");

} // namespace

class tst_MaskView : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each private slot as a test; a slot ending in _data fills the table whose rows
    // are fed to the slot of the same name without that ending.
    void scalingKeepsAspect_data();
    void scalingKeepsAspect();
    void scalingIsSmooth();
    void cancelledSaveWritesNothing();
    void chosenNameWritesScaledPictureWithoutOverlays();
    void failedSaveIsReported_data();
    void failedSaveIsReported();
    void fullDiskKeepsTheOldPicture();
    void nameGivesFileAndFormat_data();
    void nameGivesFileAndFormat();
    void saveButtonAsksForName();
};

void tst_MaskView::scalingKeepsAspect_data()
{
    QTest::addColumn<QSize>("original");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QSize>("scaled");
    // The largest size of the original's aspect inside the truncated size; T2_View
    // gives the truncated size itself.
    QTest::newRow("5x3 at 1.5: 5:3 inside 7x4 is 6x4") << QSize(5, 3) << 1.5 << QSize(6, 4);
    // 4 x 1.5 = 6 and 3 x 1.5 = 4.5, cut to 4. Height 4 at 4:3 allows a width of 5.33, cut to 5.
    QTest::newRow("4x3 at 1.5: 4:3 inside 6x4 is 5x4") << QSize(4, 3) << 1.5 << QSize(5, 4);
    // 5.1 x 8.5 is cut to 5 x 8; height 8 at 3:5 allows a width of 4.8, cut to 4. Rounding instead
    // of cutting would give 5.
    QTest::newRow("3x5 at 1.7: 3:5 inside 5x8 is 4x8") << QSize(3, 5) << 1.7 << QSize(4, 8);
}

void tst_MaskView::scalingKeepsAspect()
{
    QFETCH(QSize, original);
    QFETCH(double, factor);
    QFETCH(QSize, scaled);
    MaskView view;
    view.setImage(filledImage(original.width(), original.height(), red));

    view.scaleImage(factor);

    QCOMPARE(view.image().size(), scaled);
}

void tst_MaskView::scalingIsSmooth()
{
    MaskView view;
    view.setImage(blackWhiteImage(10, 4));
    view.scaleImage(2.0);

    const QImage& image = view.image();
    QCOMPARE(image.size(), QSize(20, 8));
    // Copying the nearest pixel could only yield 0 or 255, so a single value in between proves
    // that the scaling interpolates.
    bool greyAtEdge = false;
    for (int x = 0; x < 20; ++x) {
        const int g = qGray(image.pixel(x, 3));
        greyAtEdge = greyAtEdge || (g > 0 && g < 255);
    }
    QVERIFY(greyAtEdge);
    // The outermost pixels must stay pure black and white: smoothing may soften the edge in the
    // middle but not tint the whole row.
    QCOMPARE(qGray(image.pixel(0, 3)), 0);
    QCOMPARE(qGray(image.pixel(19, 3)), 255);
}

void tst_MaskView::cancelledSaveWritesNothing()
{
    WorkingDirectory dir;
    QVERIFY(dir.isValid());
    FakeDialogProvider dialogs(QString(""));
    MaskView view;
    view.setImage(filledImage(40, 20, grey));

    view.save2DImage();

    // Exactly one request: after a cancel, no message may follow the file dialog.
    QCOMPARE(dialogs.requests().size(), 1);
    const FakeDialogProvider::Request& request = dialogs.requests().first();
    QCOMPARE(request.kind, QStringLiteral("save"));
    QVERIFY(request.parent == nullptr);
    QCOMPARE(request.caption, QStringLiteral("Save image"));
    QCOMPARE(request.dir, QStringLiteral("."));
    QCOMPARE(request.filter, QStringLiteral("PNG files (*.png)"));
    QVERIFY(dir.isEmpty());
}

void tst_MaskView::chosenNameWritesScaledPictureWithoutOverlays()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("mask.png");
    FakeDialogProvider dialogs(name);
    MaskView view;
    // The default box (0, 0, 100 x 50) lies over the picture and the mid line is on;
    // neither belongs in the file.
    view.setImage(filledImage(40, 20, grey));
    view.scaleImage(1.5);
    view.setMidLineVisible(true);

    view.save2DImage();

    QCOMPARE(dialogs.requests().size(), 1);
    QImage saved;
    QVERIFY(saved.load(name, "PNG"));
    QCOMPARE(saved.size(), QSize(60, 30));
    // The sampled points are where overlays would show: x = 30 is the mid line of the 60 pixel
    // wide picture, (50, 0) lies on the top edge of the default box and (0, 29) on its left edge.
    QCOMPARE(saved.pixelColor(30, 15), grey);
    QCOMPARE(saved.pixelColor(50, 0), grey);
    QCOMPARE(saved.pixelColor(0, 29), grey);
}

void tst_MaskView::failedSaveIsReported_data()
{
    QTest::addColumn<QString>("fileName"); // inside an empty temporary folder
    QTest::addColumn<QString>("reason");
    QTest::newRow("folder that does not exist") << QStringLiteral("missing/folder/mask.png")
                                                << QStringLiteral("No such file or directory");
    // The folder exists here, so the failure can only come from the format, which is taken from
    // the suffix.
    QTest::newRow("suffix that names no image format") << QStringLiteral("mask.notanimage")
                                                       << QStringLiteral("Unsupported image format");
}

void tst_MaskView::failedSaveIsReported()
{
    QFETCH(QString, fileName);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath(fileName);
    FakeDialogProvider dialogs(name);
    MaskView view;
    view.setImage(filledImage(40, 20, grey));

    view.save2DImage();

    // A failed save must not leave even an empty file under the chosen name.
    QVERIFY(!QFile::exists(name));
    QCOMPARE(dialogs.requests().size(), 2);
    const FakeDialogProvider::Request& message = dialogs.requests().at(1);
    QCOMPARE(message.kind, QStringLiteral("information"));
    QVERIFY(message.parent == nullptr);
    QCOMPARE(message.caption, QStringLiteral("Save image"));
    // For a message, the fake keeps the text in the field that holds the start folder of a file
    // dialog.
    QCOMPARE(message.dir, QStringLiteral("Cannot save %1: %2").arg(name, reason));
}

// The size cap stops the write after 16 bytes, as a full disk would.
void tst_MaskView::fullDiskKeepsTheOldPicture()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = dir.filePath("mask.png");
    QVERIFY(filledImage(8, 8, red).save(name));
    // The old bytes are read before the save, so the later comparison notices any change, not just
    // a picture that no longer loads.
    const QByteArray old = readBytes(name);
    FakeDialogProvider dialogs(name);
    MaskView view;
    view.setImage(filledImage(40, 20, grey));

    {
        // The inner block limits the cap to the save itself; the old picture has to be written
        // before it starts.
        const FileSizeCap cap(16);
        view.save2DImage();
    }

    QCOMPARE(readBytes(name), old);
    // Hidden files are listed too, so a partly written temporary file left behind would fail the
    // test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("mask.png")});
    QCOMPARE(dialogs.requests().size(), 2);
    const FakeDialogProvider::Request& message = dialogs.requests().at(1);
    QCOMPARE(message.kind, QStringLiteral("information"));
    QCOMPARE(message.caption, QStringLiteral("Save image"));
    QCOMPARE(message.dir, QStringLiteral("Cannot save %1: File too large").arg(name));
}

void tst_MaskView::nameGivesFileAndFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("magic");
    QTest::newRow("no suffix gets .png") << "eval" << "eval.png" << pngMagic;
    QTest::newRow("a.PNG keeps its suffix") << "a.PNG" << "a.PNG" << pngMagic;
    // A JPEG is tried in tst_SafeFileWriter; loading its plugin here trips LeakSanitizer's
    // reading of the plugin's thread-local block, a fault of the sanitizer.
    QTest::newRow("b.bmp keeps its suffix and is a BMP") << "b.bmp" << "b.bmp" << QByteArray("BM");
}

void tst_MaskView::nameGivesFileAndFormat()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QFETCH(QByteArray, magic);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FakeDialogProvider dialogs(dir.filePath(name));
    MaskView view;
    view.setImage(filledImage(40, 20, grey));

    view.save2DImage();

    QCOMPARE(dialogs.requests().size(), 1);
    // The list must match exactly, so a second file under the unchanged name would be noticed as
    // well.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{file});
    // The leading bytes show the real format; a PNG merely named b.bmp would fail here.
    QVERIFY(readBytes(dir.filePath(file)).startsWith(magic));
    QCOMPARE(QImage(dir.filePath(file)).size(), QSize(40, 20));
}

void tst_MaskView::saveButtonAsksForName()
{
    FakeDialogProvider dialogs(QString(""));
    QGraphicsView shown;
    QPushButton saveButton;
    MaskView view;
    view.setView(&shown, &saveButton);

    // click() runs the connected slot before it returns, so the request is already recorded on the
    // next line. No picture has been set: the dialog must appear even then.
    saveButton.click();

    QCOMPARE(dialogs.requests().size(), 1);
    QCOMPARE(dialogs.requests().first().caption, QStringLiteral("Save image"));
}

QTEST_MAIN(tst_MaskView)
#include "tst_MaskView.moc"
