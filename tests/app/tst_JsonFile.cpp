/*
 * Exercises JSON files being read and saved through JsonFile::read, write and exists, on real
 * files in a temporary directory. Qt Test calls init() before a test function or data row runs, so
 * the cases share no files. Failures are provoked through the operating system: folder permissions
 * with the work run as another user, a cap on file size, links, a FIFO and sparse files. Failing
 * cases check three things together: the false result, the message text, and that the old file or
 * the caller's object is unchanged.
 */
#include "AsOtherUser.h"
#include "FifoWatch.h"
#include "FileBytes.h"
#include "FileSizeCap.h"
#include "JsonFile.h"

#include <QtTest>

#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both the old contents in the failure tests and the exact text expected from saving {"T2Scale":
// 2}. It is 21 bytes long, a size the cap in failedSaveKeepsTheOldFile() builds on.
const QByteArray goodText = "{\n    \"T2Scale\": 2\n}\n";

// A root big enough to pass the cap of the interrupted save.
QJsonObject bigRoot()
{
    // A thousand indented members come to roughly 21 KB, past the 16 KiB buffer, so some data
    // reaches the file before the save ends.
    QJsonObject root;
    for (int i = 0; i < 1000; ++i)
        root[QStringLiteral("Member%1").arg(i)] = i;
    return root;
}

// About the size of real settings (1.8 KB), under the 16 KiB that Qt buffers.
QJsonObject smallRoot()
{
    QJsonObject root;
    for (int i = 0; i < 60; ++i)
        root[QStringLiteral("Member%1").arg(i)] = i * 7;
    return root;
}

// Being qint64 keeps the products in sizeCap_data() in 64 bits: 16 * 1024 * mebibyte is 2^34,
// which would overflow a 32-bit int.
constexpr qint64 mebibyte = 1024 * 1024;

} // namespace

class tst_JsonFile : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readsAnObject();
    void refusesWhatIsNoObject_data();
    void refusesWhatIsNoObject();
    void tellsAMissingFile();

    void writesIndentedSortedText();
    void replacesTheWholeFile();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void savesThroughALink();
    void writableFileInReadOnlyFolderIsSaved();

    void refusesWhatIsNoRegularFile_data();
    void refusesWhatIsNoRegularFile();
    void sizeCap_data();
    void sizeCap();

private:
    // Owns the directory of the current row. Replacing it in init() deletes the previous directory
    // and its contents, so a test that makes the folder read-only has to give the owner write
    // permission back.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString path(const QString& name) const { return m_dir->filePath(name); }
};

void tst_JsonFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_JsonFile::readsAnObject()
{
    const QString file = path(QStringLiteral("config.cfg"));
    // The CRLF line ends count as JSON whitespace and must not disturb the parse.
    writeBytes(file, "{\r\n  \"T2Scale\": 2,\r\n  \"Program\": []\r\n}\r\n");

    QJsonObject root;
    QString error;
    QVERIFY(JsonFile::read(file, root, error));
    QCOMPARE(error, QString());
    QCOMPARE(root.value(QStringLiteral("T2Scale")).toDouble(), 2.0);
    QVERIFY(root.value(QStringLiteral("Program")).isArray());
    QCOMPARE(root.size(), 2);
}

void tst_JsonFile::refusesWhatIsNoObject_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");

    // An empty reason stands for the message of Qt's JSON parser.
    QTest::newRow("malformed text") << QByteArray(R"({"T2Scale" 2})") << "";
    QTest::newRow("cut-off object") << QByteArray(R"({"T2Scale": 2)") << "";
    QTest::newRow("a number alone") << QByteArray("2") << "";
    QTest::newRow("top level is an array") << QByteArray("[1]") << "not a JSON object";
    QTest::newRow("empty file") << QByteArray() << "the file is empty";
}

void tst_JsonFile::refusesWhatIsNoObject()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    // The expected reason is taken from Qt's own parser, so the test does not depend on the
    // wording of a Qt version. "[1]" parses without error and an empty file has a message of its
    // own, so those two rows spell out their reason.
    if (reason.isEmpty()) {
        QJsonParseError parseError;
        QJsonDocument::fromJson(text, &parseError);
        // Stops a row whose text Qt accepts, which would otherwise be compared with the parser's
        // "no error" wording.
        QVERIFY(parseError.error != QJsonParseError::NoError);
        reason = parseError.errorString();
    }
    const QString file = path(QStringLiteral("damaged.corvane"));
    writeBytes(file, text);

    // The member is in none of the texts, so finding it alone afterwards shows that a failed read
    // left the caller's object as it was.
    QJsonObject root{{QStringLiteral("Kept"), 1}};
    QString error;
    QVERIFY(!JsonFile::read(file, root, error));
    QCOMPARE(error, QStringLiteral("Cannot read %1: %2").arg(file, reason));
    QCOMPARE(root, (QJsonObject{{QStringLiteral("Kept"), 1}}));
    // A damaged file still exists, which lets a caller tell it from a missing one.
    QVERIFY(JsonFile::exists(file));
}

void tst_JsonFile::tellsAMissingFile()
{
    const QString file = path(QStringLiteral("config.cfg"));
    QVERIFY(!JsonFile::exists(file));

    QJsonObject root{{QStringLiteral("Kept"), 1}};
    QString error;
    QVERIFY(!JsonFile::read(file, root, error));
    QVERIFY2(error.startsWith(QStringLiteral("Cannot read %1: ").arg(file)), qPrintable(error));
    // The tail comes from the system and may vary, so it only has to be non-empty.
    QVERIFY(error.size() > QStringLiteral("Cannot read %1: ").arg(file).size());
    QCOMPARE(root.size(), 1);
}

void tst_JsonFile::writesIndentedSortedText()
{
    const QString file = path(QStringLiteral("project.corvane"));
    // The members are given out of order, VPos, AOI, Path, while the text below expects AOI, Path,
    // VPos.
    const QJsonObject root{{QStringLiteral("VPos"), -3},
                           {QStringLiteral("AOI"), QJsonObject{{QStringLiteral("HCells"), 50}}},
                           {QStringLiteral("Path"), QStringLiteral("/data/t2.dcm")}};

    QString error;
    QVERIFY(JsonFile::write(file, root, error));
    QCOMPARE(error, QString());
    QCOMPARE(readBytes(file), QByteArray("{\n"
                                         "    \"AOI\": {\n"
                                         "        \"HCells\": 50\n"
                                         "    },\n"
                                         "    \"Path\": \"/data/t2.dcm\",\n"
                                         "    \"VPos\": -3\n"
                                         "}\n"));
}

void tst_JsonFile::replacesTheWholeFile()
{
    const QString file = path(QStringLiteral("config.cfg"));
    // The old file is 4021 bytes and the new text 21, so any tail left over from the old contents
    // would fail the comparison.
    writeBytes(file, QByteArray(4000, ' ') + goodText);

    QString error;
    QVERIFY(JsonFile::write(file, QJsonObject{{QStringLiteral("T2Scale"), 2}}, error));
    QCOMPARE(readBytes(file), goodText);
}

void tst_JsonFile::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("small");
    QTest::newRow("read-only file in a read-only directory") << "read-only" << true;
    QTest::newRow("directory that is a regular file") << "parent is a file" << false;
    QTest::newRow("write stopped halfway") << "size cap" << false;
    // Real settings and projects: Qt holds all of it in its buffer until the end.
    QTest::newRow("write under 16 KiB stopped halfway") << "size cap" << true;
    QTest::newRow("write under 16 KiB through a link stopped halfway") << "link" << true;
}

// Makes a save fail in the way the row names, then runs the same checks for all rows: an error
// with a reason, the old text intact and no extra file in the folder. Each branch must therefore
// leave target, saved and error set for those checks.
void tst_JsonFile::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, how);
    QFETCH(bool, small);
    const QJsonObject root = small ? smallRoot() : bigRoot();
    // Guards the premise of the rows: the small root must stay under 16 KiB and the big one must
    // not.
    QCOMPARE(QJsonDocument(root).toJson().size() < 16 * 1024, small);
    const QString file = path(QStringLiteral("config.cfg"));
    writeBytes(file, goodText);
    // The exact directory listing expected at the end, in name order. Hidden and system entries
    // are listed too, so a leftover temporary file shows up whatever its name.
    QStringList files{QStringLiteral("config.cfg")};

    QString target = file;
    bool saved = true;
    QString error;
    if (how == QLatin1String("read-only")) {
        // Others keep read permission, and execute on the folder, so the other user can reach the
        // file and is stopped only by the missing write permission.
        const QFile::Permissions readable = QFile::ReadOwner | QFile::ReadOther;
        const QFile::Permissions folder = readable | QFile::ExeOwner | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(file, readable));
        QVERIFY(QFile::setPermissions(m_dir->path(), folder));
        // The child cannot hand its message back: it checks the message itself.
        const QString prefix = QStringLiteral("Cannot save %1: ").arg(target);
        const AsOtherUser::Outcome outcome = AsOtherUser::run([&] {
            return !JsonFile::write(target, root, error) && error.startsWith(prefix) && error.size() > prefix.size();
        });
        // Permissions come back before the outcome is checked, because QSKIP and a failed QCOMPARE
        // return at once and would leave a folder that cannot be cleaned up.
        QFile::setPermissions(m_dir->path(), folder | QFile::WriteOwner);
        QFile::setPermissions(file, readable | QFile::WriteOwner);
        if (outcome == AsOtherUser::Outcome::CannotRun)
            QSKIP("cannot run as a user that folder permissions bind");
        QCOMPARE(outcome, AsOtherUser::Outcome::WorkTrue);
        // The lambda returns true when the save is refused with a proper message, so WorkTrue
        // means not saved. The parent's variables are filled in to suit the shared checks below.
        saved = false;
        if (error.isEmpty())
            error = prefix + QStringLiteral("(told in the child)");
    } else if (how == QLatin1String("parent is a file")) {
        // Uses config.cfg as a folder in the path, so the file that must survive is the target's
        // own parent.
        target = path(QStringLiteral("config.cfg/config.cfg"));
        saved = JsonFile::write(target, root, error);
    } else {
        if (how == QLatin1String("link")) {
            target = path(QStringLiteral("link.cfg"));
            QVERIFY(QFile::link(file, target));
            files.append(QStringLiteral("link.cfg"));
        }
        // The limit is 21 + 100 = 121 bytes: above the old text, below both new ones. The object's
        // scope ends with this branch, before the checks that follow.
        const FileSizeCap cap(goodText.size() + 100);
        saved = JsonFile::write(target, root, error);
        QCOMPARE(error, QStringLiteral("Cannot save %1: File too large").arg(target));
    }

    QVERIFY(!saved);
    const QString prefix = QStringLiteral("Cannot save %1: ").arg(target);
    QVERIFY2(error.startsWith(prefix) && error.size() > prefix.size(), qPrintable(error));
    QCOMPARE(readBytes(file), goodText);
    if (how == QLatin1String("link"))
        QCOMPARE(QFileInfo(target).symLinkTarget(), file);
    // Nothing half-written is left beside the old file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System), files);
}

void tst_JsonFile::savesThroughALink()
{
    const QString file = path(QStringLiteral("case.corvane"));
    const QString link = path(QStringLiteral("link.corvane"));
    writeBytes(file, QByteArray(4000, ' ') + goodText);
    QVERIFY(QFile::link(file, link));

    QString error;
    QVERIFY(JsonFile::write(link, QJsonObject{{QStringLiteral("T2Scale"), 2}}, error));

    // A save that put a new file in the link's place would leave no link target here.
    QCOMPARE(QFileInfo(link).symLinkTarget(), file);
    QCOMPARE(readBytes(file), goodText);
}

// The folder takes no temporary file, so the file itself is rewritten.
void tst_JsonFile::writableFileInReadOnlyFolderIsSaved()
{
    const QString file = path(QStringLiteral("config.cfg"));
    writeBytes(file, QByteArray(4000, ' ') + goodText);
    const QFile::Permissions folder = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    // Others may write the file but not the folder, which leaves rewriting in place as the way to
    // save. The 4021 old bytes also show whether that rewrite shortens the file to 21.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
    QVERIFY(QFile::setPermissions(m_dir->path(), folder));

    const AsOtherUser::Outcome outcome = AsOtherUser::run([&] {
        QString error;
        return JsonFile::write(file, QJsonObject{{QStringLiteral("T2Scale"), 2}}, error);
    });
    QFile::setPermissions(m_dir->path(), folder | QFile::WriteOwner);
    if (outcome == AsOtherUser::Outcome::CannotRun)
        QSKIP("cannot run as a user that folder permissions bind");

    QCOMPARE(outcome, AsOtherUser::Outcome::WorkTrue);
    QCOMPARE(readBytes(file), goodText);
}

void tst_JsonFile::refusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("folder") << "folder";
}

void tst_JsonFile::refusesWhatIsNoRegularFile()
{
    QFETCH(QString, kind);
    const QString file = path(QStringLiteral("config.cfg"));
    // Stays null for the other kinds, so the last check applies to the FIFO alone: it must be
    // refused without being opened, since opening one to read can block until a writer comes.
    std::unique_ptr<FifoWatch> fifo;
    if (kind == QLatin1String("fifo"))
        fifo = std::make_unique<FifoWatch>(file);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
    else
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("config.cfg")));

    QJsonObject root{{QStringLiteral("Kept"), 1}};
    QString error;
    QVERIFY(JsonFile::exists(file));
    QVERIFY(!JsonFile::read(file, root, error));
    QCOMPARE(error, QStringLiteral("Cannot read %1: not a regular file").arg(file));
    QCOMPARE(root, (QJsonObject{{QStringLiteral("Kept"), 1}}));
    QVERIFY(!fifo || !fifo->opened());
}

void tst_JsonFile::sizeCap_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("accepted");
    // The limit is inclusive: 67,108,864 bytes pass and one more is refused.
    QTest::newRow("64 MiB of text is read") << 64 * mebibyte << true;
    QTest::newRow("64 MiB and one byte is refused") << 64 * mebibyte + 1 << false;
    QTest::newRow("a sparse 16 GiB file is refused") << 16 * 1024 * mebibyte << false;
}

// An object padded with spaces to the size; the larger files are sparse and
// would give an error other than the size's if they were read.
void tst_JsonFile::sizeCap()
{
    QFETCH(qint64, size);
    QFETCH(bool, accepted);
    const QString file = path(QStringLiteral("big.corvane"));
    {
        // The inner block closes the file, flushing what is buffered, before its size is checked
        // and it is read.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.write(goodText) == goodText.size());
        // The accepted row needs real spaces, 67,108,843 after the 21 bytes of text, because
        // resize() would pad with zero bytes, which are not JSON whitespace.
        if (accepted)
            QVERIFY(out.write(QByteArray(size - goodText.size(), ' ')) == size - goodText.size());
        else
            QVERIFY(out.resize(size));
    }
    QCOMPARE(QFileInfo(file).size(), size);

    QJsonObject root{{QStringLiteral("Kept"), 1}};
    QString error;
    QCOMPARE(JsonFile::read(file, root, error), accepted);
    if (accepted) {
        QCOMPARE(error, QString());
        QCOMPARE(root, (QJsonObject{{QStringLiteral("T2Scale"), 2}}));
    } else {
        QCOMPARE(error, QStringLiteral("Cannot read %1: too large (over 64 MiB)").arg(file));
        QCOMPARE(root.size(), 1);
    }
}

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_MAIN(tst_JsonFile)
#include "tst_JsonFile.moc"
