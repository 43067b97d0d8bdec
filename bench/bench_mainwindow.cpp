// Whole button presses of the real main window on the sample case, views included:
// "Determine image pathology" with circles of radius 100 and the "Average image"
// approach for all three images, a program of the three smoothed maps and the two
// masks, on the original and on the Fourier-filtered images, at the default and at
// the largest area of interest. Goals: 60 ms a press on the original images, 100 ms
// on the filtered ones. It builds 3D graphs, so it needs an X server:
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

    std::printf("Whole presses of the main window on the sample case; circles of radius 100, \"Average image\", "
                "program SS_T2, SS_DWI, SS_ADC, M_DWI, M_ADC. Goals: 60 ms original, 100 ms FFT filtered.\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    window = nullptr;
    return 0;
}
