#include "DialogProvider.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace {
DialogProvider* g_installed = nullptr;

// "PNG files (*.png)" gives "png": the suffix the save would add anyway.
QString filterSuffix(const QString& filter)
{
    static const QRegularExpression pattern(QStringLiteral("\\(\\*\\.(\\w+)\\)"));
    return pattern.match(filter).captured(1);
}
}

DialogProvider::~DialogProvider() = default;

QString DialogProvider::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& filter)
{
    // The dialog adds the filter's suffix to a name without one before it asks
    // whether to replace a file, so "eval" asks about the "eval.png" it will write.
    QFileDialog dialog(parent, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(filterSuffix(filter));
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

QString DialogProvider::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

void DialogProvider::information(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text);
}

DialogProvider* DialogProvider::instance()
{
    static DialogProvider standard;
    return g_installed ? g_installed : &standard;
}

DialogProvider* DialogProvider::setInstance(DialogProvider* provider)
{
    DialogProvider* replaced = g_installed;
    g_installed = provider;
    return replaced;
}
