#pragma once

#include <QString>
#include <QStringList>

class QMainWindow;

// The window's failure messages in its status bar. A message stays until another
// replaces it or the next action of its kind succeeds, so an old failure never
// stands beside a case that loaded well. Within a batch (the three images of a
// project) the failures are collected and shown as one message at its end.
class StatusReport
{
public:
    enum class Kind { Image, File };

    // The window's status bar is looked up at each use, so the report may be made
    // before the form is set up.
    explicit StatusReport(QMainWindow& window);

    void failed(Kind kind, const QString& message);
    // Takes back the message shown, if it is of this kind and still shown.
    void succeeded(Kind kind);

    // Between the two, the failures of this kind are held back and shown together.
    void beginBatch(Kind kind);
    void endBatch();

private:
    void show(Kind kind, const QString& message);

    QMainWindow& m_window;
    Kind m_shownKind = Kind::Image;
    QString m_shown;
    bool m_inBatch = false;
    Kind m_batchKind = Kind::Image;
    QStringList m_batchFailures;
    bool m_batchSucceeded = false;
};
