#pragma once

#include <QImage>
#include <QString>

// Reads the file of a "BMP" image into a grey image. Qt's reader alone hangs on
// a FIFO, fills the missing rows of a truncated bitmap with black without a word,
// and refuses a valid bitmap above its default allocation limit of 128 MB; this
// reader refuses anything but a regular file before opening it, checks a
// bitmap's pixel data against what its headers declare, and admits what the
// DICOM reader admits. The content decides the format, as Qt's reader does.
class BMPReader
{
public:
    // The DICOM reader's limit: a first frame of 8192 × 8192 samples.
    static constexpr qint64 maxPixels = qint64(8192) * 8192;

    // The image in Grayscale8, or a null image and error set to
    // "Cannot read <path>: <reason>".
    static QImage read(const QString& path, QString& error);

    // How much of a bitmap's pixel data the file at hand holds, judged from its
    // headers alone (exposed for the tests).
    enum class Data { Whole, Short, NotChecked };
    struct Header {
        qint64 width = 0;
        qint64 height = 0; // rows, whichever way they run
        Data data = Data::NotChecked;
    };
    // Reads the headers at the start of bytes; false when bytes hold no Windows
    // or OS/2 bitmap header (the content is then left to Qt's reader).
    static bool parse(const uchar* bytes, qint64 size, Header& header);
};
