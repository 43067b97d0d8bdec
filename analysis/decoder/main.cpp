// corvane-dicom-decoder <file>: reads one DICOM file with GDCM and writes the first
// frame's samples and three tag texts to standard output (layout in DecoderReply.h).
//
// It runs as a process of its own because Debian's GDCM keeps its assertions on:
// some damaged files abort inside the library, and that must not take the main
// window (and the user's unsaved work) with it.

#include "DecoderReply.h"
#include "DeclaredLengths.h"
#include "RLEFrame.h"

#include <gdcmImage.h>
#include <gdcmImageReader.h>
#include <gdcmJPEG2000Codec.h>
#include <gdcmJPEGCodec.h>
#include <gdcmJPEGLSCodec.h>
#include <gdcmRAWCodec.h>
#include <gdcmRLECodec.h>
#include <gdcmReader.h>
#include <gdcmSequenceOfFragments.h>
#include <gdcmTrace.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <set>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_DECODER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_DECODER_ASAN 1
#endif
#endif

#ifdef CORVANE_DECODER_ASAN
// AddressSanitizer reserves terabytes of address space at start-up, so an address
// space limit would stop every run; its own allocator limits take that role. Past
// the soft limit allocations fail (std::bad_alloc) as under the address space limit.
// A crash inside GDCM (its JPEG 2000 header parser reads past damaged streams) ends
// the process by its signal as in the release build; only the sanitizer's own
// findings end it with an error code.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=2048:soft_rss_limit_mb=2048"
           ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
}

// GDCM and the codec libraries under it leak on some of their error paths (JPEG-LS
// headers, JPEG 2000 tile parts of damaged files).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libgdcm\nleak:libopenjp2\nleak:libcharls\n";
}

// AddressSanitizer's operator new ends the process when an allocation fails, but a
// damaged length makes GDCM ask for gigabytes, and that must end in std::bad_alloc
// ("the image is too large") as in the release build. malloc keeps every check
// except new/delete pairing.
void* operator new(std::size_t size)
{
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
#endif

using DecoderReply::Status;

namespace {

void limitResources()
{
#ifndef CORVANE_DECODER_ASAN
    // Enough for the whole pixel data of a large multi-frame series file, far below
    // what would push a desktop machine into swapping.
    constexpr rlim_t addressSpaceLimit = rlim_t(2) << 30;
    const rlimit memory{addressSpaceLimit, addressSpaceLimit};
    setrlimit(RLIMIT_AS, &memory);
#endif
    // A file that aborts GDCM must not leave a core dump behind.
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
}

void appendU32(std::string& out, std::uint32_t value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string statusReply(Status status)
{
    std::string out(DecoderReply::magic, sizeof DecoderReply::magic);
    appendU32(out, static_cast<std::uint32_t>(status));
    return out;
}

bool hasDicomPreamble(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    char head[132] = {};
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::memcmp(head + 128, "DICM", 4) == 0;
}

// ImageReader says only that it failed; a plain reading of the data set tells the
// user whether the file is no DICOM at all, a damaged one, or one without an image.
Status classifyUnreadable(const char* path)
{
    gdcm::Reader reader;
    reader.SetFileName(path);
    if (!reader.Read())
        return hasDicomPreamble(path) ? Status::DamagedDicom : Status::NotDicom;
    const gdcm::DataSet& dataSet = reader.GetFile().GetDataSet();
    if (dataSet.FindDataElement(gdcm::Tag(0x7fe0, 0x0008)) || dataSet.FindDataElement(gdcm::Tag(0x7fe0, 0x0009)))
        return Status::UnsupportedPixelFormat;
    if (!dataSet.FindDataElement(gdcm::Tag(0x7fe0, 0x0010)))
        return Status::NoImage;
    return Status::DamagedDicom;
}

// GDCM accepts a file cut short inside its pixel data and fills the missing part
// with zeros; the first frame must really be in the file. (Positions are those of
// the file itself unless the data set is deflated, which the caller excludes.)
bool firstFrameInFile(const char* path, std::uint64_t frameBytes)
{
    const gdcm::Tag pixelDataTag(0x7fe0, 0x0010);
    gdcm::Reader reader;
    reader.SetFileName(path);
    if (!reader.ReadUpToTag(pixelDataTag, {pixelDataTag}))
        return false;
    const std::size_t valueStart = reader.GetStreamCurrentPosition();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff fileSize = in.tellg();
    return valueStart != std::size_t(-1) && fileSize >= 0 && valueStart <= std::uint64_t(fileSize)
        && std::uint64_t(fileSize) - valueStart >= frameBytes;
}

std::vector<std::uint32_t> hostOrderWords(const char* buffer, std::uint64_t count, unsigned bytesPerSample)
{
    std::vector<std::uint32_t> words(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const char* at = buffer + i * bytesPerSample;
        if (bytesPerSample == 1) {
            words[i] = static_cast<unsigned char>(*at);
        } else if (bytesPerSample == 2) {
            std::uint16_t word;
            std::memcpy(&word, at, sizeof word);
            words[i] = word;
        } else {
            std::memcpy(&words[i], at, sizeof words[i]);
        }
    }
    return words;
}

// GDCM 3.0 mixes up the byte segments of RLE colour images with more than 8 bits
// per sample, so those frames are unpacked here from the frame's first fragment.
bool decodeRleColourFrame(const gdcm::DataElement& pixelData, std::uint64_t pixels, unsigned samplesPerPixel,
                          unsigned bytesPerSample, std::vector<std::uint32_t>& words)
{
    const gdcm::SequenceOfFragments* fragments = pixelData.GetSequenceOfFragments();
    if (fragments == nullptr || fragments->GetNumberOfFragments() == 0)
        return false;
    const gdcm::ByteValue* value = fragments->GetFragment(0).GetByteValue();
    if (value == nullptr || value->GetPointer() == nullptr)
        return false;
    return RLEFrame::unpack(reinterpret_cast<const unsigned char*>(value->GetPointer()), value->GetLength(), pixels,
                            samplesPerPixel, bytesPerSample, words);
}

// A damaged length GDCM would spend seconds on before failing (see
// DeclaredLengths). The file is mapped, not read: only the element headers up to the
// Pixel Data are touched.
bool declaresLengthPastEnd(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool pastEnd = false;
    struct stat info {};
    if (fstat(fd, &info) == 0 && info.st_size > 0) {
        const std::size_t size = std::size_t(info.st_size);
        void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            pastEnd = DeclaredLengths::check(static_cast<const unsigned char*>(map), size)
                == DeclaredLengths::Verdict::PastEnd;
            munmap(map, size);
        }
    }
    close(fd);
    return pastEnd;
}

bool canDecode(const gdcm::TransferSyntax& syntax)
{
    return gdcm::RAWCodec().CanDecode(syntax) || gdcm::RLECodec().CanDecode(syntax)
        || gdcm::JPEGCodec().CanDecode(syntax) || gdcm::JPEGLSCodec().CanDecode(syntax)
        || gdcm::JPEG2000Codec().CanDecode(syntax);
}

// The first value of a text element with its padding (blanks, NUL) trimmed: a
// multi-valued Window Center "40\400" reads "40", a Photometric Interpretation
// "RGB " reads "RGB". A missing or empty element gives "".
std::string firstValueText(const gdcm::DataSet& dataSet, const gdcm::Tag& tag)
{
    if (!dataSet.FindDataElement(tag))
        return {};
    const gdcm::ByteValue* value = dataSet.GetDataElement(tag).GetByteValue();
    if (value == nullptr || value->GetPointer() == nullptr)
        return {};
    std::string text(value->GetPointer(), value->GetLength());
    text = text.substr(0, text.find('\\'));
    const std::size_t last = text.find_last_not_of(std::string(" \0", 2));
    text.erase(last == std::string::npos ? 0 : last + 1);
    if (text.size() > DecoderReply::maxTextLength)
        text.resize(DecoderReply::maxTextLength);
    return text;
}

// A stored sample as a signed value: sign-extended from Bits Stored when Pixel
// Representation is 1, the unused high bits cleared otherwise. GDCM has already
// moved the stored bits down to bit 0.
std::int32_t storedValue(std::uint32_t raw, unsigned bitsStored, bool isSigned)
{
    if (bitsStored == 0 || bitsStored >= 32)
        return static_cast<std::int32_t>(raw);
    const std::uint32_t mask = (std::uint32_t(1) << bitsStored) - 1;
    std::uint32_t value = raw & mask;
    if (isSigned && (value & (std::uint32_t(1) << (bitsStored - 1))))
        value |= ~mask;
    return static_cast<std::int32_t>(value);
}

std::string decode(const char* path)
{
    if (!std::ifstream(path, std::ios::binary).is_open())
        return statusReply(Status::CannotOpen);
    if (declaresLengthPastEnd(path))
        return statusReply(Status::DamagedDicom);

    gdcm::ImageReader reader;
    reader.SetFileName(path);
    if (!reader.Read())
        return statusReply(classifyUnreadable(path));

    gdcm::Image& image = reader.GetImage();
    if (image.GetNumberOfDimensions() < 2)
        return statusReply(Status::DamagedDicom);
    // Only the first frame is wanted: GDCM then decodes (and allocates) that alone,
    // not a whole multi-frame series.
    image.SetNumberOfDimensions(2);
    const std::uint64_t width = image.GetDimension(0);
    const std::uint64_t height = image.GetDimension(1);
    const gdcm::PixelFormat& format = image.GetPixelFormat();
    const unsigned samplesPerPixel = format.GetSamplesPerPixel();
    const unsigned bitsAllocated = format.GetBitsAllocated();
    if (samplesPerPixel == 0 || (bitsAllocated != 8 && bitsAllocated != 16 && bitsAllocated != 32))
        return statusReply(Status::UnsupportedPixelFormat);
    if (!canDecode(image.GetTransferSyntax()))
        return statusReply(Status::UnsupportedTransferSyntax);

    const std::uint64_t frameSamples = width * height * samplesPerPixel;
    if (width > 65535 || height > 65535 || frameSamples > DecoderReply::maxSamples)
        return statusReply(Status::TooLarge);
    const unsigned bytesPerSample = bitsAllocated / 8;
    const std::uint64_t frameBytes = frameSamples * bytesPerSample;

    // Uncompressed pixel data can be checked against the size before decoding.
    const gdcm::TransferSyntax& syntax = reader.GetFile().GetHeader().GetDataSetTransferSyntax();
    if (!image.GetTransferSyntax().IsEncapsulated()) {
        const gdcm::ByteValue* bytes = image.GetDataElement().GetByteValue();
        if (bytes == nullptr || bytes->GetLength() < frameBytes)
            return statusReply(Status::ShortImageData);
        if (!syntax.IsEncoded() && !firstFrameInFile(path, frameBytes))
            return statusReply(Status::ShortImageData);
    }
    std::vector<std::uint32_t> words;
    if (image.GetTransferSyntax() == gdcm::TransferSyntax::RLELossless && samplesPerPixel > 1 && bytesPerSample > 1) {
        if (!decodeRleColourFrame(image.GetDataElement(), width * height, samplesPerPixel, bytesPerSample, words))
            return statusReply(Status::DecodingFailed);
    } else {
        const std::uint64_t bufferLength = image.GetBufferLength();
        if (bufferLength < frameBytes)
            return statusReply(Status::ShortImageData);
        std::vector<char> buffer(bufferLength);
        if (!image.GetBuffer(buffer.data()))
            return statusReply(image.GetTransferSyntax().IsEncapsulated() ? Status::DecodingFailed
                                                                          : Status::ShortImageData);
        words = hostOrderWords(buffer.data(), frameSamples, bytesPerSample);
        // Planar configuration 1 keeps each colour in a plane of its own; the reader
        // expects the samples of a pixel side by side. GDCM reports 0 for data it
        // has already interleaved (RLE colour), so this follows the decoded image.
        if (samplesPerPixel > 1 && image.GetPlanarConfiguration() == 1) {
            std::vector<std::uint32_t> interleaved(frameSamples);
            const std::uint64_t pixels = width * height;
            for (std::uint64_t p = 0; p < pixels; ++p)
                for (unsigned s = 0; s < samplesPerPixel; ++s)
                    interleaved[p * samplesPerPixel + s] = words[s * pixels + p];
            words.swap(interleaved);
        }
    }

    const unsigned bitsStored = format.GetBitsStored();
    const bool isSigned = format.GetPixelRepresentation() == 1;
    std::vector<std::int32_t> samples(frameSamples);
    for (std::uint64_t i = 0; i < frameSamples; ++i)
        samples[i] = storedValue(words[i], bitsStored, isSigned);

    const gdcm::DataSet& dataSet = reader.GetFile().GetDataSet();
    const std::string texts[3] = {
        firstValueText(dataSet, gdcm::Tag(0x0028, 0x0004)),
        firstValueText(dataSet, gdcm::Tag(0x0028, 0x1050)),
        firstValueText(dataSet, gdcm::Tag(0x0028, 0x1051)),
    };

    std::string out = statusReply(Status::Ok);
    appendU32(out, static_cast<std::uint32_t>(width));
    appendU32(out, static_cast<std::uint32_t>(height));
    appendU32(out, samplesPerPixel);
    for (const std::string& text : texts)
        appendU32(out, static_cast<std::uint32_t>(text.size()));
    for (const std::string& text : texts)
        out += text;
    out.append(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof(std::int32_t));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    limitResources();
    if (argc != 2) {
        std::fprintf(stderr, "usage: corvane-dicom-decoder <file>\n");
        return 2;
    }
    gdcm::Trace::DebugOff();
    gdcm::Trace::WarningOff();
    gdcm::Trace::ErrorOff();

    std::string reply;
    try {
        reply = decode(argv[1]);
    } catch (const std::bad_alloc&) {
        reply = statusReply(Status::TooLarge);
    } catch (...) {
        reply = statusReply(Status::DamagedDicom);
    }
    const bool written = std::fwrite(reply.data(), 1, reply.size(), stdout) == reply.size();
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
