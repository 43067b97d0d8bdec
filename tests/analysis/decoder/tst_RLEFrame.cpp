/*
 * Checks RLEFrame::unpack on frames small enough to work out by hand. The input is built from the
 * inside out: literal() and repeated() make PackBits runs, fragment() sets a header before them,
 * and a few rows then damage the finished bytes. Qt Test runs unpacks() and refuses() once for
 * each row that the slot of the same name with _data adds. Good frames must give the exact words;
 * for bad ones only the returned false counts, not what is left in the output.
 */
#include <QtTest>

#include "RLEFrame.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

// RLE frames built by hand after DICOM PS3.5 annex G: a 64-byte header (number of
// segments, then each segment's offset) and one PackBits segment per byte of each
// sample, most significant byte first.

Q_DECLARE_METATYPE(std::vector<std::uint32_t>)

namespace {

// Little endian, whatever the byte order of the machine: u32(66) gives the bytes 42 00 00 00 in
// hex.
QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (8 * i));
    return bytes;
}

// A fragment holding `segments`, its header saying `declared` segments.
QByteArray fragment(const QList<QByteArray>& segments, int declared = -1)
{
    // A negative `declared` means the true count. Another value changes the count field alone; the
    // offsets still describe the segments really present.
    QByteArray header = u32(quint32(declared < 0 ? segments.size() : declared));
    // Offsets count from the start of the fragment, so the first segment sits at 64. Two segments
    // of 2 bytes get the offsets 64 and 66.
    quint32 offset = 64;
    for (const QByteArray& segment : segments) {
        header += u32(offset);
        offset += quint32(segment.size());
    }
    // Unused offsets are zero. The count and 15 offsets fill the 64 bytes exactly, so the helper
    // takes at most 15 segments.
    header.append(64 - header.size(), '\0');
    for (const QByteArray& segment : segments)
        header += segment;
    return header;
}

// PackBits: a literal run of the given bytes, or one byte repeated.
QByteArray literal(std::initializer_list<int> values)
{
    // The control byte is the count less one: {0x01, 0x02} becomes 01 01 02. It takes 1 to 128
    // values; an empty list would give -1, which is the control byte of a repeat.
    QByteArray bytes(1, char(values.size() - 1));
    for (int value : values)
        bytes += char(value);
    return bytes;
}

// The control byte is 1 - count: two times 0x34 becomes ff 34. A count of 129 would give -128,
// which repeats nothing, so 128 is the limit.
QByteArray repeated(char byte, int count)
{
    return QByteArray(1, char(1 - count)) + byte;
}

} // namespace

class TestRLEFrame : public QObject
{
    Q_OBJECT

private slots:
    void unpacks_data()
    {
        // The types here must match both the QFETCH lines and the values streamed into the rows,
        // hence the suffixes ull and u on the numbers.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qulonglong>("pixels");
        QTest::addColumn<unsigned>("samplesPerPixel");
        QTest::addColumn<unsigned>("bytesPerSample");
        QTest::addColumn<std::vector<std::uint32_t>>("words");

        // The segments unpack to 01 02 and 34 34; the first supplies the upper byte of each word,
        // so the pixels are 0x0134 and 0x0234.
        QTest::newRow("grey 16 bits: high bytes, then low bytes")
            << fragment({literal({0x01, 0x02}), repeated('\x34', 2)}) << 2ull << 1u << 2u
            << std::vector<std::uint32_t>{0x0134, 0x0234};
        // Red 65535 must stay red: the case GDCM 3.0 gets wrong.
        QTest::newRow("colour 16 bits: red, green, blue of each pixel side by side")
            << fragment({literal({0xff, 0x00}), literal({0xff, 0x10}), literal({0x00, 0x00}), literal({0x80, 0x20}),
                         literal({0x12, 0x00}), literal({0x34, 0x30})})
            << 2ull << 3u << 2u << std::vector<std::uint32_t>{0xffff, 0x0080, 0x1234, 0x0010, 0x0020, 0x0030};
        QTest::newRow("control byte -128 is skipped")
            << fragment({QByteArray(1, char(0x80)) + literal({0x07})}) << 1ull << 1u << 1u << std::vector<std::uint32_t>{7};
        // The run yields four bytes for two pixels. Too much data is accepted, while too little is
        // refused in refuses_data().
        QTest::newRow("run longer than the frame is cut at its end")
            << fragment({repeated('\x05', 4)}) << 2ull << 1u << 1u << std::vector<std::uint32_t>{5, 5};
        // Four bytes are the widest sample that fits a word; different values in each show a
        // swapped order at once.
        QTest::newRow("32 bits per sample, most significant byte first")
            << fragment({literal({0x01}), literal({0x02}), literal({0x03}), literal({0x04})}) << 1ull << 1u << 4u
            << std::vector<std::uint32_t>{0x01020304};
    }

    void unpacks()
    {
        QFETCH(QByteArray, data);
        QFETCH(qulonglong, pixels);
        QFETCH(unsigned, samplesPerPixel);
        QFETCH(unsigned, bytesPerSample);
        QFETCH(std::vector<std::uint32_t>, words);
        std::vector<std::uint32_t> out;
        QVERIFY(RLEFrame::unpack(reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()),
                                 pixels, samplesPerPixel, bytesPerSample, out));
        QCOMPARE(out, words);
    }

    void refuses_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qulonglong>("pixels");
        QTest::addColumn<unsigned>("samplesPerPixel");
        QTest::addColumn<unsigned>("bytesPerSample");

        const QByteArray two = fragment({literal({0x01}), literal({0x02})});
        // One sample of two bytes needs two segments. Both are there and intact, and only the
        // count field says 3.
        QTest::newRow("header counts other segments than the samples need")
            << fragment({literal({0x01}), literal({0x02})}, 3) << 1ull << 1u << 2u;
        QTest::newRow("fragment shorter than its header") << two.left(63) << 1ull << 1u << 2u;
        // Each segment unpacks to one byte, but two pixels need two from each.
        QTest::newRow("segment too short for the frame") << two << 2ull << 1u << 2u;
        // Control byte 3 announces four literal bytes and the segment holds only one more.
        QTest::newRow("literal run past the segment's end")
            << fragment({QByteArray("\x03\x01"), literal({0x02})}) << 1ull << 1u << 2u;
        // 0xfe is -2, a repeat of three, but the segment ends before the byte to repeat.
        QTest::newRow("repeat without its byte") << fragment({QByteArray("\xfe")}) << 1ull << 1u << 1u;
        // Four samples of four bytes would need 16 segments, one more than the header has offsets
        // for.
        QTest::newRow("more than 15 segments") << two << 1ull << 4u << 4u;
        // Five well-formed segments for one 5-byte sample: more than a 32-bit word
        // holds (the unpacking shifted the first byte by 32 bits).
        QTest::newRow("5 bytes per sample")
            << fragment({literal({1}), literal({2}), literal({3}), literal({4}), literal({5})}) << 1ull << 1u << 5u;
        // The header's count of 0 agrees with 1 x 0 segments, so comparing the counts cannot
        // refuse this row.
        QTest::newRow("no bytes per sample") << fragment({}) << 1ull << 1u << 0u;
        QByteArray inHeader = two;
        // Bytes 4 to 7 hold the first segment's offset, and 60 points into the header's zero
        // padding.
        inHeader.replace(4, 4, u32(60));
        QTest::newRow("segment starting inside the header") << inHeader << 1ull << 1u << 2u;
        QByteArray reversed = two;
        // Both offsets still point at whole segments inside the fragment; only their order is
        // wrong.
        reversed.replace(4, 4, u32(66));
        reversed.replace(8, 4, u32(64));
        QTest::newRow("segments out of order") << reversed << 1ull << 1u << 2u;
    }

    void refuses()
    {
        QFETCH(QByteArray, data);
        QFETCH(qulonglong, pixels);
        QFETCH(unsigned, samplesPerPixel);
        QFETCH(unsigned, bytesPerSample);
        std::vector<std::uint32_t> out;
        QVERIFY(!RLEFrame::unpack(reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()),
                                  pixels, samplesPerPixel, bytesPerSample, out));
    }
};

QTEST_GUILESS_MAIN(TestRLEFrame)
#include "tst_RLEFrame.moc"
