#include "JsonFile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSaveFile>

namespace {

QString readError(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot read %1: %2").arg(path, reason);
}

QString saveError(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot save %1: %2").arg(path, reason);
}

} // namespace

bool JsonFile::exists(const QString& path)
{
    return QFileInfo::exists(path);
}

bool JsonFile::read(const QString& path, QJsonObject& root, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = readError(path, file.errorString());
        return false;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = readError(path, file.errorString());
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        error = saveError(path, file.errorString());
        return false;
    }
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (file.write(text) != text.size()) {
        error = saveError(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        error = saveError(path, file.errorString());
        return false;
    }
    return true;
}
