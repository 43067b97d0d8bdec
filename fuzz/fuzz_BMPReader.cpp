// libFuzzer target, in process: every input is the start of a file of the "BMP"
// type. BMPReader::parse reads its headers and, for an RLE bitmap, walks its code
// stream; it must never look past the input, and what it gives must be one of
// its answers: no bitmap, or a size with whole, short or unchecked pixel data.
// Anything else is a finding, as is every sanitizer report.

#include "BMPReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    BMPReader::Header header;
    if (!BMPReader::parse(data, qint64(size), header))
        return 0;
    if (header.height < 0)
        std::abort();
    if (header.data != BMPReader::Data::NotChecked && (header.width <= 0 || header.height == 0))
        std::abort();
    return 0;
}
