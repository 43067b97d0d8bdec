#include <QtTest>

#include "DeclaredLengths.h"

#include <initializer_list>

// DICOM files built by hand, byte by byte: the check must call a file damaged only
// where GDCM fails on it too (after the second readings GDCM tries), and leave to
// GDCM whatever GDCM might still read.

using Verdict = DeclaredLengths::Verdict;
Q_DECLARE_METATYPE(DeclaredLengths::Verdict)

namespace {

const char* explicitLittle = "1.2.840.10008.1.2.1";
const char* implicitLittle = "1.2.840.10008.1.2";
const char* explicitBig = "1.2.840.10008.1.2.2";
const char* deflated = "1.2.840.10008.1.2.1.99";

QByteArray u16(quint32 value, bool big = false)
{
    QByteArray bytes(2, '\0');
    bytes[big ? 1 : 0] = char(value);
    bytes[big ? 0 : 1] = char(value >> 8);
    return bytes;
}

QByteArray u32(quint32 value, bool big = false)
{
    return big ? u16(value >> 16, true) + u16(value, true) : u16(value) + u16(value >> 16);
}

QByteArray tag(quint16 group, quint16 element, bool big = false)
{
    return u16(group, big) + u16(element, big);
}

// Explicit VR elements: a VR with a 16-bit length, or one with two reserved bytes
// and a 32-bit length. The value given may be shorter than the length says.
QByteArray shortElement(quint16 group, quint16 element, const char* vr, quint32 length, const QByteArray& value,
                        bool big = false)
{
    return tag(group, element, big) + vr + u16(length, big) + value;
}

QByteArray longElement(quint16 group, quint16 element, const char* vr, quint32 length, const QByteArray& value,
                       bool big = false)
{
    return tag(group, element, big) + vr + QByteArray(2, '\0') + u32(length, big) + value;
}

QByteArray implicitElement(quint16 group, quint16 element, quint32 length, const QByteArray& value)
{
    return tag(group, element) + u32(length) + value;
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int value : values)
        out += char(value);
    return out;
}

// Preamble, "DICM" and a file meta group naming the transfer syntax.
QByteArray file(const char* syntax, const QByteArray& dataSet)
{
    QByteArray uid(syntax);
    if (uid.size() % 2 != 0)
        uid += '\0';
    return QByteArray(128, '\0') + "DICM" + shortElement(0x0002, 0x0010, "UI", quint32(uid.size()), uid) + dataSet;
}

const QByteArray modality = shortElement(0x0008, 0x0060, "CS", 2, "MR");
const QByteArray pixels = longElement(0x7fe0, 0x0010, "OW", 4, bytes({1, 0, 2, 0}));
const quint32 undefinedLength = 0xffffffff;

QByteArray item(const QByteArray& elements)
{
    return tag(0xfffe, 0xe000) + u32(undefinedLength) + elements + tag(0xfffe, 0xe00d) + u32(0);
}

QByteArray sequence(const QByteArray& items)
{
    return longElement(0x0008, 0x1140, "SQ", undefinedLength, items) + tag(0xfffe, 0xe0dd) + u32(0);
}

} // namespace

class TestDeclaredLengths : public QObject
{
    Q_OBJECT

private slots:
    void verdicts_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Verdict>("verdict");

        QTest::newRow("every length fits") << file(explicitLittle, modality + pixels) << Verdict::Fit;
        QTest::newRow("a 1 GiB text in a small file")
            << file(explicitLittle, modality + longElement(0x0040, 0xa160, "UT", 1u << 30, "notes") + pixels)
            << Verdict::PastEnd;
        QTest::newRow("a 16-bit length past the end")
            << file(explicitLittle, modality + shortElement(0x0010, 0x0010, "PN", 0x1000, "Doe^J ")) << Verdict::PastEnd;
        QTest::newRow("implicit VR, a length past the end")
            << file(implicitLittle, implicitElement(0x0008, 0x0060, 2, "MR") + implicitElement(0x0010, 0x0010, 1u << 30, "Doe^J "))
            << Verdict::PastEnd;
        QTest::newRow("big endian, a length past the end")
            << file(explicitBig, shortElement(0x0008, 0x0060, "CS", 2, "MR", true)
                                     + longElement(0x0040, 0xa160, "UT", 1u << 30, "notes", true))
            << Verdict::PastEnd;
        QTest::newRow("a length past the end inside a sequence item")
            << file(explicitLittle, sequence(item(longElement(0x0008, 0x1155, "UI", 0, "")
                                                  + longElement(0x0040, 0xa160, "UT", 1u << 30, "notes"))))
            << Verdict::PastEnd;
        QTest::newRow("sequence items that fit")
            << file(explicitLittle, sequence(item(modality) + item(modality)) + pixels) << Verdict::Fit;
        // GDCM reads a truncated Pixel Data; the decoder checks the first frame itself.
        QTest::newRow("pixel data cut short")
            << file(explicitLittle, modality + longElement(0x7fe0, 0x0010, "OW", 1000, bytes({1, 0})))
            << Verdict::Fit;

        // GDCM's own ways with files.
        QTest::newRow("no preamble") << file(explicitLittle, longElement(0x0040, 0xa160, "UT", 1u << 30, "")).mid(132)
                                     << Verdict::Unknown;
        QTest::newRow("deflated data set")
            << file(deflated, longElement(0x0040, 0xa160, "UT", 1u << 30, "")) << Verdict::Unknown;
        // As GDCM 1.x wrote them: GDCM reads the reserved bytes as the 16-bit length
        // once the 32-bit one fails.
        QTest::newRow("UN with a 16-bit length")
            << file(explicitLittle, modality + shortElement(0x0009, 0x1001, "UN", 4, bytes({0, 0, 0x10, 0})) + pixels)
            << Verdict::Unknown;
        QTest::newRow("unknown VR whose 16-bit reading runs past the end too")
            << file(explicitLittle, modality + shortElement(0x0009, 0x1001, "S ", 0x7fff, bytes({0, 0, 0x10, 0})))
            << Verdict::PastEnd;
        // An element without VR: GDCM goes on with a 16-bit length, then reads the
        // data set again as a mixture of explicit and implicit VR.
        QTest::newRow("no VR, a 16-bit length that fits")
            << file(explicitLittle, modality + shortElement(0x0009, 0x1001, "\x01\x02", 2, "ab") + pixels)
            << Verdict::Unknown;
        QTest::newRow("no VR, past the end both ways")
            << file(explicitLittle, modality + tag(0x0009, 0x1001) + bytes({1, 2, 0xff, 0xff}) + "ab")
            << Verdict::PastEnd;
        QTest::newRow("explicit header over an implicit VR data set")
            << file(explicitLittle, implicitElement(0x0008, 0x0060, 2, "MR") + implicitElement(0x0010, 0x0010, 6, "Doe^J ")
                                        + implicitElement(0x7fe0, 0x0010, 4, bytes({1, 0, 2, 0})))
            << Verdict::Unknown;
        QTest::newRow("an item of defined length running past its sequence")
            << file(explicitLittle, longElement(0x0008, 0x1140, "SQ", 16, tag(0xfffe, 0xe000) + u32(100) + modality)
                                        + pixels)
            << Verdict::Unknown;
        QTest::newRow("a GE length of 13, read as 10")
            << file(implicitLittle, implicitElement(0x0010, 0x0010, 13, "Doe^John^X") + implicitElement(0x7fe0, 0x0010, 0, ""))
            << Verdict::Unknown;
        QByteArray deep = modality;
        for (int level = 0; level < 20; ++level)
            deep = sequence(item(deep));
        QTest::newRow("sequences nested 20 deep") << file(explicitLittle, deep + pixels) << Verdict::Unknown;
    }

    void verdicts()
    {
        QFETCH(QByteArray, data);
        QFETCH(Verdict, verdict);
        QCOMPARE(DeclaredLengths::check(reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size())),
                 verdict);
    }

    // A file cut short: inside a value is past the end, at the end of an element is
    // not, and an element header cut short is left to GDCM.
    void cuts_data()
    {
        QTest::addColumn<int>("cut");
        QTest::addColumn<Verdict>("verdict");
        // 132 bytes of preamble and "DICM", 28 of meta group, then the modality
        // (8 + 2 bytes), a text (12 + 6 bytes) and the pixel data (12 + 4 bytes).
        QTest::newRow("inside the meta group") << 150 << Verdict::Unknown;
        QTest::newRow("after the meta group") << 160 << Verdict::Fit;
        QTest::newRow("inside the modality's header") << 165 << Verdict::Unknown;
        QTest::newRow("inside the modality's value") << 169 << Verdict::PastEnd;
        QTest::newRow("after the modality") << 170 << Verdict::Fit;
        QTest::newRow("inside the text's 32-bit length") << 180 << Verdict::Unknown;
        QTest::newRow("inside the text's value") << 185 << Verdict::PastEnd;
        QTest::newRow("after the text") << 188 << Verdict::Fit;
        QTest::newRow("inside the pixel data") << 202 << Verdict::Fit;
    }

    void cuts()
    {
        QFETCH(int, cut);
        QFETCH(Verdict, verdict);
        const QByteArray whole = file(explicitLittle, modality + longElement(0x0040, 0xa160, "UT", 6, "notes ") + pixels);
        QCOMPARE(whole.size(), 132 + 28 + 10 + 18 + 16);
        // A copy of exactly the cut's size, so that a sanitizer build sees any read
        // beyond it.
        const QByteArray data(whole.constData(), cut);
        QCOMPARE(DeclaredLengths::check(reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size())),
                 verdict);
    }
};

QTEST_GUILESS_MAIN(TestDeclaredLengths)
#include "tst_DeclaredLengths.moc"
