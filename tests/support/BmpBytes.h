#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <functional>

// Bitmap files built byte by byte, so that a test knows every header field and
// can cut the pixel data where it wants: a 14-byte file header, a 40-byte info
// header, a grey palette for 1 to 8 bits a pixel, then the rows, each padded to
// a multiple of 4 bytes.
namespace BmpBytes {

inline void put16(QByteArray& bytes, int at, quint16 value)
{
    bytes[at] = char(value & 0xff);
    bytes[at + 1] = char(value >> 8);
}

inline void put32(QByteArray& bytes, int at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (8 * i)) & 0xff);
}

inline int rowBytes(int width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

// The headers and palette of a bitmap of width × height (negative: top-down) at
// bits a pixel with the given compression; the pixel data is for the caller.
inline QByteArray headers(int width, int height, int bits, quint32 compression = 0)
{
    const int colours = bits <= 8 ? 1 << bits : 0;
    const int offset = 14 + 40 + 4 * colours;
    QByteArray bytes(offset, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(bytes, 10, quint32(offset));
    put32(bytes, 14, 40);
    put32(bytes, 18, quint32(width));
    put32(bytes, 22, quint32(height));
    put16(bytes, 26, 1);
    put16(bytes, 28, quint16(bits));
    put32(bytes, 30, compression);
    for (int i = 0; i < colours; ++i) {
        const char grey = char(i * 255 / (colours - 1));
        bytes[54 + 4 * i] = grey;
        bytes[55 + 4 * i] = grey;
        bytes[56 + 4 * i] = grey;
    }
    return bytes;
}

inline void setFileSize(QByteArray& bytes)
{
    put32(bytes, 2, quint32(bytes.size()));
}

// An uncompressed grey bitmap at 1, 8 or 24 bits a pixel whose pixel (x, y),
// counted from the top, is grey(x, y) (at 1 bit: black below 128, else white).
inline QByteArray uncompressed(int width, int height, int bits, const std::function<int(int, int)>& grey,
                               bool topDown = false)
{
    QByteArray bytes = headers(width, topDown ? -height : height, bits);
    const int stride = rowBytes(width, bits);
    const qsizetype offset = bytes.size();
    bytes.resize(offset + qsizetype(stride) * height, '\0');
    for (int row = 0; row < height; ++row) {
        const int y = topDown ? row : height - 1 - row;
        char* line = bytes.data() + offset + qsizetype(row) * stride;
        for (int x = 0; x < width; ++x) {
            const int g = grey(x, y);
            if (bits == 1)
                line[x / 8] = char(line[x / 8] | (g >= 128 ? 0x80 >> (x % 8) : 0));
            else if (bits == 8)
                line[x] = char(g);
            else
                std::memset(line + 3 * x, g, 3);
        }
    }
    setFileSize(bytes);
    return bytes;
}

// An 8-bit RLE bitmap (compression 1) with the given code stream.
inline QByteArray rle8(int width, int height, const QByteArray& codes)
{
    QByteArray bytes = headers(width, height, 8, 1) + codes;
    put32(bytes, 34, quint32(codes.size()));
    setFileSize(bytes);
    return bytes;
}

inline void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace BmpBytes
