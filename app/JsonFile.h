#pragma once

#include <QJsonObject>
#include <QString>

// Reading and writing the window's JSON files (the default settings and the
// projects). Both report what went wrong in a text for the status bar and leave
// the caller's data, and a file already on disk, as they were.
class JsonFile
{
public:
    // Whether anything is at path; a missing default-settings file is no error.
    static bool exists(const QString& path);

    // Reads the JSON object in the file at path into root. A file that cannot be
    // opened, is empty, is not valid JSON or holds something other than an object
    // is refused: root stays as it was and error says "Cannot read <path>: ...".
    static bool read(const QString& path, QJsonObject& root, QString& error);

    // Writes root in indented form. The file is replaced only once the whole text
    // is written, so a failed save keeps the old file; error then says
    // "Cannot save <path>: ...".
    static bool write(const QString& path, const QJsonObject& root, QString& error);
};
