#include "JsonFile.h"

#include <QtTest>

#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QByteArray goodText = "{\n    \"T2Scale\": 2\n}\n";

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeRaw(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write the fixture %s", qPrintable(path));
}

// Caps the size of every file this process writes, the way a full disk stops a
// save halfway; the signal that the cap raises is ignored so that the write fails
// with an error instead.
class FileSizeCap
{
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = m_old;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

// A root big enough to pass the cap of the interrupted save.
QJsonObject bigRoot()
{
    QJsonObject root;
    for (int i = 0; i < 1000; ++i)
        root[QStringLiteral("Member%1").arg(i)] = i;
    return root;
}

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

private:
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
    writeRaw(file, "{\r\n  \"T2Scale\": 2,\r\n  \"Program\": []\r\n}\r\n");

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
    if (reason.isEmpty()) {
        QJsonParseError parseError;
        QJsonDocument::fromJson(text, &parseError);
        QVERIFY(parseError.error != QJsonParseError::NoError);
        reason = parseError.errorString();
    }
    const QString file = path(QStringLiteral("damaged.corvane"));
    writeRaw(file, text);

    QJsonObject root{{QStringLiteral("Kept"), 1}};
    QString error;
    QVERIFY(!JsonFile::read(file, root, error));
    QCOMPARE(error, QStringLiteral("Cannot read %1: %2").arg(file, reason));
    QCOMPARE(root, (QJsonObject{{QStringLiteral("Kept"), 1}}));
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
    QVERIFY(error.size() > QStringLiteral("Cannot read %1: ").arg(file).size());
    QCOMPARE(root.size(), 1);
}

void tst_JsonFile::writesIndentedSortedText()
{
    const QString file = path(QStringLiteral("project.corvane"));
    const QJsonObject root{{QStringLiteral("VPos"), -3},
                           {QStringLiteral("AOI"), QJsonObject{{QStringLiteral("HCells"), 50}}},
                           {QStringLiteral("Path"), QStringLiteral("/data/t2.dcm")}};

    QString error;
    QVERIFY(JsonFile::write(file, root, error));
    QCOMPARE(error, QString());
    QCOMPARE(contentOf(file), QByteArray("{\n"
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
    writeRaw(file, QByteArray(4000, ' ') + goodText);

    QString error;
    QVERIFY(JsonFile::write(file, QJsonObject{{QStringLiteral("T2Scale"), 2}}, error));
    QCOMPARE(contentOf(file), goodText);
}

void tst_JsonFile::failedSaveKeepsTheOldFile_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("read-only directory") << "read-only directory";
    QTest::newRow("directory that is a regular file") << "parent is a file";
    QTest::newRow("write stopped halfway") << "size cap";
}

void tst_JsonFile::failedSaveKeepsTheOldFile()
{
    QFETCH(QString, how);
    const QString file = path(QStringLiteral("config.cfg"));
    writeRaw(file, goodText);

    QString target = file;
    bool saved = true;
    QString error;
    if (how == QLatin1String("read-only directory")) {
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner);
        QFile probe(path(QStringLiteral("probe")));
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QSKIP("this user writes into read-only directories (root); the other rows make the save fail");
        }
        saved = JsonFile::write(target, bigRoot(), error);
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else if (how == QLatin1String("parent is a file")) {
        target = path(QStringLiteral("config.cfg/config.cfg"));
        saved = JsonFile::write(target, bigRoot(), error);
    } else {
        const FileSizeCap cap(goodText.size() + 100);
        saved = JsonFile::write(target, bigRoot(), error);
    }

    QVERIFY(!saved);
    const QString prefix = QStringLiteral("Cannot save %1: ").arg(target);
    QVERIFY2(error.startsWith(prefix) && error.size() > prefix.size(), qPrintable(error));
    QCOMPARE(contentOf(file), goodText);
    // Nothing half-written is left beside the old file.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.cfg")});
}

QTEST_MAIN(tst_JsonFile)
#include "tst_JsonFile.moc"
