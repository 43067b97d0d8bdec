// Fourier operations on a 512 × 512 area-of-interest image, each as the main window
// runs it: a fresh filter, the image, the operation and its result. The transforms
// run on OpenCV's worker threads, so the times are wall-clock times; "threads:1" runs
// the same on one thread. Goal for one filter on a quiet machine: at most 8 ms.
#include <benchmark/benchmark.h>

#include "FFTFilter.h"

#include <QImage>

#include <opencv2/core.hpp>

#include <cmath>

namespace {

// A disc of tissue-like texture on black, like an area-of-interest image.
QImage areaOfInterestImage()
{
    QImage image(512, 512, QImage::Format_Grayscale8);
    for (int y = 0; y < 512; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < 512; ++x) {
            const int dx = x - 256;
            const int dy = y - 256;
            const bool inside = dx * dx + 4 * dy * dy <= 200 * 200;
            line[x] = inside ? static_cast<uchar>(120 + 60 * std::sin(x * 0.11) * std::cos(y * 0.07)) : 0;
        }
    }
    return image;
}

// Runs a benchmark on OpenCV's default number of threads (0) or on the number that
// its argument `index` gives.
class Threads
{
public:
    Threads(benchmark::State& state, int index) : m_saved(cv::getNumThreads())
    {
        const int threads = static_cast<int>(state.range(index));
        if (threads > 0)
            cv::setNumThreads(threads);
    }
    ~Threads() { cv::setNumThreads(m_saved); }
    Threads(const Threads&) = delete;
    Threads& operator=(const Threads&) = delete;

private:
    int m_saved;
};

void BM_Spectrum(benchmark::State& state)
{
    const Threads threads(state, 1);
    const QImage image = areaOfInterestImage();
    for (auto _ : state) {
        FFTFilter filter;
        filter.setImage(image);
        filter.setLogarithmic(state.range(0) != 0);
        filter.calculateSpectrum();
        benchmark::DoNotOptimize(filter.resultImage());
    }
}
BENCHMARK(BM_Spectrum)->ArgNames({"logarithmic", "threads"})->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Filter(benchmark::State& state)
{
    const Threads threads(state, 1);
    const QImage image = areaOfInterestImage();
    for (auto _ : state) {
        FFTFilter filter;
        filter.setImage(image);
        filter.setFilterType(static_cast<int>(state.range(0)));
        filter.setCutoff1(40.0f);
        filter.setCutoff2(90.0f);
        filter.filter();
        benchmark::DoNotOptimize(filter.resultImage());
    }
}
// 0 low-pass, 2 band-pass.
BENCHMARK(BM_Filter)->ArgNames({"type", "threads"})->ArgsProduct({{0, 2}, {0, 1}})
    ->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Treshold(benchmark::State& state)
{
    const Threads threads(state, 0);
    const QImage image = areaOfInterestImage();
    for (auto _ : state) {
        FFTFilter filter;
        filter.setImage(image);
        benchmark::DoNotOptimize(filter.calculateTreshold(0.1, 0.6, 0.2, 0.7));
    }
}
BENCHMARK(BM_Treshold)->ArgName("threads")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
