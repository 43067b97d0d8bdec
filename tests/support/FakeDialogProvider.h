#pragma once

#include "DialogProvider.h"

#include <QList>
#include <QString>

class QWidget;

// Answers file dialogs with a prepared name and records every request. It
// installs itself for its lifetime and then puts back the provider it replaced,
// so a test cannot leave it behind and fakes can be nested.
class FakeDialogProvider : public DialogProvider
{
public:
    struct Request
    {
        QString kind; // "save", "open" or "information"
        QWidget* parent = nullptr;
        QString caption; // the title of a message box
        QString dir; // the text of a message box
        QString filter;
    };

    explicit FakeDialogProvider(const QString& answer = QString())
        : m_answer(answer)
        , m_replaced(DialogProvider::setInstance(this))
    {
    }

    ~FakeDialogProvider() override { DialogProvider::setInstance(m_replaced); }

    FakeDialogProvider(const FakeDialogProvider&) = delete;
    FakeDialogProvider& operator=(const FakeDialogProvider&) = delete;

    void setAnswer(const QString& answer) { m_answer = answer; }
    const QList<Request>& requests() const { return m_requests; }

    QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override
    {
        m_requests.append({QStringLiteral("save"), parent, caption, dir, filter});
        return m_answer;
    }

    QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                            const QString& filter) override
    {
        m_requests.append({QStringLiteral("open"), parent, caption, dir, filter});
        return m_answer;
    }

    void information(QWidget* parent, const QString& title, const QString& text) override
    {
        m_requests.append({QStringLiteral("information"), parent, title, text, QString()});
    }

private:
    QString m_answer;
    DialogProvider* m_replaced = nullptr;
    QList<Request> m_requests;
};
