// libFuzzer target, in process: the decoder's own RLE unpacking without GDCM in
// front of it. An input is samples per pixel and bytes per sample (one byte each),
// width and height (16 bits each, little endian) and the first fragment of a frame
// (seeds_RLEFrame writes such inputs from real files). RLEFrame::unpack either
// fails or gives exactly one word per sample, none with bits beyond its bytes.

#include "RLEFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    const unsigned samplesPerPixel = data[0];
    const unsigned bytesPerSample = data[1];
    const unsigned width = data[2] | unsigned(data[3]) << 8;
    const unsigned height = data[4] | unsigned(data[5]) << 8;
    const std::uint64_t pixels = std::uint64_t(width) * height;
    // Large frames only make each run slower, not the unpacking different.
    if (pixels > 4096)
        return 0;
    std::vector<std::uint32_t> words;
    if (!RLEFrame::unpack(data + 6, size - 6, pixels, samplesPerPixel, bytesPerSample, words))
        return 0;
    if (words.size() != pixels * samplesPerPixel)
        std::abort();
    if (bytesPerSample < 4)
        for (const std::uint32_t word : words)
            if (word >> (8 * bytesPerSample) != 0)
                std::abort();
    return 0;
}
