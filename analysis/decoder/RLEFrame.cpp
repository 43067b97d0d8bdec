/*
 * Checks the fragment's header against the expected number of segments, then expands each segment
 * into a byte plane and ORs that plane into its place in the sample words. One plane buffer serves
 * all segments: a segment counts only if it fills the plane completely, so no byte of the one
 * before can remain. When a later segment fails, words is left holding partly built samples, to be
 * used only after true.
 */
#include "RLEFrame.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint32_t littleEndianU32(const unsigned char* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
}

// One PackBits segment of an RLE frame into exactly `out.size()` bytes.
bool unpackSegment(const unsigned char* data, std::size_t begin, std::size_t end, std::vector<unsigned char>& out)
{
    std::size_t written = 0;
    std::size_t at = begin;
    while (written < out.size() && at < end) {
        const int control = static_cast<signed char>(data[at++]);
        // Control 0 to 127 announces 1 to 128 literal bytes: 2 means that three follow.
        if (control >= 0) {
            const std::size_t literal = std::size_t(control) + 1;
            if (literal > end - at)
                return false;
            const std::size_t kept = std::min(literal, out.size() - written);
            std::memcpy(out.data() + written, data + at, kept);
            written += kept;
            at += literal;
        } else if (control != -128) {
            if (at >= end)
                return false;
            // Control -1 repeats the next byte twice, -127 repeats it 128 times; -128 writes
            // nothing.
            const std::size_t run = std::min(std::size_t(1 - control), out.size() - written);
            std::memset(out.data() + written, data[at++], run);
            written += run;
        }
    }
    return written == out.size();
}

} // namespace

bool RLEFrame::unpack(const unsigned char* fragment, std::size_t length, std::uint64_t pixels,
                      unsigned samplesPerPixel, unsigned bytesPerSample, std::vector<std::uint32_t>& words)
{
    // A word holds at most four bytes of a sample (and a shift of 32 bits or more
    // is undefined).
    if (fragment == nullptr || length < 64 || samplesPerPixel == 0 || bytesPerSample == 0 || bytesPerSample > 4)
        return false;
    const unsigned segments = samplesPerPixel * bytesPerSample;
    // After the count, the 64-byte header has room for 15 four-byte offsets.
    if (segments > 15 || littleEndianU32(fragment) != segments)
        return false;

    words.assign(pixels * samplesPerPixel, 0);
    std::vector<unsigned char> plane(pixels);
    for (unsigned segment = 0; segment < segments; ++segment) {
        const std::size_t begin = littleEndianU32(fragment + 4 + 4 * segment);
        const std::size_t end = segment + 1 < segments ? littleEndianU32(fragment + 8 + 4 * segment) : length;
        if (begin < 64 || begin > end || end > length || !unpackSegment(fragment, begin, end, plane))
            return false;
        const unsigned sample = segment / bytesPerSample;
        // With 3 samples of 2 bytes, segment 2 is the high byte of sample 1 (shift 8) and segment
        // 3 its low byte (shift 0).
        const unsigned shift = 8 * (bytesPerSample - 1 - segment % bytesPerSample);
        for (std::uint64_t p = 0; p < pixels; ++p)
            words[p * samplesPerPixel + sample] |= std::uint32_t(plane[p]) << shift;
    }
    return true;
}
