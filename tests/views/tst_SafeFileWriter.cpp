/*
 * Checks that a save of text or a picture either replaces the file whole or, when it fails, leaves
 * the old file and its folder as they were. It also covers saving through a link, rewriting in
 * place where the folder takes no new file, and choosing the picture format from the suffix. init
 * gives each test a new temporary folder; writeAs sends the same rows through the text or the
 * picture writer. Failures are forced with FileSizeCap, and the read-only folder tests do their
 * write through AsOtherUser. Listing the folder after a save shows whether a stray file was left.
 */
#include "AsOtherUser.h"
#include "FileBytes.h"
#include "FileSizeCap.h"
#include "SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray oldBytes = "the old file, kept byte for byte\n";

// About the size of real settings (1.8 KB): under the 16 KiB that Qt buffers.
QByteArray smallText()
{
    QByteArray text = "{\n";
    for (int i = 0; i < 60; ++i)
        text += "    \"Member" + QByteArray::number(i) + "\": " + QByteArray::number(i * 7) + ",\n";
    // The last member has no comma after it, so the text stays well-formed JSON.
    return text + "    \"Last\": 0\n}\n";
}

// 64 x 64 in two greys: a PNG of well under 16 KiB.
QImage smallPicture()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(qRgb(100, 100, 100));
    // Rows 0 to 31 turn light and rows 32 to 63 keep grey 100, so the tests that read back pixel
    // (10, 40) expect 100.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            image.setPixel(x, y, qRgb(200, 200, 200));
    return image;
}

// Any kind other than "text" is saved as a picture, so a misspelt row would test the picture
// writer unnoticed. The writer's message, if it gives one, is left in error.
bool writeAs(const QString& kind, const QString& path, QString& error)
{
    if (kind == QLatin1String("text"))
        return SafeFileWriter::writeText(path, smallText(), error);
    return SafeFileWriter::writeImage(path, smallPicture(), error);
}

} // namespace

class tst_SafeFileWriter : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test and before each data row, so no row meets files left by
    // another.
    void init();

    void writesTheWholeText();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void savesThroughALink_data();
    void savesThroughALink();
    void writableFileInReadOnlyFolderIsSaved_data();
    void writableFileInReadOnlyFolderIsSaved();
    void failedWriteInReadOnlyFolderIsReported_data();
    void failedWriteInReadOnlyFolderIsReported();
    void formatFollowsTheSuffix_data();
    void formatFollowsTheSuffix();
    void suffixWithoutFormatWritesNothing();
    void defaultSuffix_data();
    void defaultSuffix();

private:
    // Assigning a new folder in init destroys the old QTemporaryDir, which then removes its folder
    // from the disk.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Hidden and System are asked for as well, so that a temporary file with a leading dot or a
    // broken link is not overlooked.
    QStringList entries() const { return QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    // A file that anybody may write, in a folder where nobody may add one: only a
    // rewrite in place can save it. Folder permissions bind only a user other than root.
    bool makeWritableFileInReadOnlyFolder(const QString& file) const;
    void makeFolderWritable() const;
};

bool tst_SafeFileWriter::makeWritableFileInReadOnlyFolder(const QString& file) const
{
    writeBytes(file, oldBytes);
    // The file is written first, because afterwards the folder takes no new entry. The modes
    // become 0606 for the file and 0505 for the folder: the other user can reach and write the
    // file but cannot create one beside it.
    return QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther)
        && QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
}

// Gives the owner back the right to remove entries (mode 0705), which the temporary folder's own
// clean-up needs.
void tst_SafeFileWriter::makeFolderWritable() const
{
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                                             | QFile::ExeOther);
}

void tst_SafeFileWriter::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_SafeFileWriter::writesTheWholeText()
{
    const QString file = path(QStringLiteral("config.cfg"));
    // The old file is longer than the new text, so a rewrite that did not cut it off would leave x
    // bytes at the end and fail the last comparison.
    writeBytes(file, QByteArray(5000, 'x'));

    QString error;
    QVERIFY(SafeFileWriter::writeText(file, smallText(), error));
    QCOMPARE(error, QString());
    QCOMPARE(readBytes(file), smallText());
}

void tst_SafeFileWriter::failedWriteKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<bool>("oldFile");
    QTest::newRow("text under 16 KiB over an old file") << "text" << false << true;
    QTest::newRow("text under 16 KiB through a link") << "text" << true << true;
    QTest::newRow("text under 16 KiB to a new name") << "text" << false << false;
    QTest::newRow("picture under 16 KiB over an old file") << "picture" << false << true;
    QTest::newRow("picture under 16 KiB to a new name") << "picture" << false << false;
}

// The size cap stops the write after 100 bytes as a full disk would; the message
// carries the system's words for the cap.
void tst_SafeFileWriter::failedWriteKeepsTheOldFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, throughLink);
    QFETCH(bool, oldFile);
    const QString target = path(QStringLiteral("saved.png"));
    if (oldFile)
        writeBytes(target, oldBytes);
    QString name = target;
    if (throughLink) {
        name = path(QStringLiteral("link.png"));
        QVERIFY(QFile::link(target, name));
    }
    // Taken before the save, so that a temporary file left behind by the failure shows up as a
    // difference at the end.
    const QStringList before = entries();

    QString error;
    bool saved = true;
    {
        // The inner block ends the cap's life right after the save, before the checks and their
        // output.
        const FileSizeCap cap(100);
        saved = writeAs(kind, name, error);
    }

    QVERIFY(!saved);
    // The message names the path the caller gave, so through a link it is the link's name and not
    // the target's.
    QCOMPARE(error, QStringLiteral("Cannot save %1: File too large").arg(name));
    if (oldFile)
        QCOMPARE(readBytes(target), oldBytes);
    else
        QVERIFY(!QFileInfo::exists(target));
    // A save that put a new file in the link's place would leave a plain file here, whose link
    // target is empty.
    if (throughLink)
        QCOMPARE(QFileInfo(name).symLinkTarget(), target);
    QCOMPARE(entries(), before);
}

void tst_SafeFileWriter::savesThroughALink_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << "text";
    QTest::newRow("picture") << "picture";
}

void tst_SafeFileWriter::savesThroughALink()
{
    QFETCH(QString, kind);
    const QString target = path(QStringLiteral("real.png"));
    const QString link = path(QStringLiteral("link.png"));
    writeBytes(target, oldBytes);
    QVERIFY(QFile::link(target, link));

    QString error;
    QVERIFY2(writeAs(kind, link, error), qPrintable(error));

    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    if (kind == QLatin1String("text"))
        QCOMPARE(readBytes(target), smallText());
    else
        QCOMPARE(QImage(target).pixel(10, 40), qRgb(100, 100, 100));
}

void tst_SafeFileWriter::writableFileInReadOnlyFolderIsSaved_data()
{
    savesThroughALink_data();
}

void tst_SafeFileWriter::writableFileInReadOnlyFolderIsSaved()
{
    QFETCH(QString, kind);
    const QString file = path(QStringLiteral("saved.png"));
    QVERIFY(makeWritableFileInReadOnlyFolder(file));

    QString error;
    // The work runs in a child process, so its message does not come back into this error; only
    // the outcome tells how the save went.
    const AsOtherUser::Outcome outcome = AsOtherUser::run([&] { return writeAs(kind, file, error); });
    // Must come before the checks: QSKIP and a failed QCOMPARE return from the test at once and
    // would leave the folder read-only.
    makeFolderWritable();
    if (outcome == AsOtherUser::Outcome::CannotRun)
        QSKIP("cannot run as a user that folder permissions bind");

    QCOMPARE(outcome, AsOtherUser::Outcome::WorkTrue);
    if (kind == QLatin1String("text"))
        QCOMPARE(readBytes(file), smallText());
    else
        QCOMPARE(QImage(file).pixel(10, 40), qRgb(100, 100, 100));
    QCOMPARE(entries(), QStringList{QStringLiteral("saved.png")});
}

void tst_SafeFileWriter::failedWriteInReadOnlyFolderIsReported_data()
{
    savesThroughALink_data();
}

// Rewritten in place, the file cannot stay as it was; the failure is still told.
void tst_SafeFileWriter::failedWriteInReadOnlyFolderIsReported()
{
    QFETCH(QString, kind);
    const QString file = path(QStringLiteral("saved.png"));
    QVERIFY(makeWritableFileInReadOnlyFolder(file));

    // The child cannot hand its message back: it checks the message itself.
    const QString expected = QStringLiteral("Cannot save %1: File too large").arg(file);
    // The cap is made inside the work, so it is set in the child that writes. The work is true
    // only if the save failed with exactly the expected message, hence WorkTrue below stands for a
    // reported failure.
    const AsOtherUser::Outcome outcome = AsOtherUser::run([&] {
        QString error;
        const FileSizeCap cap(100);
        return !writeAs(kind, file, error) && error == expected;
    });
    makeFolderWritable();
    if (outcome == AsOtherUser::Outcome::CannotRun)
        QSKIP("cannot run as a user that folder permissions bind");

    QCOMPARE(outcome, AsOtherUser::Outcome::WorkTrue);
    QCOMPARE(entries(), QStringList{QStringLiteral("saved.png")});
}

void tst_SafeFileWriter::formatFollowsTheSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("magic");
    // The upper-case name also shows that the format lookup ignores case.
    QTest::newRow("a.PNG is a PNG") << "a.PNG" << QByteArray("\x89PNG\r\n\x1a\n");
    QTest::newRow("b.jpg is a JPEG") << "b.jpg" << QByteArray("\xff\xd8\xff");
    QTest::newRow("c.bmp is a BMP") << "c.bmp" << QByteArray("BM");
}

void tst_SafeFileWriter::formatFollowsTheSuffix()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, magic);
    QString error;
    QVERIFY2(SafeFileWriter::writeImage(path(name), smallPicture(), error), qPrintable(error));
    QVERIFY(readBytes(path(name)).startsWith(magic));
    QCOMPARE(entries(), QStringList{name});
}

void tst_SafeFileWriter::suffixWithoutFormatWritesNothing()
{
    const QString file = path(QStringLiteral("mask.notanimage"));
    QString error;
    QVERIFY(!SafeFileWriter::writeImage(file, smallPicture(), error));
    QCOMPARE(error, QStringLiteral("Cannot save %1: Unsupported image format").arg(file));
    QVERIFY(entries().isEmpty());
}

void tst_SafeFileWriter::defaultSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no suffix gets one") << "eval" << "eval.png";
    // Only a dot after the last slash counts. Taking the last dot of the whole path would find
    // "1/eval" as a suffix and add nothing.
    QTest::newRow("a dot in the folder is no suffix") << "/data/case.1/eval" << "/data/case.1/eval.png";
    // Appending ".png" blindly would give "eval..png".
    QTest::newRow("a trailing dot gets the suffix alone") << "eval." << "eval.png";
    QTest::newRow("upper-case suffix kept") << "a.PNG" << "a.PNG";
    QTest::newRow("another format's suffix kept") << "b.jpg" << "b.jpg";
    QTest::newRow("the wanted suffix kept") << "c.png" << "c.png";
}

void tst_SafeFileWriter::defaultSuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(SafeFileWriter::withDefaultSuffix(name, QStringLiteral("png")), expected);
}

QTEST_MAIN(tst_SafeFileWriter)
#include "tst_SafeFileWriter.moc"
