#include "BMPReader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr qint64 fileHeaderSize = 14;
constexpr quint32 coreHeaderSize = 12; // OS/2 1.x: 16-bit sizes, no compression field

enum Compression : quint32 { Rgb = 0, Rle8 = 1, Rle4 = 2, BitFields = 3, AlphaBitFields = 6 };

// Qt counts every pixel at 4 bytes against its limit, whatever the bitmap's depth:
// 8192 × 8192 pixels are exactly 256 MB.
constexpr int allocationLimitMB = int(BMPReader::maxPixels * 4 / (1024 * 1024));

quint16 u16(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

quint32 u32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

QString readError(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot read %1: %2").arg(path, reason);
}

// An RLE bitmap states no exact length, but its code stream ends itself: with the
// end-of-bitmap mark, or with the end-of-line mark of its last row. A stream that
// the file ends before either is short; codes that would lie past the end of the
// file are never read.
BMPReader::Data walkRle(const uchar* bytes, qint64 size, qint64 at, qint64 rows, bool fourBit)
{
    qint64 row = 0;
    while (at + 2 <= size) {
        const uchar count = bytes[at];
        const uchar code = bytes[at + 1];
        at += 2;
        if (count != 0)
            continue; // a run of count pixels in one colour
        if (code == 0) {
            if (++row >= rows)
                return BMPReader::Data::Whole;
        } else if (code == 1) {
            return BMPReader::Data::Whole;
        } else if (code == 2) {
            if (at + 2 > size)
                return BMPReader::Data::Short;
            row += bytes[at + 1];
            at += 2;
        } else {
            // code literal pixels, padded to a 16-bit boundary
            const qint64 literal = fourBit ? (code + 1) / 2 : code;
            at += (literal + 1) & ~qint64(1);
            if (at > size)
                return BMPReader::Data::Short;
        }
    }
    return BMPReader::Data::Short;
}

} // namespace

bool BMPReader::parse(const uchar* bytes, qint64 size, Header& header)
{
    if (size < fileHeaderSize + 4 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    const quint32 dataOffset = u32(bytes + 10);
    const quint32 infoSize = u32(bytes + 14);
    const uchar* info = bytes + fileHeaderSize;
    quint32 bitCount = 0;
    quint32 compression = Rgb;
    if (infoSize == coreHeaderSize) {
        if (size < fileHeaderSize + coreHeaderSize)
            return false;
        header.width = u16(info + 4);
        header.height = u16(info + 6);
        bitCount = u16(info + 10);
    } else if (infoSize >= 40) {
        if (size < fileHeaderSize + 40)
            return false;
        header.width = qint32(u32(info + 4));
        header.height = std::llabs(qint32(u32(info + 8))); // negative: the rows run top-down
        bitCount = u16(info + 14);
        compression = u32(info + 16);
        // OS/2 2.x gives compressions 3 and 4 other meanings; leave them to Qt.
        if (infoSize == 64 && compression != Rgb)
            compression = ~quint32(0);
    } else {
        return false;
    }

    // Some writers put no offset; the data then follows the headers at the earliest.
    const qint64 dataStart = std::max<qint64>(dataOffset, fileHeaderSize + infoSize);
    header.data = Data::NotChecked;
    if (header.width <= 0 || header.height <= 0)
        return true;
    switch (compression) {
    case Rgb:
    case BitFields:
    case AlphaBitFields: {
        if (bitCount == 0 || bitCount > 32)
            break;
        // Every row is padded to a multiple of 4 bytes.
        const qint64 rowBytes = (header.width * bitCount + 31) / 32 * 4;
        // Divided, not multiplied: a declared 2^32-byte row times 2^31 rows overflows.
        const qint64 available = size - dataStart;
        header.data = available >= 0 && available / rowBytes >= header.height ? Data::Whole : Data::Short;
        break;
    }
    case Rle8:
    case Rle4:
        if (bitCount == (compression == Rle8 ? 8u : 4u))
            header.data = walkRle(bytes, size, dataStart, header.height, compression == Rle4);
        break;
    default:
        break;
    }
    return true;
}

QImage BMPReader::read(const QString& path, QString& error)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        error = readError(path, QStringLiteral("no such file"));
        return QImage();
    }
    // Opening a FIFO waits for a writer, and a device may never end.
    if (!info.isFile()) {
        error = readError(path, QStringLiteral("not a regular file"));
        return QImage();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = readError(path, file.errorString());
        return QImage();
    }

    const qint64 size = file.size();
    if (size > 0) {
        // A mapping reads only the pages looked at: the headers, or an RLE code stream.
        uchar* mapped = file.map(0, size);
        const QByteArray copy = mapped ? QByteArray() : file.readAll();
        const uchar* bytes = mapped ? mapped : reinterpret_cast<const uchar*>(copy.constData());
        Header header;
        const bool bitmap = parse(bytes, mapped ? size : copy.size(), header);
        if (mapped)
            file.unmap(mapped);
        if (bitmap && header.width * header.height > maxPixels) {
            error = readError(path, QStringLiteral("the image is too large"));
            return QImage();
        }
        if (bitmap && header.data == Data::Short) {
            error = readError(path, QStringLiteral("image data shorter than its size says"));
            return QImage();
        }
        file.seek(0);
    }

    // The limit is the process's; the program reads no other images this way.
    QImageReader::setAllocationLimit(allocationLimitMB);
    QImageReader reader(&file);
    const QSize declared = reader.size();
    if (declared.isValid() && qint64(declared.width()) * declared.height() > maxPixels) {
        error = readError(path, QStringLiteral("the image is too large"));
        return QImage();
    }
    QImage image = reader.read();
    if (image.isNull()) {
        error = readError(path, reader.errorString());
        return QImage();
    }
    image.convertTo(QImage::Format_Grayscale8);
    if (image.isNull()) {
        error = readError(path, QStringLiteral("not enough memory for the image"));
        return QImage();
    }
    error.clear();
    return image;
}
