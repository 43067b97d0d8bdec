#include "JsonFile.h"

#include "SafeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QString readError(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot read %1: %2").arg(path, reason);
}

// Real settings and projects hold a few KB; a file past this is no file of ours.
constexpr qint64 maxSize = 64 * 1024 * 1024;
constexpr qint64 chunkSize = 64 * 1024;

QString tooLarge()
{
    return QStringLiteral("too large (over 64 MiB)");
}

} // namespace

bool JsonFile::exists(const QString& path)
{
    return QFileInfo::exists(path);
}

bool JsonFile::read(const QString& path, QJsonObject& root, QString& error)
{
    // Opening a FIFO waits for a writer that never comes, and a device such as
    // /dev/zero never ends: only regular files are opened.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        error = readError(path, QStringLiteral("not a regular file"));
        return false;
    }
    if (info.size() > maxSize) {
        error = readError(path, tooLarge());
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = readError(path, file.errorString());
        return false;
    }
    // A file that grows after the check is still read no further than the cap.
    QByteArray text;
    while (text.size() <= maxSize) {
        const QByteArray chunk = file.read(qMin<qint64>(chunkSize, maxSize + 1 - text.size()));
        if (chunk.isEmpty())
            break;
        text += chunk;
    }
    if (file.error() != QFileDevice::NoError) {
        error = readError(path, file.errorString());
        return false;
    }
    if (text.size() > maxSize) {
        error = readError(path, tooLarge());
        return false;
    }
    if (text.isEmpty()) {
        error = readError(path, QStringLiteral("the file is empty"));
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        error = readError(path, parseError.errorString());
        return false;
    }
    if (!document.isObject()) {
        error = readError(path, QStringLiteral("not a JSON object"));
        return false;
    }
    root = document.object();
    return true;
}

bool JsonFile::write(const QString& path, const QJsonObject& root, QString& error)
{
    return SafeFileWriter::writeText(path, QJsonDocument(root).toJson(QJsonDocument::Indented), error);
}
