#pragma once

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// The save dialogs start in ".", so a plain name, or a save that should not have
// happened, lands in the working directory: an empty temporary one while this lives.
class WorkingDirectory
{
public:
    WorkingDirectory()
        : m_previous(QDir::currentPath())
    {
        m_valid = m_dir.isValid() && QDir::setCurrent(m_dir.path());
    }
    ~WorkingDirectory() { QDir::setCurrent(m_previous); }

    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

    bool isValid() const { return m_valid; }
    bool isEmpty() const { return QDir(m_dir.path()).isEmpty(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
    bool m_valid = false;
};
