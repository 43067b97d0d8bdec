#pragma once

#include <QString>

class QWidget;

// The one place where the program asks the user for a file name or shows a
// message box. Tests install a replacement that answers without a modal dialog.
class DialogProvider
{
public:
    virtual ~DialogProvider();

    virtual QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter);
    virtual QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter);
    virtual void information(QWidget* parent, const QString& title, const QString& text);

    static DialogProvider* instance();
    // Not owned; nullptr brings back the real dialogs. Returns the provider that
    // was installed before (nullptr for the real dialogs), so it can be put back.
    static DialogProvider* setInstance(DialogProvider* provider);
};
