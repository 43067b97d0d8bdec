// Smoothing of one 512 × 512 grid: the plain kernel sum against the running sums,
// and the three-image smoothing the main window runs at the form's largest circle.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "AOIGrid.h"
#include "SymmetryFilter.h"
#include "SymmetryProcessor.h"

namespace {

enum Shape { Rectangle100, Circle100 };

// The fixed seed gives the same grey values on every run, so the timings of the plain and running
// sums rest on equal data. The caller owns the grid and must hand it to freeGrid.
AOIGrid randomGreyGrid(unsigned seed)
{
    AOIGrid grid = allocateAOIGrid();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grey(0, 255);
    for (int x = 0; x < AOI_GRID_SIZE; ++x)
        for (int y = 0; y < AOI_GRID_SIZE; ++y)
            grid[x][y] = grey(random);
    return grid;
}

// Everything before the loop is untimed setup. Both calculation paths get the same two grids, the
// same kernel and the same factors, so their times differ only by the algorithm that direct picks.
void smooth(benchmark::State& state, bool direct, Shape shape, int approach)
{
    AOIGrid aoi = randomGreyGrid(1);
    AOIGrid raw = randomGreyGrid(2);
    SymmetryFilter filter;
    filter.allocateResult();
    if (shape == Rectangle100)
        filter.setRectangle(100, 100);
    else
        filter.setCircle(100);
    for (auto _ : state) {
        if (direct)
            filter.calculateDirect(approach, aoi, raw, 1, 1);
        else
            filter.calculate(approach, aoi, raw, 1, 1);
        // Using one cell of the result keeps the optimizer from dropping the calculation as
        // unused.
        benchmark::DoNotOptimize(filter.result()[100][100]);
    }
    freeGrid(aoi);
    freeGrid(raw);
}

void BM_Direct(benchmark::State& state, Shape shape, int approach)
{
    smooth(state, true, shape, approach);
}

void BM_Fast(benchmark::State& state, Shape shape, int approach)
{
    smooth(state, false, shape, approach);
}

// Approach 0 is "Average symmetries", 1 "Average image". The plain kernel sum
// takes seconds per pass, so it runs once.
BENCHMARK_CAPTURE(BM_Direct, circle100_averageSymmetries, Circle100, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Direct, circle100_averageImage, Circle100, 1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Direct, rectangle100x100_averageSymmetries, Rectangle100, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
// The case name must equal the one given to BM_Direct, because printSummary pairs the two by it. A
// case named differently drops out of the comparison without a message.
BENCHMARK_CAPTURE(BM_Fast, circle100_averageSymmetries, Circle100, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fast, circle100_averageImage, Circle100, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Fast, rectangle100x100_averageSymmetries, Rectangle100, 0)->Unit(benchmark::kMillisecond);

QImage randomGreyImage(unsigned seed)
{
    QImage image(AOI_GRID_SIZE, AOI_GRID_SIZE, QImage::Format_Grayscale8);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grey(0, 255);
    for (int y = 0; y < image.height(); ++y) {
        // Rows are fetched one by one because QImage pads each scan line to a multiple of four
        // bytes.
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = static_cast<uchar>(grey(random));
    }
    return image;
}

// The form's largest circle on three images with "Average image"; goal: under 30 ms.
void BM_FilterSymmetriesCircle100AverageImage(benchmark::State& state)
{
    SymmetryProcessor processor;
    processor.setAOISize(400, 400);
    const QImage t2 = randomGreyImage(3);
    const QImage dwi = randomGreyImage(4);
    const QImage adc = randomGreyImage(5);
    // Runs once ahead of the loop, so the measured time holds the smoothing alone.
    processor.calculateSymmetries(t2, dwi, adc, 56, 56, 56, 56, 56, 56, false, false, false);
    for (auto _ : state) {
        processor.filterSymmetries(1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 100, 100, 100);
        benchmark::DoNotOptimize(processor.t2SmoothSymmetry()[256][256]);
    }
}
BENCHMARK(BM_FilterSymmetriesCircle100AverageImage)->Unit(benchmark::kMillisecond);

// Keeps each case's time per iteration so that the end of the run can compare
// the running sums with the plain kernel sum case by case.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // The base class still prints the usual table. Aggregate rows such as mean or median are
    // skipped, and with repetitions the last one replaces the earlier times under the same name.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.benchmark_name();
            // The adjusted time is in the unit the case was registered with. printSummary prints
            // it as ms, so each case here has to keep kMillisecond.
            m_times[name] = run.GetAdjustedRealTime();
        }
    }

    void printSummary() const
    {
        const auto three = m_times.find("BM_FilterSymmetriesCircle100AverageImage");
        // A benchmark filter on the command line can leave this case out, and then no goal line is
        // printed.
        if (three != m_times.end())
            std::printf("three-image smoothing, radius 100, \"Average image\": %.1f ms (goal: under 30 ms) %s\n",
                        three->second, three->second < 30.0 ? "met" : "NOT met");
        const std::string direct = "BM_Direct/";
        for (const auto& [name, directTime] : m_times) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (name.rfind(direct, 0) != 0)
                continue;
            std::string rest = name.substr(direct.size());
            // Iterations(1) adds a suffix to the reported name:
            // "BM_Direct/circle100_averageImage/iterations:1" is cut to "circle100_averageImage",
            // which then finds "BM_Fast/circle100_averageImage".
            const std::string::size_type suffix = rest.find("/iterations:");
            if (suffix != std::string::npos)
                rest.erase(suffix);
            const auto fast = m_times.find("BM_Fast/" + rest);
            if (fast == m_times.end() || directTime <= 0.0)
                continue;
            // With 4 ms against 2000 ms this prints the ratio 0.002000 and 500 times faster.
            std::printf("fast/direct %-36s %.6f  (%.3f ms against %.1f ms, %.0f times faster)\n",
                        rest.c_str(), fast->second / directTime, fast->second, directTime,
                        directTime / fast->second);
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so whatever remains is a mistyped option
    // and ends the run before anything is timed.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Has to follow the run, which fills the reporter's times.
    reporter.printSummary();
    benchmark::Shutdown();
    return 0;
}
