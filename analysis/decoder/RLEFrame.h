#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One frame of DICOM RLE Lossless (PS3.5 annex G) unpacked by the scheme itself:
// the frame's first fragment holds a 64-byte header (the number of segments, then
// the offset of each) and one PackBits segment per byte of each sample, most
// significant byte first.
//
// The decoder uses it where GDCM 3.0 gets RLE wrong: colour images with more than
// 8 bits per sample, whose byte segments GDCM mixes up (red 65535 comes back as
// green 65280, blue 255).
class RLEFrame
{
public:
    // Unpacks `pixels` pixels of `samplesPerPixel` samples of `bytesPerSample` bytes
    // (1 to 4) each from the fragment into `words`, interleaved (the samples of a
    // pixel side by side). False when the fragment does not hold them.
    static bool unpack(const unsigned char* fragment, std::size_t length, std::uint64_t pixels,
                       unsigned samplesPerPixel, unsigned bytesPerSample, std::vector<std::uint32_t>& words);
};
