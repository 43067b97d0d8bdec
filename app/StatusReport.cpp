#include "StatusReport.h"

#include <QMainWindow>
#include <QStatusBar>

StatusReport::StatusReport(QMainWindow& window)
    : m_window(window)
{
}

void StatusReport::failed(Kind kind, const QString& message)
{
    if (m_inBatch && kind == m_batchKind)
        m_batchFailures.append(message);
    else
        show(kind, message);
}

void StatusReport::succeeded(Kind kind)
{
    if (m_inBatch && kind == m_batchKind) {
        m_batchSucceeded = true;
        return;
    }
    if (kind != m_shownKind || m_shown.isEmpty())
        return;
    // Another part of the window may have put its own message over it since.
    QStatusBar* bar = m_window.statusBar();
    if (bar->currentMessage() == m_shown)
        bar->clearMessage();
    m_shown.clear();
}

void StatusReport::beginBatch(Kind kind)
{
    m_inBatch = true;
    m_batchKind = kind;
    m_batchFailures.clear();
    m_batchSucceeded = false;
}

// The status bar has one line: the failures stand side by side.
void StatusReport::endBatch()
{
    m_inBatch = false;
    if (!m_batchFailures.isEmpty())
        show(m_batchKind, m_batchFailures.join(QStringLiteral("; ")));
    else if (m_batchSucceeded)
        succeeded(m_batchKind);
    m_batchFailures.clear();
}

void StatusReport::show(Kind kind, const QString& message)
{
    m_window.statusBar()->showMessage(message, 0);
    m_shownKind = kind;
    m_shown = message;
}
