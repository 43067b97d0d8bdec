/*
 * Feeds BMPReader::read with small and very large bitmap files built by BmpBytes, and
 * BMPReader::parse with headers that declare extreme sizes. Each _data slot lists cases for the
 * slot of the same name: files that must decode to known greys, or paths that must give a null
 * image and an exact error text. init and cleanup run around every data row, so each row has a
 * fresh folder, and the Qt warnings gathered in s_warnings belong to that row alone.
 */
#include <QtTest>

#include "BMPReader.h"
#include "BmpBytes.h"
#include "FifoWatch.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <limits>

namespace {

struct Sample {
    int x;
    int y;
    int grey;
};

// A file-level variable because a Qt message handler is a plain function and carries no object.
// init empties it; the refusal test expects it to stay empty.
QStringList s_warnings;

void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        s_warnings.append(message);
}

// 10 x + 50 y: every pixel of a 4 × 3 image tells where it came from.
int ramp(int x, int y)
{
    return 10 * x + 50 * y;
}

QByteArray pngOf4x3()
{
    QImage image(4, 3, QImage::Format_Grayscale8);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            image.scanLine(y)[x] = uchar(ramp(x, y));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Lets a list of samples travel through QTest's columns and QFETCH, which need a type known to
// Qt's meta-type system.
Q_DECLARE_METATYPE(QList<Sample>)

class tst_BMPReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void readsWholeFiles_data();
    void readsWholeFiles();
    void refusesShortOrHugeFiles_data();
    void refusesShortOrHugeFiles();
    void admitsWhatTheDICOMReaderAdmits_data();
    void admitsWhatTheDICOMReaderAdmits();
    void opensOnlyRegularFiles_data();
    void opensOnlyRegularFiles();
    void hugeDeclaredSizesAreShortNotWrapped_data();
    void hugeDeclaredSizesAreShortNotWrapped();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }

    // Held by pointer so that init can make a new folder and cleanup delete it for each row;
    // path() may be called only in between.
    std::unique_ptr<QTemporaryDir> m_dir;
    QtMessageHandler m_oldHandler = nullptr;
};

void tst_BMPReader::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    s_warnings.clear();
    m_oldHandler = qInstallMessageHandler(&recordWarning);
}

void tst_BMPReader::cleanup()
{
    qInstallMessageHandler(m_oldHandler);
    m_dir.reset();
}

void tst_BMPReader::readsWholeFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QList<Sample>>("samples");

    // ramp(2, 1) = 70 and ramp(3, 2) = 130. A picture returned upside down fails, as (0, 0) would
    // then read 100.
    const QList<Sample> rampSamples = {{0, 0, 0}, {2, 1, 70}, {3, 2, 130}};
    QTest::newRow("8-bit rows stored from the bottom")
        << BmpBytes::uncompressed(4, 3, 8, ramp) << QSize(4, 3) << rampSamples;
    QTest::newRow("8-bit rows stored from the top (negative height)")
        << BmpBytes::uncompressed(4, 3, 8, ramp, true) << QSize(4, 3) << rampSamples;
    QTest::newRow("24-bit rows of 12 bytes exactly")
        << BmpBytes::uncompressed(4, 3, 24, ramp) << QSize(4, 3) << rampSamples;
    QTest::newRow("24-bit rows of 9 bytes padded to 12")
        << BmpBytes::uncompressed(3, 2, 24, ramp) << QSize(3, 2) << QList<Sample>{{0, 0, 0}, {2, 1, 70}};
    QTest::newRow("1-bit rows of 10 bits padded to 4 bytes")
        << BmpBytes::uncompressed(10, 2, 1, [](int x, int y) { return (x + y) % 2 ? 255 : 0; }) << QSize(10, 2)
        << QList<Sample>{{0, 0, 0}, {9, 0, 255}, {9, 1, 0}};

    // Bottom row first: four pixels of 50, end of line; then 10, 10, 20, 20.
    const QByteArray rows = QByteArray::fromHex("0432" "0000" "020a" "0214" "0000");
    // In the stream 0432 is a count of 4 and the value 0x32 = 50, and 0214 is two pixels of 20.
    // The first row stored is the bottom one, hence y = 1 for 50.
    const QList<Sample> rleSamples = {{0, 1, 50}, {3, 1, 50}, {0, 0, 10}, {3, 0, 20}};
    QTest::newRow("RLE8 ending in its end-of-bitmap mark")
        << BmpBytes::rle8(4, 2, rows + QByteArray::fromHex("0001")) << QSize(4, 2) << rleSamples;
    // The end-of-bitmap mark is optional once every row has its pixels; compare the refused stream
    // that stops after one row of two.
    QTest::newRow("RLE8 ending in its last row's end of line")
        << BmpBytes::rle8(4, 2, rows) << QSize(4, 2) << rleSamples;
    // Three literal pixels take four bytes: the run is padded to 16 bits.
    QTest::newRow("RLE8 with a padded literal run")
        << BmpBytes::rle8(4, 1, QByteArray::fromHex("0003" "0a141e00" "0128" "0001")) << QSize(4, 1)
        << QList<Sample>{{0, 0, 10}, {2, 0, 30}, {3, 0, 40}};

    // The content decides the format, not the .bmp suffix.
    QTest::newRow("PNG content under a bitmap's name") << pngOf4x3() << QSize(4, 3) << rampSamples;
}

void tst_BMPReader::readsWholeFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QList<Sample>, samples);
    BmpBytes::write(path("image.bmp"), bytes);

    // Starts non-empty to show that a successful read clears it.
    QString error = QStringLiteral("not cleared");
    const QImage image = BMPReader::read(path("image.bmp"), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_Grayscale8);
    for (const Sample& s : samples)
        QCOMPARE(int(image.constScanLine(s.y)[s.x]), s.grey);
}

void tst_BMPReader::refusesShortOrHugeFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    // These texts are compared word for word with the reader's error, so a change of wording there
    // needs one here.
    const QString shortData = QStringLiteral("image data shorter than its size says");
    const QString tooLarge = QStringLiteral("the image is too large");
    const auto grey = [](int x, int y) { return (x + y) % 256; };
    // 14 + 40 + 1024 bytes of headers and palette, then 256 rows of 256 bytes.
    QTest::newRow("8-bit 256 × 256 with half its rows")
        << BmpBytes::uncompressed(256, 256, 8, grey).left(1078 + 128 * 256) << shortData;
    QTest::newRow("8-bit 256 × 256 top-down with half its rows")
        << BmpBytes::uncompressed(256, 256, 8, grey, true).left(1078 + 128 * 256) << shortData;
    // 54 bytes of headers and 2 rows of 12 bytes: 77 bytes hold more than the
    // 18 bytes of pixels, but not the padded rows.
    QTest::newRow("24-bit 3 × 2 one byte short of its padded rows")
        << BmpBytes::uncompressed(3, 2, 24, grey).chopped(1) << shortData;
    QTest::newRow("headers without any pixel data") << BmpBytes::headers(16, 16, 8) << shortData;
    QTest::newRow("RLE8 stopping after its first row")
        << BmpBytes::rle8(4, 2, QByteArray::fromHex("0432" "0000")) << shortData;
    QTest::newRow("RLE8 literal run cut by the end of the file")
        << BmpBytes::rle8(4, 1, QByteArray::fromHex("0005" "0a14")) << shortData;

    // Only headers: the size alone refuses them, before anything is allocated.
    QTest::newRow("8193 × 8192 declared") << BmpBytes::headers(8193, 8192, 8) << tooLarge;
    // A negative height marks rows stored from the top; the limit applies to its size, so 8193
    // rows are refused, while 8192 × 8192 is accepted below.
    QTest::newRow("8192 × 8193 declared top-down") << BmpBytes::headers(8192, -8193, 1) << tooLarge;
    // Rows of 65535 × 3 bytes, padded to 196608, come to about 12.9 billion bytes, more than 32
    // bits can count.
    QTest::newRow("65535 × 65535 declared at 24 bits") << BmpBytes::headers(65535, 65535, 24) << tooLarge;
}

void tst_BMPReader::refusesShortOrHugeFiles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    BmpBytes::write(path("image.bmp"), bytes);

    QString error;
    const QImage image = BMPReader::read(path("image.bmp"), error);
    QVERIFY(image.isNull());
    QCOMPARE(error, QStringLiteral("Cannot read %1: %2").arg(path("image.bmp"), reason));
    // A refusal is reported by the error text alone; no Qt warning may appear beside it.
    QVERIFY2(s_warnings.isEmpty(), qPrintable(s_warnings.join('\n')));
}

void tst_BMPReader::admitsWhatTheDICOMReaderAdmits_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QList<Sample>>("samples");

    // Qt's own limit (128 MB at 4 bytes a pixel) refuses both.
    QTest::newRow("8-bit 6000 × 6000 (36 MB)")
        << 6000 << 6000 << 8 << QList<Sample>{{0, 0, 0}, {255, 1, 0}, {5999, 5999, 222}};
    // Exactly 8192 each way, where 8193 in either direction is refused above. A row takes 8192 / 8
    // = 1024 bytes, so the file stays near 8 MB.
    QTest::newRow("1-bit 8192 × 8192, the DICOM reader's largest (8 MB)")
        << 8192 << 8192 << 1 << QList<Sample>{{0, 0, 0}, {1, 0, 255}, {8191, 8191, 0}};
}

void tst_BMPReader::admitsWhatTheDICOMReaderAdmits()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bits);
    QFETCH(QList<Sample>, samples);
    // (x + y) mod 256 at 8 bits; at 1 bit white where x + y is odd.
    const auto grey = [bits](int x, int y) { return bits == 1 ? ((x + y) % 2) * 255 : (x + y) % 256; };
    BmpBytes::write(path("large.bmp"), BmpBytes::uncompressed(width, height, bits, grey));

    QString error;
    const QImage image = BMPReader::read(path("large.bmp"), error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(image.size(), QSize(width, height));
    // A few samples stand for the whole picture; the last pixel shows that the final row is in
    // place: 5999 + 5999 = 11998, mod 256 = 222.
    for (const Sample& s : samples)
        QCOMPARE(int(image.constScanLine(s.y)[s.x]), s.grey);
}

void tst_BMPReader::opensOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    // Opening a FIFO for reading normally waits until a writer comes, so the file type has to be
    // known before any open.
    QTest::newRow("FIFO without a writer") << "fifo" << "not a regular file";
    QTest::newRow("link to /dev/zero") << "zero" << "not a regular file";
    QTest::newRow("folder") << "folder" << "not a regular file";
    QTest::newRow("missing file") << "missing" << "no such file";
}

void tst_BMPReader::opensOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString name = path("image.bmp");
    // Declared outside the branches so that it is still there during the read and can be asked
    // afterwards.
    std::unique_ptr<FifoWatch> fifo;
    if (kind == "fifo")
        fifo = std::make_unique<FifoWatch>(name);
    else if (kind == "zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), name));
    else if (kind == "folder")
        QVERIFY(QDir(m_dir->path()).mkdir("image.bmp"));

    QString error;
    const QImage image = BMPReader::read(name, error);
    QVERIFY(image.isNull());
    QCOMPARE(error, QStringLiteral("Cannot read %1: %2").arg(name, reason));
    if (fifo)
        QVERIFY2(!fifo->opened(), "the reader opened the FIFO");
}

// Rows of 2^32 bytes times 2^31 rows is 2^63 bytes: the check must not wrap it
// round to a length the few bytes of the file seem to hold.
void tst_BMPReader::hugeDeclaredSizesAreShortNotWrapped_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bits");
    // A row takes 2^30 × 4 = 2^32 bytes. The height -2^31 has no positive counterpart in int, so
    // its size needs a wider type.
    QTest::newRow("2^30 × 2^31 top-down at 32 bits") << (1 << 30) << std::numeric_limits<int>::min() << 32;
    QTest::newRow("largest width and height at 32 bits")
        << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() << 32;
    // 3 × (2^31 - 1) = 6442450941 bytes, padded to 6442450944: already past 32 bits in one row.
    QTest::newRow("largest width at 24 bits, one row") << std::numeric_limits<int>::max() << 1 << 24;
}

void tst_BMPReader::hugeDeclaredSizesAreShortNotWrapped()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bits);
    const QByteArray bytes = BmpBytes::headers(width, height, bits) + QByteArray(64, '\x7f');
    BMPReader::Header header;
    // parse accepts the header itself; that the data is short is told by header.data, not by the
    // return value.
    QVERIFY(BMPReader::parse(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size(), header));
    QCOMPARE(header.width, qint64(width));
    // Widened before taking the absolute value, as -2^31 cannot be negated within int.
    QCOMPARE(header.height, std::llabs(qint64(height)));
    QCOMPARE(header.data, BMPReader::Data::Short);
}

QTEST_MAIN(tst_BMPReader)
#include "tst_BMPReader.moc"
