// seeds_RLEFrame <seed dir> <DICOM files...>: for every RLE file among them, writes
// a fuzz_RLEFrame input with the file's geometry and the first fragment of its
// pixel data, so that fuzzing starts from real segments.

#include <gdcmImageReader.h>
#include <gdcmSequenceOfFragments.h>
#include <gdcmTrace.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: seeds_RLEFrame <seed dir> <DICOM files...>\n");
        return 2;
    }
    gdcm::Trace::WarningOff();
    int written = 0;
    for (int i = 2; i < argc; ++i) {
        gdcm::ImageReader reader;
        reader.SetFileName(argv[i]);
        if (!reader.Read())
            continue;
        const gdcm::Image& image = reader.GetImage();
        if (image.GetTransferSyntax() != gdcm::TransferSyntax::RLELossless)
            continue;
        const gdcm::SequenceOfFragments* fragments = image.GetDataElement().GetSequenceOfFragments();
        if (fragments == nullptr || fragments->GetNumberOfFragments() == 0)
            continue;
        const gdcm::ByteValue* value = fragments->GetFragment(0).GetByteValue();
        if (value == nullptr)
            continue;
        // The layout fuzz_RLEFrame reads: samples per pixel, bytes per sample, width
        // and height (16 bits each, little endian), then the fragment. A smaller
        // frame than the file's still unpacks (each segment's first bytes) and
        // keeps every run short.
        const unsigned width = std::min(image.GetDimension(0), 64u);
        const unsigned height = std::min(image.GetDimension(1), 64u);
        std::string seed;
        seed += char(image.GetPixelFormat().GetSamplesPerPixel());
        seed += char(image.GetPixelFormat().GetBitsAllocated() / 8);
        seed += char(width & 0xff);
        seed += char(width >> 8);
        seed += char(height & 0xff);
        seed += char(height >> 8);
        seed.append(value->GetPointer(), value->GetLength());
        std::string name = argv[i];
        name = name.substr(name.find_last_of('/') + 1);
        std::ofstream(std::string(argv[1]) + "/" + name + ".rle", std::ios::binary) << seed;
        ++written;
    }
    std::printf("%d RLE seeds\n", written);
    return 0;
}
