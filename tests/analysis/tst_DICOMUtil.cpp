/*
 * Checks how DICOM files become decoded samples and 8-bit images. Inputs are small files written
 * with GDCM, some then patched byte by byte, sample files of pydicom, and decoder replies or
 * frames built in memory. They enter at the stage under test: readImage for the whole way from
 * file to grey image, decodeFirstFrame for the stored samples, frameFromReply for parsing a reply,
 * and windowedImage for turning samples into pixels. Qt Test runs initTestCase first, then calls
 * each test once per row of its _data function. The tests share one temporary directory and reuse
 * file names in it, so a row's fixture overwrites the one before.
 */
#include <QtTest>

#include "DICOMUtil.h"
#include "FifoWatch.h"
#include "decoder/DecoderReply.h"

#include <gdcmAttribute.h>
#include <gdcmImageChangeTransferSyntax.h>
#include <gdcmImageWriter.h>
#include <gdcmTrace.h>
#include <gdcmUIDGenerator.h>
#include <gdcmWriter.h>

#include <cstring>
#include <memory>
#include <stdexcept>

// One DICOM image written by GDCM for a test: `words` are the stored values as they
// go into the file (interleaved, or plane after plane for planar configuration 1).
struct FixtureImage
{
    // The defaults describe a one-pixel, unsigned 16-bit grey image, so a test sets just the
    // fields it is about. The size of `words` has to be width × height × samplesPerPixel × frames;
    // writeFixture does not check it.
    unsigned width = 1;
    unsigned height = 1;
    unsigned frames = 1;
    unsigned samplesPerPixel = 1;
    // Samples take 16 bits in the file whatever this says; it sets how many of the low bits count,
    // and the high bit follows as bitsStored - 1.
    unsigned bitsStored = 16;
    bool signedSamples = false;
    gdcm::PhotometricInterpretation::PIType photometric = gdcm::PhotometricInterpretation::MONOCHROME2;
    unsigned planarConfiguration = 0;
    gdcm::TransferSyntax::TSType syntax = gdcm::TransferSyntax::ExplicitVRLittleEndian;
    // Plain ints, so that one list type holds both negative samples and unsigned ones up to 65535;
    // writeFixture narrows them to 16 bits.
    QList<int> words;
    // Raw texts of Window Center / Window Width; a null array leaves the element out.
    QByteArray windowCenter;
    QByteArray windowWidth;
};

// Test table columns are typed through Qt's meta-type system, so addColumn and QFETCH need it to
// know lists of int.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// DICOM values have an even length, so an odd text gets one blank at the end: "400" is stored as
// the four bytes "400 ". Replace overwrites an element that already has this tag. The text is
// taken by value because of the padding.
void putText(gdcm::DataSet& dataSet, quint16 group, quint16 element, const gdcm::VR& vr, QByteArray text)
{
    if (text.size() % 2 != 0)
        text.append(' ');
    gdcm::DataElement de(gdcm::Tag(group, element));
    de.SetVR(vr);
    de.SetByteValue(text.constData(), gdcm::VL(quint32(text.size())));
    dataSet.Replace(de);
}

// Builds the image uncompressed, lets GDCM encode it when another transfer syntax is asked for,
// adds the window texts and writes the file. It returns its path argument, so a call can stand
// directly inside readImage(...). Failures end the program through qFatal, because QVERIFY needs a
// function that returns void.
QString writeFixture(const QString& path, const FixtureImage& f)
{
    gdcm::ImageWriter writer;
    gdcm::Image& image = writer.GetImage();
    // The third dimension is the frame count and is declared just for more than one frame, so a
    // single frame stays a plain 2-D image.
    image.SetNumberOfDimensions(f.frames > 1 ? 3 : 2);
    image.SetDimension(0, f.width);
    image.SetDimension(1, f.height);
    if (f.frames > 1)
        image.SetDimension(2, f.frames);
    // The arguments are samples per pixel, bits allocated, bits stored, high bit and pixel
    // representation. With 12 bits stored the high bit is 11, and the top four bits of each 16-bit
    // word are unused.
    gdcm::PixelFormat format(quint16(f.samplesPerPixel), 16, quint16(f.bitsStored), quint16(f.bitsStored - 1),
                             f.signedSamples ? 1 : 0);
    image.SetPixelFormat(format);
    image.SetPhotometricInterpretation(f.photometric);
    image.SetPlanarConfiguration(f.planarConfiguration);
    // The words attached below are raw samples, so the image has to be declared uncompressed at
    // first, even if f.syntax names a compressed one; the conversion further down starts from this
    // state.
    image.SetTransferSyntax(gdcm::TransferSyntax::ExplicitVRLittleEndian);

    std::vector<quint16> words;
    // The cast keeps the low 16 bits, so negatives become two's complement: -160 is stored as
    // 65376. Bits above bitsStored are not masked off, which the storedBits test relies on.
    for (int w : f.words)
        words.push_back(quint16(w));
    gdcm::DataElement pixels(gdcm::Tag(0x7fe0, 0x0010));
    pixels.SetByteValue(reinterpret_cast<const char*>(words.data()), gdcm::VL(quint32(words.size() * 2)));
    image.SetDataElement(pixels);

    if (f.syntax != gdcm::TransferSyntax::ExplicitVRLittleEndian) {
        gdcm::ImageChangeTransferSyntax change;
        change.SetTransferSyntax(f.syntax);
        change.SetInput(image);
        if (!change.Change())
            qFatal("GDCM cannot write the fixture in the transfer syntax asked for");
        // The writer takes the encoded image in place of the raw one, so `image` is not to be used
        // after this.
        writer.SetImage(change.GetOutput());
    }

    gdcm::DataSet& dataSet = writer.GetFile().GetDataSet();
    // Tested with isNull and not isEmpty: an empty but non-null array would still write the
    // element, with a length of zero.
    if (!f.windowCenter.isNull())
        putText(dataSet, 0x0028, 0x1050, gdcm::VR::DS, f.windowCenter);
    if (!f.windowWidth.isNull())
        putText(dataSet, 0x0028, 0x1051, gdcm::VR::DS, f.windowWidth);
    writer.SetFileName(path.toLocal8Bit().constData());
    if (!writer.Write())
        qFatal("GDCM cannot write the fixture");
    return path;
}

// A file that cannot be opened gives an empty array, in which the tests that search for an element
// header find nothing and fail on their position check.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Opening with WriteOnly truncates, so a shortened array really leaves a shorter file. QVERIFY and
// QCOMPARE return from this helper alone: the failure is recorded, but the calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// qGray weights red, green and blue by 11, 16 and 5 over 32. The weights add up to one, so a pixel
// with three equal channels gives back exactly its grey value.
QList<int> greyRow(const QImage& image, int y)
{
    QList<int> greys;
    for (int x = 0; x < image.width(); ++x)
        greys.append(qGray(image.pixel(x, y)));
    return greys;
}

// The directory is a macro that expands to a string literal, so it is joined with the slash at
// compile time; the build has to define it.
QString pydicomFile(const char* name)
{
    return QStringLiteral(CORVANE_PYDICOM_FILES "/") + QLatin1String(name);
}

// The reply of the decoder for a small image, built by hand after DecoderReply.h.
QByteArray imageReply(quint32 width, quint32 height, quint32 spp, const QByteArray& photometric,
                      const QList<qint32>& samples)
{
    // The layout is the magic, seven 32-bit numbers (32 bytes in all), the photometric text and
    // then the samples with no padding: after "MONOCHROME2" they start at byte 43. Nothing here
    // ties the sample count to the dimensions, so tests can build replies that contradict
    // themselves.
    QByteArray reply(DecoderReply::magic, 4);
    // Numbers are appended as the host holds them in memory, with no conversion to a fixed byte
    // order.
    const auto u32 = [&reply](quint32 v) { reply.append(reinterpret_cast<const char*>(&v), 4); };
    // Status 0 announces a frame. It stands where statusReply puts its error code, directly after
    // the magic.
    u32(0);
    u32(width);
    u32(height);
    u32(spp);
    u32(quint32(photometric.size()));
    // The two zeros are the lengths of the window texts, so no bytes for them follow the
    // photometric text and the parsed frame has an empty window centre.
    u32(0);
    u32(0);
    reply.append(photometric);
    for (qint32 s : samples)
        reply.append(reinterpret_cast<const char*>(&s), 4);
    return reply;
}

// An error reply is just these eight bytes, magic and status; a byte more makes it malformed.
QByteArray statusReply(quint32 status)
{
    QByteArray reply(DecoderReply::magic, 4);
    reply.append(reinterpret_cast<const char*>(&status), 4);
    return reply;
}

} // namespace

// Functions under "private slots" are found by Qt Test through the meta-object and run in the
// order of their declaration. Helpers have to stay outside that section, or they could be taken
// for tests.
class TestDICOMUtil : public QObject
{
    Q_OBJECT

private:
    // Holds the generated files and is deleted with its contents when the test object goes.
    QTemporaryDir m_dir;
    DICOMUtil m_util;

    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    // Runs before the tests, and Qt Test skips them all if a check in here fails. That way a
    // missing sample set or decoder shows up once, with its reason, and not as a failure in test
    // after test.
    void initTestCase()
    {
        gdcm::Trace::WarningOff();
        QVERIFY(m_dir.isValid());
        // One file stands for the whole sample set; the others are not looked for here.
        QVERIFY2(QFileInfo::exists(pydicomFile("MR_small.dcm")),
                 "the pydicom test files are missing: the fetch_pydicom_samples test fetches them");
        // Decoding is done by a separate program, so without an executable file at this path no
        // image can be read. The message shows the path that was tried.
        QVERIFY2(QFileInfo(DICOMUtil::decoderPath()).isExecutable(), qPrintable(DICOMUtil::decoderPath()));
    }

    // Monochrome rows of samples through the window, greys computed by hand.
    void window_data()
    {
        // In the notes on the rows, c is the centre and W the width, A = c - 0.5, B = W - 1, H = B
        // / 2 and L = A - H. A sample up to L is black, one above A + H is white, and between them
        // the grey is ((v - A) / B + 0.5) × 255, cut off and not rounded: 254.94 gives 254. What
        // the file lacks comes from the data: W = max - min + 1 and c = (min + max + 1) / 2.
        QTest::addColumn<QList<int>>("samples");
        QTest::addColumn<bool>("signedSamples");
        QTest::addColumn<QByteArray>("centre");
        QTest::addColumn<QByteArray>("width");
        QTest::addColumn<int>("photometric");
        QTest::addColumn<QList<int>>("greys");
        // Kept as int, like the column, so the GDCM enum needs no meta-type declaration of its
        // own.
        const int mono2 = gdcm::PhotometricInterpretation::MONOCHROME2;
        const QByteArray none;

        // c = 2048, W = 4096: A = 2047.5, B = 4095, L = 0, A + H = 4095.
        QTest::newRow("no window, samples 0 to 4095: the data's span")
            << QList<int>{0, 2047, 2048, 4094, 4095} << false << none << none << mono2
            << QList<int>{0, 127, 127, 254, 255};
        // A = 39.5, B = 399, L = -160, A + H = 239; 0 gives 0.40100 × 255 = 102.26.
        QTest::newRow("window 40/400")
            << QList<int>{-161, -160, -159, 0, 40, 100, 239, 240} << true << QByteArray("40") << QByteArray("400")
            << mono2 << QList<int>{0, 0, 0, 102, 127, 166, 255, 255};
        // A backslash separates the values of a DICOM text. The sample 40 tells the pairs apart:
        // it gives 127 under 40/400 but would give 114 under 80/800. The sample 0 gives 102 under
        // both and proves nothing here.
        QTest::newRow("multi-valued window 40\\80 / 400\\800 uses the first values")
            << QList<int>{-160, 0, 40, 239} << true << QByteArray("40\\80") << QByteArray("400\\800") << mono2
            << QList<int>{0, 102, 127, 255};
        // Both texts have an even length, so putText adds nothing. The blank in front of 40 is
        // what this row adds, since the padding already puts one behind a plain "400".
        QTest::newRow("window texts with blanks around the numbers")
            << QList<int>{-160, 0, 40, 239} << true << QByteArray(" 40 ") << QByteArray("400 ") << mono2
            << QList<int>{0, 102, 127, 255};
        // c = 100.5, W = 1: B = 0, L = 100 = A + H, so nothing lies above black.
        QTest::newRow("all samples 100, no window: black")
            << QList<int>{100, 100, 100} << false << none << none << mono2 << QList<int>{0, 0, 0};
        // Width from the data (101), centre 25: A = 24.5, B = 100, L = -25.5, A + H = 74.5.
        QTest::newRow("centre from the file, width from the data")
            << QList<int>{0, 50, 100} << false << QByteArray("25") << none << mono2 << QList<int>{65, 192, 255};
        // Centre from the data (50.5), width 51: A = 50, B = 50, L = 25.
        QTest::newRow("width from the file, centre from the data")
            << QList<int>{0, 50, 60, 100} << false << none << QByteArray("51") << mono2
            << QList<int>{0, 127, 178, 255};
        // The centre reads 0.0: A = -0.5, B = 99, L = -50, A + H = 49.
        QTest::newRow("centre that is not a number reads 0")
            << QList<int>{0, 10, 49, 100} << false << QByteArray("abc") << QByteArray("100") << mono2
            << QList<int>{128, 154, 255, 255};
        // Width 1: a threshold at L = 99.5.
        QTest::newRow("width 1 is a threshold at the centre")
            << QList<int>{0, 99, 100, 150} << false << QByteArray("100") << QByteArray("1") << mono2
            << QList<int>{0, 0, 255, 255};
        // B = -11: every sample is either at most L = 105 or above A + H = 94.
        QTest::newRow("negative width never divides")
            << QList<int>{0, 94, 105, 106, 200} << false << QByteArray("100") << QByteArray("-10") << mono2
            << QList<int>{0, 0, 0, 255, 255};
        // DICOM means MONOCHROME1 to be shown with low values bright. The greys expected here are
        // those of the first row, low values dark, so a change that inverts such images fails on
        // this row.
        QTest::newRow("MONOCHROME1 is not inverted")
            << QList<int>{0, 2047, 2048, 4094, 4095} << false << none << none
            << int(gdcm::PhotometricInterpretation::MONOCHROME1) << QList<int>{0, 127, 127, 254, 255};
        // c = 0, W = 2000: A = -0.5, B = 1999, L = -1000, A + H = 999.
        QTest::newRow("signed 16-bit negatives, no window")
            << QList<int>{-1000, -500, 500, 999} << true << none << none << mono2 << QList<int>{0, 63, 191, 255};
        // A NaN centre makes every level NaN, which converts to 0.
        QTest::newRow("centre nan stays away from the int conversion")
            << QList<int>{0, 50, 100} << false << QByteArray("nan") << QByteArray("100") << mono2
            << QList<int>{0, 0, 0};
        // An infinite width: L = -inf, A + H = inf, every level (v - A) / inf + 0.5 = 0.5.
        QTest::newRow("infinite width gives mid grey")
            << QList<int>{0, 50, 100} << false << QByteArray("0") << QByteArray("inf") << mono2
            << QList<int>{127, 127, 127};
    }

    void window()
    {
        QFETCH(QList<int>, samples);
        QFETCH(bool, signedSamples);
        QFETCH(QByteArray, centre);
        QFETCH(QByteArray, width);
        QFETCH(int, photometric);
        QFETCH(QList<int>, greys);
        FixtureImage f;
        // The samples form a single row, so greyRow(image, 0) covers the whole image.
        f.width = unsigned(samples.size());
        f.words = samples;
        f.signedSamples = signedSamples;
        f.windowCenter = centre;
        f.windowWidth = width;
        f.photometric = gdcm::PhotometricInterpretation::PIType(photometric);
        const QString file = writeFixture(path("window.dcm"), f);

        const QImage image = m_util.readImage(file);
        QCOMPARE(image.format(), QImage::Format_Grayscale8);
        QCOMPARE(image.size(), QSize(samples.size(), 1));
        QCOMPARE(greyRow(image, 0), greys);
    }

    // The sample at y × w + x is pixel (x, y): a 3 × 2 image under the window
    // 0.5/257 (A = 0, B = 256), where a sample v gives (v / 256 + 0.5) × 255.
    void samplesFillRowsInOrder()
    {
        FixtureImage f;
        // Width and height differ so that mixed-up axes show: filling columns first would put the
        // sample 10 at (1, 0), giving 137 where 127 is expected.
        f.width = 3;
        f.height = 2;
        f.signedSamples = true;
        f.words = {-10, 0, 10, 20, 30, 40};
        f.windowCenter = "0.5";
        f.windowWidth = "257";
        const QImage image = m_util.readImage(writeFixture(path("order.dcm"), f));
        QCOMPARE(image.size(), QSize(3, 2));
        QCOMPARE(greyRow(image, 0), (QList<int>{117, 127, 137}));
        QCOMPARE(greyRow(image, 1), (QList<int>{147, 157, 167}));
    }

    // Only the first frame is read, and only it sets the window: frame 0 (8 × 8)
    // spans 0 to 50 (A = 25, B = 50), frame 1 would widen it to 3000.
    void firstFrameOnly_data()
    {
        // The compressed syntaxes are lossless ones, so the same exact greys hold for each row of
        // the table.
        QTest::addColumn<int>("syntax");
        QTest::newRow("uncompressed") << int(gdcm::TransferSyntax::ExplicitVRLittleEndian);
        QTest::newRow("RLE") << int(gdcm::TransferSyntax::RLELossless);
        QTest::newRow("JPEG lossless") << int(gdcm::TransferSyntax::JPEGLosslessProcess14_1);
        QTest::newRow("JPEG-LS lossless") << int(gdcm::TransferSyntax::JPEGLSLossless);
        QTest::newRow("JPEG 2000 lossless") << int(gdcm::TransferSyntax::JPEG2000Lossless);
    }

    void firstFrameOnly()
    {
        QFETCH(int, syntax);
        FixtureImage f;
        f.width = 8;
        f.height = 8;
        f.frames = 2;
        f.syntax = gdcm::TransferSyntax::TSType(syntax);
        // With both frames in the window, A would be 1500 and B 3000, and the sample 25 would come
        // out as 2 and not 127.
        f.words = QList<int>(64, 25) + QList<int>(64, 3000);
        // These two samples set the span of frame 0: 0 lies at L and is black, 50 lies at A + H
        // and reaches 255.
        f.words[1] = 0;
        f.words[2] = 50;
        const QImage image = m_util.readImage(writeFixture(path("frames.dcm"), f));
        QCOMPARE(image.size(), QSize(8, 8));
        QCOMPARE(greyRow(image, 0), (QList<int>{127, 0, 255, 127, 127, 127, 127, 127}));
        // The last pixel shows that the frame was decoded to its end and not just in its first
        // row.
        QCOMPARE(qGray(image.pixel(7, 7)), 127);
    }

    // Samples are the stored values: signed ones sign-extended from Bits Stored,
    // unsigned ones without the unused high bits.
    void storedBits_data()
    {
        // With 12 bits stored, bit 11 is the sign: 0x0800 is 2048 - 4096 = -2048 and 0x0fff is -1.
        // Unsigned words lose their top four bits, so 0xf123 becomes 0x123 and 0x1000 becomes 0.
        QTest::addColumn<bool>("signedSamples");
        QTest::addColumn<QList<int>>("words");
        QTest::addColumn<QList<int>>("samples");
        QTest::newRow("signed 12 of 16 bits")
            << true << QList<int>{0x0800, 0x07ff, 0x0fff, 0x0000} << QList<int>{-2048, 2047, -1, 0};
        QTest::newRow("unsigned 12 of 16 bits with junk above")
            << false << QList<int>{0xf123, 0x0fff, 0x1000} << QList<int>{0x123, 4095, 0};
    }

    void storedBits()
    {
        QFETCH(bool, signedSamples);
        QFETCH(QList<int>, words);
        QFETCH(QList<int>, samples);
        FixtureImage f;
        f.width = unsigned(words.size());
        f.bitsStored = 12;
        f.signedSamples = signedSamples;
        f.words = words;
        // Compared as decoded samples, because the window would follow a wrong span and could hide
        // a wrong sign or stray high bits in the greys.
        const DICOMFrame frame = DICOMUtil::decodeFirstFrame(writeFixture(path("bits.dcm"), f));
        QCOMPARE(QList<int>(frame.samples.begin(), frame.samples.end()), samples);
    }

    // Colour keeps the low byte of each sample: (300, 20, 7) is (44, 20, 7) and
    // (256, 511, 65535) is (0, 255, 255), whatever the layout in the file.
    void rgb_data()
    {
        QTest::addColumn<int>("planar");
        QTest::addColumn<int>("syntax");
        QTest::addColumn<QList<int>>("words");
        const int explicitLE = gdcm::TransferSyntax::ExplicitVRLittleEndian;
        QTest::newRow("interleaved") << 0 << explicitLE << QList<int>{300, 20, 7, 256, 511, 65535};
        // The same two pixels as in the other rows, written as the red plane 300, 256, then green
        // 20, 511, then blue 7, 65535.
        QTest::newRow("planar configuration 1") << 1 << explicitLE << QList<int>{300, 256, 20, 511, 7, 65535};
        QTest::newRow("RLE") << 0 << int(gdcm::TransferSyntax::RLELossless) << QList<int>{300, 20, 7, 256, 511, 65535};
    }

    void rgb()
    {
        QFETCH(int, planar);
        QFETCH(int, syntax);
        QFETCH(QList<int>, words);
        FixtureImage f;
        f.width = 2;
        f.samplesPerPixel = 3;
        f.photometric = gdcm::PhotometricInterpretation::RGB;
        f.planarConfiguration = unsigned(planar);
        f.syntax = gdcm::TransferSyntax::TSType(syntax);
        f.words = words;
        const QString file = writeFixture(path("rgb.dcm"), f);

        // The two stages are called one by one, because the colours exist just between them:
        // readImage returns grey.
        const DICOMFrame frame = DICOMUtil::decodeFirstFrame(file);
        QCOMPARE(QByteArray::fromStdString(frame.photometricInterpretation), QByteArray("RGB"));
        const QImage colour = DICOMUtil::windowedImage(frame, file);
        QCOMPARE(colour.format(), QImage::Format_RGB32);
        QCOMPARE(colour.pixel(0, 0), qRgb(44, 20, 7));
        QCOMPARE(colour.pixel(1, 0), qRgb(0, 255, 255));

        // readImage hands the same colours to Qt's grey conversion.
        QImage expected = colour;
        // Qt computes the expected greys as well, so the test holds no conversion weights of its
        // own.
        expected.convertTo(QImage::Format_Grayscale8);
        QCOMPARE(m_util.readImage(file), expected);
    }

    // The name is both the file's name and the key that picks the branch in failures().
    // "missing.dcm" has no branch, which is why that file never comes to exist.
    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a text file") << "text.dcm" << "not a DICOM file";
        QTest::newRow("an empty file") << "empty.dcm" << "not a DICOM file";
        QTest::newRow("a file that does not exist") << "missing.dcm" << "does not exist";
        QTest::newRow("DICOM without pixel data") << "nopixels.dcm" << "no image data";
        QTest::newRow("pixel data cut short") << "short.dcm" << "image data shorter than its size says";
        QTest::newRow("an MPEG-2 video") << "mpeg.dcm" << "unsupported transfer syntax";
        QTest::newRow("a file declaring 65535 x 65535 pixels") << "huge.dcm" << "too large";
        QTest::newRow("a window text declared longer than the whole file") << "longtext.dcm" << "damaged or incomplete";
        QTest::newRow("a FIFO without a writer") << "fifo.dcm" << "not a regular file";
        QTest::newRow("a link to /dev/zero") << "zero.dcm" << "not a regular file";
    }

    // Creates the file the row names, then expects readImage to throw a std::runtime_error whose
    // text holds both the path and the reason. An exception of another type is not caught here and
    // fails the test as well.
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const QString file = path(name);
        // Declared outside the branches so that it outlives readImage and can still be asked at
        // the end whether the FIFO was opened.
        std::unique_ptr<FifoWatch> fifo;
        if (name == "text.dcm") {
            writeAll(file, "Patient notes, not an image.\n");
        } else if (name == "empty.dcm") {
            writeAll(file, QByteArray());
        } else if (name == "nopixels.dcm") {
            gdcm::Writer writer;
            writer.GetFile().GetHeader().SetDataSetTransferSyntax(gdcm::TransferSyntax::ExplicitVRLittleEndian);
            gdcm::DataSet& dataSet = writer.GetFile().GetDataSet();
            // The plain gdcm::Writer, unlike ImageWriter, does not make up the SOP class and
            // instance UIDs, and it needs them to fill the file meta information; without these
            // two elements the file could not be written.
            putText(dataSet, 0x0008, 0x0016, gdcm::VR::UI, "1.2.840.10008.5.1.4.1.1.7");
            gdcm::UIDGenerator uid;
            putText(dataSet, 0x0008, 0x0018, gdcm::VR::UI, uid.Generate());
            putText(dataSet, 0x0010, 0x0010, gdcm::VR::PN, "Test^Patient");
            writer.SetFileName(file.toLocal8Bit().constData());
            QVERIFY(writer.Write());
        } else if (name == "short.dcm") {
            FixtureImage f;
            f.width = 64;
            f.height = 64;
            f.words = QList<int>(64 * 64, 1000);
            writeFixture(file, f);
            QByteArray bytes = readAll(file);
            // Pixel Data is the last element, so the cut hits nothing else: its length still says
            // 8192 bytes, but 8092 are left.
            bytes.chop(100);
            writeAll(file, bytes);
        } else if (name == "fifo.dcm") {
            // Opening a FIFO for reading blocks until a writer comes, so the file type has to be
            // checked before any open.
            fifo = std::make_unique<FifoWatch>(file);
        } else if (name == "zero.dcm") {
            // The link has to be followed to see that its target is a device; reading /dev/zero
            // never reaches an end.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file));
        } else if (name == "huge.dcm") {
            // Rows and Columns (US, explicit VR little endian) of a 4 × 4 image set
            // to 65535: some 8 GiB of samples that the file does not hold.
            FixtureImage f;
            f.width = 4;
            f.height = 4;
            f.words = QList<int>(16, 1);
            writeFixture(file, f);
            QByteArray bytes = readAll(file);
            // The low bytes of the element numbers: (0028,0010) is Rows and (0028,0011) is
            // Columns.
            for (const char element : {'\x10', '\x11'}) {
                // Tag, VR and a 16-bit length of 2 make eight bytes, so the value starts at offset
                // 8. The sizes are passed explicitly because the literals contain zero bytes,
                // where a C string would end.
                const QByteArray header = QByteArray("\x28\x00", 2) + element + QByteArray("\x00US\x02\x00", 5);
                const qsizetype at = bytes.indexOf(header);
                QVERIFY(at > 0);
                bytes[at + 8] = '\xff';
                bytes[at + 9] = '\xff';
            }
            writeAll(file, bytes);
        } else if (name == "longtext.dcm") {
            // The 16-bit length of Window Center (DS "40") made 32767.
            FixtureImage f;
            f.width = 4;
            f.height = 4;
            f.words = QList<int>(16, 1);
            f.windowCenter = "40";
            writeFixture(file, f);
            QByteArray bytes = readAll(file);
            // The literal is split before DS because D is a hex digit: "\x10DS" would be read as
            // one longer escape. The eight bytes are the tag, the VR and the length 2.
            const qsizetype at = bytes.indexOf(QByteArray("\x28\x00\x50\x10" "DS\x02\x00", 8));
            // The length set below is an error of the kind wanted just as long as the file is
            // smaller than 32767 bytes, so this is checked first.
            QVERIFY(at > 0 && bytes.size() < 32767);
            // The length sits at offsets 6 and 7, low byte first: ff 7f is 0x7fff, or 32767.
            bytes[at + 6] = '\xff';
            bytes[at + 7] = '\x7f';
            writeAll(file, bytes);
        } else if (name == "mpeg.dcm") {
            gdcm::ImageWriter writer;
            gdcm::Image& image = writer.GetImage();
            image.SetNumberOfDimensions(2);
            image.SetDimension(0, 16);
            image.SetDimension(1, 16);
            image.SetPixelFormat(gdcm::PixelFormat(gdcm::PixelFormat::UINT8));
            image.SetPhotometricInterpretation(gdcm::PhotometricInterpretation::MONOCHROME2);
            image.SetTransferSyntax(gdcm::TransferSyntax::MPEG2MainProfile);
            gdcm::DataElement pixels(gdcm::Tag(0x7fe0, 0x0010));
            // GDCM has no MPEG-2 encoder, so writeFixture cannot make this file. The encapsulated
            // form is put together by hand: a sequence of fragments under an element of undefined
            // length. The fragment's content is filler, as the transfer syntax alone has to cause
            // the rejection.
            gdcm::SmartPointer<gdcm::SequenceOfFragments> fragments = new gdcm::SequenceOfFragments;
            gdcm::Fragment fragment;
            const QByteArray stream(256, '\x5a');
            fragment.SetByteValue(stream.constData(), gdcm::VL(quint32(stream.size())));
            fragments->AddFragment(fragment);
            pixels.SetValue(*fragments);
            pixels.SetVLToUndefined();
            image.SetDataElement(pixels);
            writer.SetFileName(file.toLocal8Bit().constData());
            QVERIFY(writer.Write());
        }

        try {
            m_util.readImage(file);
            QFAIL("readImage returned an image");
        } catch (const std::runtime_error& error) {
            const QString text = QString::fromStdString(error.what());
            QVERIFY2(text.contains(QDir::toNativeSeparators(file)), qPrintable(text));
            QVERIFY2(text.contains(reason), qPrintable(text));
        }
        // Passes at once for rows without a FIFO; for the FIFO row, being refused is not enough,
        // it must not have been opened either.
        QVERIFY(!fifo || !fifo->opened());
    }

    // The decoder's reply is checked before anything is read from it.
    void malformedReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("reason");
        // A valid reply of 51 bytes: 32 of header, 11 of text and 8 of samples. Rows that start
        // from it break one thing each, so a failure points to one check.
        const QByteArray good = imageReply(2, 1, 1, "MONOCHROME2", {5, 6});
        QTest::newRow("nothing") << QByteArray() << "malformed";
        QTest::newRow("wrong magic") << QByteArray("XXXX").append(good.mid(4)) << "malformed";
        // Twenty bytes end after the samples per pixel, before the length of the photometric text.
        QTest::newRow("header cut short") << good.left(20) << "malformed";
        QTest::newRow("one sample missing") << good.chopped(4) << "malformed";
        // Appending changes the array, so it is done on a copy and `good` stays valid for other
        // rows.
        QTest::newRow("one sample too many") << QByteArray(good).append(4, '\0') << "malformed";
        QTest::newRow("more samples declared than sent")
            << imageReply(3, 1, 1, "MONOCHROME2", {5, 6}) << "malformed";
        // 2^31 × 2^31 × 2^31 samples wrap to 0 in 64 bits: an empty reply would pass.
        QTest::newRow("dimensions whose product wraps")
            << imageReply(0x80000000u, 0x80000000u, 0x80000000u, "MONOCHROME2", {}) << "malformed";
        // Five samples are declared and five are sent, so the length check is content and the
        // limit on samples per pixel has to reject it.
        QTest::newRow("more samples per pixel than DICOM has") << imageReply(1, 1, 5, "RGB", {1, 2, 3, 4, 5})
                                                                << "malformed";
        // The text is one byte over the limit and its length is declared truthfully, so nothing
        // but the limit is broken.
        QTest::newRow("text longer than any tag text")
            << imageReply(1, 1, 1, QByteArray(int(DecoderReply::maxTextLength) + 1, 'M'), {5}) << "malformed";
        QTest::newRow("error status with trailing bytes") << QByteArray(statusReply(2)).append('x') << "malformed";
        QTest::newRow("unknown status") << statusReply(99) << "unknown answer";
        QTest::newRow("decoder says not DICOM") << statusReply(2) << "not a DICOM file";
    }

    void malformedReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, reason);
        try {
            // The name is there for the error message; "scan.dcm" does not exist and is not read.
            DICOMUtil::frameFromReply(reply, "scan.dcm");
            QFAIL("a malformed reply was accepted");
        } catch (const std::runtime_error& error) {
            const QString text = QString::fromStdString(error.what());
            QVERIFY2(text.contains("scan.dcm") && text.contains(reason), qPrintable(text));
        }
    }

    // The counterpart to the malformed replies: it shows that the checks let a correct reply
    // through, and that a negative sample keeps its sign.
    void wellFormedReply()
    {
        const DICOMFrame frame = DICOMUtil::frameFromReply(imageReply(2, 1, 1, "MONOCHROME2", {-5, 6}), "scan.dcm");
        QCOMPARE(frame.width, 2u);
        QCOMPARE(frame.height, 1u);
        QCOMPARE(frame.samplesPerPixel, 1u);
        QCOMPARE(frame.photometricInterpretation, std::string("MONOCHROME2"));
        QCOMPARE(frame.windowCenter, std::string());
        QCOMPARE(frame.samples, (std::vector<qint32>{-5, 6}));
    }

    // The windowing never reads past the samples it was given.
    void tooFewSamples_data()
    {
        QTest::addColumn<QByteArray>("photometric");
        QTest::addColumn<int>("samplesPerPixel");
        QTest::addColumn<int>("sampleCount");
        QTest::addColumn<QString>("reason");
        // Four samples are right for 2 × 2 pixels of one sample each, so the count alone raises no
        // objection; RGB itself demands three.
        QTest::newRow("RGB with one sample per pixel") << QByteArray("RGB") << 1 << 4 << "three samples per pixel";
        QTest::newRow("RGB with 11 of 12 samples") << QByteArray("RGB") << 3 << 11 << "shorter than its size says";
        QTest::newRow("grey with 3 of 4 samples")
            << QByteArray("MONOCHROME2") << 1 << 3 << "shorter than its size says";
    }

    void tooFewSamples()
    {
        QFETCH(QByteArray, photometric);
        QFETCH(int, samplesPerPixel);
        QFETCH(int, sampleCount);
        QFETCH(QString, reason);
        // Filled in by hand so that it bypasses the checks of frameFromReply and reaches
        // windowedImage with too few samples.
        DICOMFrame frame;
        frame.width = 2;
        frame.height = 2;
        frame.samplesPerPixel = quint32(samplesPerPixel);
        frame.photometricInterpretation = photometric.toStdString();
        frame.samples.assign(std::size_t(sampleCount), 7);
        try {
            DICOMUtil::windowedImage(frame, "scan.dcm");
            QFAIL("an image was made from too few samples");
        } catch (const std::runtime_error& error) {
            QVERIFY2(QString(error.what()).contains(reason), error.what());
        }
    }

    // A reply of 320 columns and no rows, as the fuzzer found it: an empty frame,
    // whose samples were copied into no buffer.
    void emptyReplyIsNullImage()
    {
        // 320 × 0 × 1 is zero samples and none are sent, so the reply agrees with itself: it has
        // to be accepted, and the empty frame becomes a null image and not an error.
        const DICOMFrame frame = DICOMUtil::frameFromReply(imageReply(320, 0, 1, "MONOCHROME2", {}), "scan.dcm");
        QCOMPARE(frame.width, 320u);
        QCOMPARE(frame.height, 0u);
        QVERIFY(frame.samples.empty());
        QVERIFY(DICOMUtil::windowedImage(frame, "scan.dcm").isNull());
    }

    // Here the width is zero and not the height, and the frame comes straight from the test
    // without passing the reply parser.
    void emptyImageIsNull()
    {
        DICOMFrame frame;
        frame.width = 0;
        frame.height = 5;
        frame.samplesPerPixel = 1;
        QVERIFY(DICOMUtil::windowedImage(frame, "scan.dcm").isNull());
    }

    // Every encoding of pydicom's MR_small holds the same T2 image.
    void mrSmallEncodings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("implicit VR little endian") << "MR_small_implicit.dcm";
        QTest::newRow("explicit VR big endian") << "MR_small_bigendian.dcm";
        QTest::newRow("explicit VR big endian, other writer") << "MR_small_expb.dcm";
        QTest::newRow("RLE") << "MR_small_RLE.dcm";
        QTest::newRow("JPEG-LS lossless") << "MR_small_jpeg_ls_lossless.dcm";
        QTest::newRow("JPEG 2000 lossless") << "MR_small_jp2klossless.dcm";
        QTest::newRow("trailing padding after the pixels") << "MR_small_padded.dcm";
    }

    void mrSmallEncodings()
    {
        QFETCH(QString, name);
        const QImage reference = m_util.readImage(pydicomFile("MR_small.dcm"));
        // The Latin-1 copy is a temporary that lives to the end of the statement, so the pointer
        // stays valid during the call, and pydicomFile returns a string of its own.
        const QImage image = m_util.readImage(pydicomFile(name.toLatin1().constData()));
        QCOMPARE(image.size(), QSize(64, 64));
        QCOMPARE(image, reference);
    }

    // MR_small against its own pixel bytes, read here straight from the file
    // (explicit VR little endian, signed 16-bit) and put through its window 600/1600:
    // A = 599.5, B = 1599, L = -200, A + H = 1399.
    void mrSmallIsItsWindowedSamples()
    {
        const QString file = pydicomFile("MR_small.dcm");
        const DICOMFrame frame = DICOMUtil::decodeFirstFrame(file);
        QCOMPARE(frame.photometricInterpretation, std::string("MONOCHROME2"));
        // The texts come through as text, not yet as numbers; windowing is what interprets them.
        QCOMPARE(frame.windowCenter, std::string("600"));
        QCOMPARE(frame.windowWidth, std::string("1600"));

        const QByteArray bytes = readAll(file);
        // In explicit VR, OW is followed by two reserved bytes and a 32-bit length. These eight
        // bytes therefore put the length at offset 8 and the samples at offset 12.
        const QByteArray pixelDataHeader("\xe0\x7f\x10\x00OW\0\0", 8);
        const qsizetype at = bytes.lastIndexOf(pixelDataHeader);
        QVERIFY(at > 0);
        quint32 length = 0;
        std::memcpy(&length, bytes.constData() + at + 8, 4);
        QCOMPARE(length, 64u * 64u * 2u);
        // Samples are two bytes each, row after row: pixel (1, 0) is at offset 14 from the header,
        // (0, 1) at 12 + 128. memcpy avoids a misaligned read, and it takes the file's
        // little-endian bytes as they are, which suits a little-endian host.
        const auto raw = [&](int x, int y) {
            qint16 v;
            std::memcpy(&v, bytes.constData() + at + 12 + 2 * (y * 64 + x), 2);
            return double(v);
        };

        const QImage image = m_util.readImage(file);
        QCOMPARE(image.size(), QSize(64, 64));
        // The first pixels, by hand: 905 gives (305.5 / 1599 + 0.5) × 255 = 176.2,
        // 1019 gives 194.4; the data's extremes 127 and 2145 give 52.2 and white.
        QCOMPARE(raw(0, 0), 905.0);
        QCOMPARE(qGray(image.pixel(0, 0)), 176);
        QCOMPARE(raw(1, 0), 1019.0);
        QCOMPARE(qGray(image.pixel(1, 0)), 194);
        int darkest = 0, brightest = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const double v = raw(x, y);
                // The limits are treated as in the window rows above: -200 itself is black, while
                // 1399 is not above the upper limit but reaches 1.0 through the formula.
                const double level = v <= -200.0 ? 0.0 : v > 1399.0 ? 1.0 : (v - 599.5) / 1599.0 + 0.5;
                QCOMPARE(qGray(image.pixel(x, y)), int(level * 255.0));
                darkest += v == 127.0 ? 1 : 0;
                brightest += v == 2145.0 ? 1 : 0;
                if (v == 127.0)
                    QCOMPARE(qGray(image.pixel(x, y)), 52);
                if (v == 2145.0)
                    QCOMPARE(qGray(image.pixel(x, y)), 255);
            }
        }
        // Makes sure both extremes occurred; otherwise the two conditional checks in the loop
        // would have passed without ever running.
        QVERIFY(darkest > 0 && brightest > 0);
    }

    // Files GDCM reads only on a second try, in a way of its own, must not look
    // damaged to the decoder's length check that runs before GDCM.
    void readOnSecondTry()
    {
        // Window Center written as UN with a 16-bit length, as GDCM 1.x wrote such
        // elements: read with a 32-bit length it runs past the end of the file.
        FixtureImage f;
        f.width = 2;
        f.height = 1;
        f.words = {0, 100};
        f.windowCenter = "40";
        f.windowWidth = "20";
        const QString intact = writeFixture(path("intact-vr.dcm"), f);
        QByteArray bytes = readAll(intact);
        // Split before DS for the same reason as in failures(): the D would otherwise join the hex
        // escape.
        const qsizetype at = bytes.indexOf(QByteArray("\x28\x00\x50\x10" "DS", 6));
        QVERIFY(at > 0);
        // DS has a 16-bit length, but UN normally has two reserved bytes and a 32-bit one. Read
        // that way, the length is made of "40" and the first two bytes of the next tag: 34 30 28
        // 00, or 2633780, far past the end of this small file.
        bytes.replace(at + 4, 2, "UN");
        const QString un = path("un-vr.dcm");
        writeAll(un, bytes);
        // Window 40/20: 0 lies below it (black), 100 above it (white).
        const QImage image = m_util.readImage(un);
        QCOMPARE(greyRow(image, 0), QList<int>({0, 255}));
        QCOMPARE(image, m_util.readImage(intact));

        // pydicom's SC_rgb_jpeg.dcm: an explicit VR file meta group over an implicit
        // VR data set.
        QCOMPARE(m_util.readImage(pydicomFile("SC_rgb_jpeg.dcm")).size(), QSize(256, 256));
    }

    // pydicom's colour test image in RLE with 8, 16 and 32 bits per sample: the wider
    // samples are the 8-bit ones times 257 and times 0x01010101 (as signed 32-bit),
    // so their low bytes, and with them the images, are the same.
    void rleColourDepths_data()
    {
        QTest::addColumn<QString>("name");
        // 64 bits wide because 255 × 0x01010101 = 4294967295 does not fit a signed 32-bit int.
        QTest::addColumn<qint64>("factor");
        QTest::newRow("16 bits") << "SC_rgb_rle_16bit.dcm" << qint64(257);
        QTest::newRow("32 bits") << "SC_rgb_rle_32bit.dcm" << qint64(0x01010101);
    }

    void rleColourDepths()
    {
        QFETCH(QString, name);
        QFETCH(qint64, factor);
        const DICOMFrame narrow = DICOMUtil::decodeFirstFrame(pydicomFile("SC_rgb_rle.dcm"));
        const DICOMFrame wide = DICOMUtil::decodeFirstFrame(pydicomFile(name.toLatin1().constData()));
        QCOMPARE(wide.photometricInterpretation, std::string("RGB"));
        QCOMPARE(wide.samples.size(), std::size_t(100 * 100 * 3));
        QCOMPARE(wide.samples.size(), narrow.samples.size());
        // The first pixel is pure red.
        QCOMPARE(narrow.samples[0], 255);
        QCOMPARE(narrow.samples[1], 0);
        // The product is cut to 32 bits and then read as signed: with the factor 0x01010101, 255
        // becomes 0xffffffff, which is -1. With 257 it becomes 65535. The low byte is 255 in both
        // cases.
        for (std::size_t i = 0; i < wide.samples.size(); ++i)
            QCOMPARE(wide.samples[i], qint32(quint32(narrow.samples[i] * factor)));
        QCOMPARE(m_util.readImage(pydicomFile(name.toLatin1().constData())),
                 m_util.readImage(pydicomFile("SC_rgb_rle.dcm")));
    }

    // CT_small has rescale tags and no window: the window spans the stored values,
    // so the smallest maps to black and the largest to white.
    void ctSmallWithoutWindow()
    {
        const QString file = pydicomFile("CT_small.dcm");
        const DICOMFrame frame = DICOMUtil::decodeFirstFrame(file);
        // A tag the file lacks arrives as an empty string, which is how windowing learns that it
        // has to use the data's span.
        QCOMPARE(frame.windowCenter, std::string());
        QCOMPARE(frame.windowWidth, std::string());
        QCOMPARE(frame.width, 128u);
        QCOMPARE(frame.height, 128u);
        const QImage image = m_util.readImage(file);
        QCOMPARE(image.size(), QSize(128, 128));
        const auto [lowest, highest] = std::minmax_element(frame.samples.begin(), frame.samples.end());
        // Rows are 128 samples long, so the remainder gives x and the quotient y: index 300 is
        // pixel (44, 2). Which of several equal extremes is found does not matter, as equal
        // samples get equal greys.
        const qsizetype low = lowest - frame.samples.begin();
        const qsizetype high = highest - frame.samples.begin();
        QCOMPARE(qGray(image.pixel(int(low % 128), int(low / 128))), 0);
        QCOMPARE(qGray(image.pixel(int(high % 128), int(high / 128))), 255);
    }
};

// Runs the tests under a QCoreApplication, so no display is needed; QImage works without one. The
// class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included after it.
QTEST_GUILESS_MAIN(TestDICOMUtil)
#include "tst_DICOMUtil.moc"
