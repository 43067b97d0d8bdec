#pragma once

#include <cstdint>

// The answer of corvane-dicom-decoder on its standard output, in the machine's own
// byte order (the decoder always runs on the machine that started it):
//   char[4]  magic "CVD1"
//   uint32   status (DecoderStatus)
// and, for DecoderStatus::Ok only:
//   uint32   width, height, samples per pixel
//   uint32   byte lengths of the Photometric Interpretation, Window Center and
//            Window Width texts (each at most decoderMaxTextLength)
//   the three texts, without terminators
//   int32    the first frame's samples, width × height × samples per pixel of them,
//            interleaved
namespace DecoderReply {

constexpr char magic[4] = {'C', 'V', 'D', '1'};
constexpr std::uint32_t headerSize = 8;
constexpr std::uint32_t imageHeaderSize = 32;
constexpr std::uint32_t maxTextLength = 64;
// Keeps one reply at 256 MiB: a first frame of 8192 × 8192 grey samples, far
// beyond any MR image.
constexpr std::uint64_t maxSamples = std::uint64_t(8192) * 8192;

enum class Status : std::uint32_t {
    Ok = 0,
    CannotOpen = 1,
    NotDicom = 2,
    DamagedDicom = 3,
    NoImage = 4,
    UnsupportedTransferSyntax = 5,
    UnsupportedPixelFormat = 6,
    ShortImageData = 7,
    DecodingFailed = 8,
    TooLarge = 9,
};

} // namespace DecoderReply
