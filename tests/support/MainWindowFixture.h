#pragma once

#include "FakeDialogProvider.h"
#include "GLDriverPin.h"
#include "LEDWidget.h"
#include "MainWindow.h"
#include "MainWindowProbe.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLabel>
#include <QSpinBox>
#include <QStatusBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

// One real main window, built in a working directory of its own (so no
// "config.cfg" of another run is read) with the dialogs answered by a fake, and
// driven by objectName the way a user drives it. Build one per test function
// or per table row that needs a fresh window; building costs seconds under Xvfb.
class MainWindowFixture
{
public:
    MainWindowFixture()
        : MainWindowFixture([](const QString&) {})
    {
    }

    // prepare fills the working directory (a "config.cfg", say) before the window is built.
    explicit MainWindowFixture(const std::function<void(const QString& dir)>& prepare)
        : m_oldDir(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
        prepare(m_dir.path());
        s_warnings.clear();
        m_oldHandler = qInstallMessageHandler(&MainWindowFixture::recordMessage);
        m_window = std::make_unique<MainWindow>();
        m_probe = std::make_unique<MainWindowProbe>(*m_window);
    }

    ~MainWindowFixture()
    {
        m_probe.reset();
        m_window.reset();
        qInstallMessageHandler(m_oldHandler);
        QDir::setCurrent(m_oldDir);
    }

    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;

    MainWindow& window() { return *m_window; }
    MainWindowProbe& probe() { return *m_probe; }
    FakeDialogProvider& dialogs() { return m_dialogs; }
    // The window's working directory, where "config.cfg" lives.
    QString workDir() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    static const QStringList& warnings() { return s_warnings; }

    template <typename T>
    T* widget(const QString& name)
    {
        T* found = m_window->findChild<T*>(name);
        if (!found)
            qFatal("no widget %s of the wanted class", qPrintable(name));
        return found;
    }

    void click(const QString& button) { widget<QAbstractButton>(button)->click(); }
    void setValue(const QString& name, double value)
    {
        if (auto* box = m_window->findChild<QDoubleSpinBox*>(name))
            box->setValue(value);
        else if (auto* spin = m_window->findChild<QSpinBox*>(name))
            spin->setValue(static_cast<int>(value));
        else
            widget<QAbstractSlider>(name)->setValue(static_cast<int>(value));
    }
    void setChecked(const QString& name, bool checked) { widget<QAbstractButton>(name)->setChecked(checked); }
    void setIndex(const QString& combo, int index) { widget<QComboBox>(combo)->setCurrentIndex(index); }
    QString text(const QString& label) { return widget<QLabel>(label)->text(); }
    QString status() { return m_window->statusBar()->currentMessage(); }

    // Whether the pathology indicator shows red (pathology) rather than green.
    bool indicatorRed()
    {
        const QImage shot = widget<QWidget>("PathologyDetectedLabel")->grab().toImage();
        int red = 0, green = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                red += qRed(p) > 200 && qGreen(p) < 80;
                green += qGreen(p) > 200 && qRed(p) < 80;
            }
        if (red == green)
            qFatal("the indicator shows neither red nor green");
        return red > green;
    }

    // Loads an image with its load button, answering the open dialog with path.
    void load(const QString& button, const QString& path)
    {
        m_dialogs.setAnswer(path);
        click(button);
        m_dialogs.setAnswer(QString());
    }

    // The picture a single-image or result view shows in the named graphics view
    // (the lowest pixmap item of its scene).
    QImage picture(const QString& graphicsView)
    {
        QGraphicsScene* scene = widget<QGraphicsView>(graphicsView)->scene();
        if (!scene)
            return QImage();
        QGraphicsPixmapItem* lowest = nullptr;
        for (QGraphicsItem* item : scene->items()) {
            auto* pixmapItem = dynamic_cast<QGraphicsPixmapItem*>(item);
            if (pixmapItem && (!lowest || pixmapItem->zValue() < lowest->zValue()))
                lowest = pixmapItem;
        }
        return lowest ? lowest->pixmap().toImage() : QImage();
    }

    // The overlay drawn over the picture of a result view (its highest pixmap item).
    QImage overlay(const QString& graphicsView)
    {
        QGraphicsScene* scene = widget<QGraphicsView>(graphicsView)->scene();
        if (!scene)
            return QImage();
        QGraphicsPixmapItem* highest = nullptr;
        for (QGraphicsItem* item : scene->items()) {
            auto* pixmapItem = dynamic_cast<QGraphicsPixmapItem*>(item);
            if (pixmapItem && (!highest || pixmapItem->zValue() > highest->zValue()))
                highest = pixmapItem;
        }
        return highest ? highest->pixmap().toImage() : QImage();
    }

    // The colour of the pathology indicator's disc, sampled above its text. The
    // window is never shown, so the indicator is given the size it is drawn for.
    QColor indicatorColour()
    {
        auto* led = widget<LEDWidget>("PathologyDetectedLabel");
        led->resize(205, 205);
        QImage image(led->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        led->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.pixelColor(107, 25);
    }

    // A grey BMP in the working directory whose pixel (x, y) is grey(x, y).
    template <typename Grey>
    QString writeBmp(const QString& name, int width, int height, Grey grey)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int g = grey(x, y);
                image.setPixel(x, y, qRgb(g, g, g));
            }
        const QString path = file(name);
        if (!image.save(path, "BMP"))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private:
    static void recordMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            s_warnings.append(message);
    }

    inline static QStringList s_warnings;
    QString m_oldDir;
    QTemporaryDir m_dir;
    QtMessageHandler m_oldHandler = nullptr;
    FakeDialogProvider m_dialogs;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<MainWindowProbe> m_probe;
};
