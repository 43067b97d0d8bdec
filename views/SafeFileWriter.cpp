#include "SafeFileWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace {

QString saveError(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot save %1: %2").arg(path, reason);
}

} // namespace

bool SafeFileWriter::writeText(const QString& path, const QByteArray& text, QString& error)
{
    return writeBytes(path, text, QIODevice::Text, error);
}

bool SafeFileWriter::writeImage(const QString& path, const QImage& image, QString& error)
{
    // Encoded in memory first, so that a suffix without a format or an image the
    // format refuses touches no file.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    if (!writer.write(image)) {
        error = saveError(path, writer.errorString());
        return false;
    }
    return writeBytes(path, encoded, QIODevice::NotOpen, error);
}

QString SafeFileWriter::withDefaultSuffix(const QString& name, const QString& suffix)
{
    if (!QFileInfo(name).suffix().isEmpty())
        return name;
    return name + (name.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + suffix;
}

bool SafeFileWriter::writeBytes(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode,
                                QString& error)
{
    QSaveFile file(path);
    // A writable file in a folder that takes no temporary file is rewritten in place.
    file.setDirectWriteFallback(true);
    // Buffered, a file under 16 KiB stays in Qt's buffer, a full disk shows only in
    // the last flush, and commit() renames the empty temporary file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered | mode)) {
        error = saveError(path, file.errorString());
        return false;
    }
    // A write cut short by the disk returns what fit without an error; the next
    // one then fails and says why.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0) {
            error = saveError(path, file.error() != QFileDevice::NoError
                                        ? file.errorString()
                                        : QStringLiteral("the file could not be written in full"));
            file.cancelWriting();
            return false;
        }
        written += count;
    }
    if (!file.commit()) {
        error = saveError(path, file.errorString());
        return false;
    }
    return true;
}
