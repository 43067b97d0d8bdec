// Solution grid on the 512 × 512 grids of the main window: the small-area removal of
// the pathology evaluation on patterns of many small areas and of one large area,
// and the product and interval passes that precede it. The labelling runs on OpenCV's
// worker threads, so the removal is timed by the clock on the wall.
#include <benchmark/benchmark.h>

#include "AOIGrid.h"
#include "SolutionGrid.h"

#include <random>

namespace {

// Flags the cells where the mask is 1, through the ordinary product and interval steps.
void flagFromMask(SolutionGrid& grid, AOIGrid mask)
{
    grid.reset(AOI_GRID_SIZE, AOI_GRID_SIZE);
    grid.multiplyMask(mask);
    grid.applyInterval(0.5, 1.0);
}

// 2 × 2 blocks on a pitch of 4: 16384 separate areas of 4 cells.
AOIGrid blockMask()
{
    AOIGrid mask = allocateAOIGrid(0.0);
    for (int x = 0; x < AOI_GRID_SIZE; ++x)
        for (int y = 0; y < AOI_GRID_SIZE; ++y)
            mask[x][y] = (x % 4 < 2 && y % 4 < 2) ? 1.0 : 0.0;
    return mask;
}

// Single cells on a pitch of 2: 65536 areas of one cell, the most areas a grid can hold.
AOIGrid dotMask()
{
    AOIGrid mask = allocateAOIGrid(0.0);
    for (int x = 0; x < AOI_GRID_SIZE; x += 2)
        for (int y = 0; y < AOI_GRID_SIZE; y += 2)
            mask[x][y] = 1.0;
    return mask;
}

// A fifth of the cells flagged at random: many small areas of irregular shape.
AOIGrid randomMask(double density)
{
    std::mt19937 generator(12345);
    std::bernoulli_distribution flagged(density);
    AOIGrid mask = allocateAOIGrid(0.0);
    for (int x = 0; x < AOI_GRID_SIZE; ++x)
        for (int y = 0; y < AOI_GRID_SIZE; ++y)
            mask[x][y] = flagged(generator) ? 1.0 : 0.0;
    return mask;
}

void runRemoval(benchmark::State& state, AOIGrid mask, int minSize)
{
    SolutionGrid grid;
    flagFromMask(grid, mask);
    // Every call relabels all flagged cells first, so repeated calls do the same work.
    for (auto _ : state) {
        grid.removeSmallAreas(minSize);
        benchmark::ClobberMemory();
    }
    freeGrid(mask);
}

void BM_RemoveSmallAreas_Blocks(benchmark::State& state)
{
    runRemoval(state, blockMask(), 5);
}
BENCHMARK(BM_RemoveSmallAreas_Blocks)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RemoveSmallAreas_Dots(benchmark::State& state)
{
    runRemoval(state, dotMask(), 2);
}
BENCHMARK(BM_RemoveSmallAreas_Dots)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RemoveSmallAreas_Random20(benchmark::State& state)
{
    runRemoval(state, randomMask(0.2), 5);
}
BENCHMARK(BM_RemoveSmallAreas_Random20)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RemoveSmallAreas_Random60(benchmark::State& state)
{
    runRemoval(state, randomMask(0.6), 5);
}
BENCHMARK(BM_RemoveSmallAreas_Random60)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RemoveSmallAreas_WholeGrid(benchmark::State& state)
{
    runRemoval(state, allocateAOIGrid(1.0), 5);
}
BENCHMARK(BM_RemoveSmallAreas_WholeGrid)->UseRealTime()->Unit(benchmark::kMillisecond);

// The solution of "Calculate" with three smoothed maps and one mask, then the interval.
void BM_SolutionProduct(benchmark::State& state)
{
    AOIGrid smoothed = allocateAOIGrid(200.0);
    AOIGrid mask = randomMask(0.5);
    SolutionGrid grid;
    for (auto _ : state) {
        grid.reset(AOI_GRID_SIZE, AOI_GRID_SIZE);
        grid.multiplyImage(smoothed, 1.0);
        grid.multiplyImage(smoothed, 1.2);
        grid.multiplyImage(smoothed, 0.8);
        grid.multiplyMask(mask);
        grid.applyInterval(0.3, 0.9);
        benchmark::DoNotOptimize(grid.intervalPixelCount());
    }
    freeGrid(smoothed);
    freeGrid(mask);
}
BENCHMARK(BM_SolutionProduct)->Unit(benchmark::kMillisecond);

void BM_SolutionImages(benchmark::State& state)
{
    AOIGrid mask = randomMask(0.2);
    SolutionGrid grid;
    flagFromMask(grid, mask);
    grid.removeSmallAreas(5);
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.valuesImage());
        benchmark::DoNotOptimize(grid.intervalImage());
        benchmark::DoNotOptimize(grid.pathologyImage());
    }
    freeGrid(mask);
}
BENCHMARK(BM_SolutionImages)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
