#pragma once

#include <QIODevice>
#include <QString>

class QByteArray;
class QImage;

// Writes a whole file so that a failed save never passes for a good one. Where
// the folder allows it, the bytes go to a temporary file beside the target that
// replaces it only once all of them are on disk, so a full disk leaves the old
// file as it was; a target that is a link keeps the link and gets a new target
// file. In a folder that takes no new file, a writable file is rewritten in place.
// A failure says "Cannot save <path>: <reason>".
class SafeFileWriter
{
public:
    // The text with the platform's line ends.
    static bool writeText(const QString& path, const QByteArray& text, QString& error);
    // The image in the format that the suffix of path names, in any case ("a.PNG",
    // "b.jpg"). Nothing is written when no format goes by that suffix.
    static bool writeImage(const QString& path, const QImage& image, QString& error);

    // name with "." and suffix added when its file name has no suffix; names with
    // one keep it.
    static QString withDefaultSuffix(const QString& name, const QString& suffix);

private:
    static bool writeBytes(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode,
                           QString& error);
};
