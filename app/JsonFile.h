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

    // Reads the JSON object in the file at path into root. Anything but a regular
    // file (a FIFO, a device) is refused without being opened, and so is a file
    // over 64 MiB. A file that cannot be opened, is empty, is not valid JSON or
    // holds something other than an object is refused too: root stays as it was
    // and error says "Cannot read <path>: ...".
    static bool read(const QString& path, QJsonObject& root, QString& error);

    // Writes root in indented form, as SafeFileWriter does: the whole text or,
    // where the folder allows a file beside it, the old file as it was; error then
    // says "Cannot save <path>: ...".
    static bool write(const QString& path, const QJsonObject& root, QString& error);
};
