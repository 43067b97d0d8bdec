// Whole button presses of the real main window on the sample case, views included:
// "Determine image pathology" with circles of radius 100 and the "Average image"
// approach for all three images, a program of the three smoothed maps and the two
// masks, on the original and on the Fourier-filtered images, at the default and at
// the largest area of interest. Goals: 60 ms a press on the original images, 100 ms
// on the filtered ones. Then the overlay scale slot up to 99.99 on 512 x 512 and
// 4096 x 4096 images, with the resident size after loading and its peak while
// scaling (goal: well under a second, a few hundred MB at most above the loaded
// size). It builds 3D graphs, so it needs an X server:
//
//     xvfb-run -a build/release/bench/bench_mainwindow
#include <benchmark/benchmark.h>

#include "DialogProvider.h"
#include "MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Answers every open dialog with the file the bench is loading.
class AnsweringDialogs : public DialogProvider
{
public:
    QString answer;
    QString getOpenFileName(QWidget*, const QString&, const QString&, const QString&) override { return answer; }
};

class Window
{
public:
    Window()
    {
        DialogProvider::setInstance(&m_dialogs);
        const QString samples = QStringLiteral(CORVANE_SOURCE_DIR "/samples/");
        load("OverlayImgLoadT2_BMP", samples + "T2.bmp");
        load("OverlayImgLoadDWI_BMP", samples + "DWI.bmp");
        load("OverlayImgLoadADC_BMP", samples + "ADC.bmp");

        for (const QString image : {"T2", "DWI", "ADC"}) {
            widget<QComboBox>(image + "FilterShapeComboBox")->setCurrentIndex(1);
            widget<QSpinBox>(image + "CircleRad")->setValue(100);
            widget<QComboBox>(image + "ApproachComboBox")->setCurrentIndex(1);
            widget<QDoubleSpinBox>(image + "FFTCutoffSpinBox")->setValue(0.3);
            widget<QAbstractButton>("Product" + image + "SmoothSymCheck")->setChecked(true);
        }
        for (int map = 0; map < 3; ++map) {
            widget<QComboBox>("ResultSymImageComboBox")->setCurrentIndex(map);
            click("ResultAddImageButton");
        }
        for (int mask = 0; mask < 2; ++mask) {
            widget<QComboBox>("ResultMaskComboBox")->setCurrentIndex(mask);
            click("ResultAddMaskButton");
        }
        widget<QDoubleSpinBox>("ResultMaskIntervalMin")->setValue(100);
        m_window.show();
        QApplication::processEvents();
    }

    ~Window() { DialogProvider::setInstance(nullptr); }

    template <typename T>
    T* widget(const QString& name)
    {
        T* found = m_window.findChild<T*>(name);
        if (!found)
            qFatal("no widget %s", qPrintable(name));
        return found;
    }

    void click(const QString& button) { widget<QAbstractButton>(button)->click(); }

    void load(const QString& button, const QString& path)
    {
        m_dialogs.answer = path;
        click(button);
    }

    // 0 "Original image", 1 "FFT filtered image" for all three.
    void setInputs(int index)
    {
        for (const QString image : {"T2", "DWI", "ADC"})
            widget<QComboBox>(image + "SymInputImgCombo")->setCurrentIndex(index);
    }

    // Three 512 x 512 images (the samples scaled up) in place of the samples.
    void loadLargeImages()
    {
        for (const QString image : {"T2", "DWI", "ADC"}) {
            const QString path = m_dir.filePath(image + "_512.bmp");
            QImage(QStringLiteral(CORVANE_SOURCE_DIR "/samples/") + image + ".bmp")
                .scaled(512, 512, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .save(path);
            load("OverlayImgLoad" + image + "_BMP", path);
        }
    }

    // A 4096 x 4096 image (the sample scaled up) in place of one sample.
    void loadHugeImage(const QString& image)
    {
        const QString path = m_dir.filePath(image + "_4096.bmp");
        QImage(QStringLiteral(CORVANE_SOURCE_DIR "/samples/") + image + ".bmp")
            .scaled(4096, 4096, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .save(path);
        load("OverlayImgLoad" + image + "_BMP", path);
    }

    void setAreaOfInterest(int hCells, int vCells)
    {
        widget<QSpinBox>("HCells")->setValue(hCells);
        widget<QSpinBox>("VCells")->setValue(vCells);
    }

private:
    QTemporaryDir m_dir;
    // A working directory without "config.cfg" before the window reads it, so the
    // form's defaults hold.
    bool m_inDir = QDir::setCurrent(m_dir.path());
    AnsweringDialogs m_dialogs;
    MainWindow m_window;
};

Window* window = nullptr;

enum Input { Original = 0, Filtered = 1 };

void press(benchmark::State& state, const QString& button, Input input, int hCells, int vCells, bool paint)
{
    window->setInputs(input);
    window->setAreaOfInterest(hCells, vCells);
    // The first press cuts the area-of-interest images of the new geometry.
    window->click(button);
    QApplication::processEvents();
    for (auto _ : state) {
        window->click(button);
        if (paint)
            QApplication::processEvents();
    }
    state.counters["goal_ms"] = input == Original ? 60 : 100;
}

// Resident size in MB: "VmRSS" now, "VmHWM" the peak since the last resetPeak().
double residentMB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The DWI scale slot from 1.0 to each of scales in turn (the last the largest the
// spin box allows), timed, then back to 1.0 untimed; on three 512 x 512 images.
void overlayScale(benchmark::State& state, const QString& image, const QList<double>& scales, bool press)
{
    const double loaded = residentMB("VmRSS:");
    resetPeak();
    QDoubleSpinBox* scale = window->widget<QDoubleSpinBox>("OverlayScale" + image);
    for (auto _ : state) {
        for (double value : scales)
            scale->setValue(value);
        if (press)
            window->click(QStringLiteral("determinePathologyButton"));
        state.PauseTiming();
        scale->setValue(1.0);
        state.ResumeTiming();
    }
    state.counters["rss_after_load_MB"] = loaded;
    state.counters["peak_rss_MB"] = residentMB("VmHWM:");
}

void registerOverlayScale(const std::string& name, const QString& image, const QList<double>& scales, bool press)
{
    benchmark::RegisterBenchmark(name.c_str(),
                                 [=](benchmark::State& state) { overlayScale(state, image, scales, press); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(1.0);
}

void registerPress(const std::string& name, const QString& button, Input input, int hCells, int vCells,
                   bool paint = false)
{
    benchmark::RegisterBenchmark(name.c_str(),
                                 [=](benchmark::State& state) { press(state, button, input, hCells, vCells, paint); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(2.0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    Window bench;
    window = &bench;

    const QString pathology = QStringLiteral("determinePathologyButton");
    registerPress("determinePathology/original/default_aoi", pathology, Original, 50, 50);
    registerPress("determinePathology/fft_filtered/default_aoi", pathology, Filtered, 50, 50);
    registerPress("determinePathology/original/largest_aoi", pathology, Original, 256, 512);
    registerPress("determinePathology/fft_filtered/largest_aoi", pathology, Filtered, 256, 512);
    // The same press followed by the repaints it asks for.
    registerPress("determinePathology_and_paint/original/default_aoi", pathology, Original, 50, 50, true);
    registerPress("calculateProduct/original/default_aoi", QStringLiteral("ProductCalculateButton"), Original, 50, 50);

    // Last, as they replace the sample images.
    benchmark::RegisterBenchmark("load_512x512_images", [](benchmark::State& state) {
        for (auto _ : state)
            window->loadLargeImages();
    })->Iterations(1)->Unit(benchmark::kMillisecond);
    registerOverlayScale("overlayScaleDWI_512x512/7.9_largest_kept_whole", "DWI", { 7.9 }, false);
    registerOverlayScale("overlayScaleDWI_512x512/99.99", "DWI", { 99.99 }, false);
    registerOverlayScale("overlayScaleDWI_512x512/typed_9_99_99.9_99.99", "DWI", { 9, 99, 99.9, 99.99 }, false);
    registerOverlayScale("overlayScaleDWI_512x512/99.99_then_determinePathology", "DWI", { 99.99 }, true);
    registerOverlayScale("overlayScaleT2_512x512/99.99_then_determinePathology", "T2", { 99.99 }, true);
    benchmark::RegisterBenchmark("load_4096x4096_T2_and_DWI", [](benchmark::State& state) {
        for (auto _ : state) {
            window->loadHugeImage(QStringLiteral("T2"));
            window->loadHugeImage(QStringLiteral("DWI"));
        }
    })->Iterations(1)->Unit(benchmark::kMillisecond);
    registerOverlayScale("overlayScaleDWI_4096x4096/10_then_determinePathology", "DWI", { 10 }, true);
    registerOverlayScale("overlayScaleDWI_4096x4096/99.99_then_determinePathology", "DWI", { 99.99 }, true);
    registerOverlayScale("overlayScaleT2_4096x4096/99.99_then_determinePathology", "T2", { 99.99 }, true);

    std::printf("Whole presses of the main window on the sample case; circles of radius 100, \"Average image\", "
                "program SS_T2, SS_DWI, SS_ADC, M_DWI, M_ADC. Goals: 60 ms original, 100 ms FFT filtered.\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window = nullptr;
    return 0;
}
