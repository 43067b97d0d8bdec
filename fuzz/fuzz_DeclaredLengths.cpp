// libFuzzer target, in process: every input is a file for the decoder's length check,
// which walks the file's bytes before GDCM sees them. The findings are sanitizer
// reports: a read outside the input, an overflow in the length arithmetic, a
// recursion without end.

#include "DeclaredLengths.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DeclaredLengths::check(data, size);
    return 0;
}
