#include "DialogProvider.h"

#include <QFileDialog>
#include <QMessageBox>

namespace {
DialogProvider* g_installed = nullptr;
}

DialogProvider::~DialogProvider() = default;

QString DialogProvider::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                        const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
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
