#pragma once

#include <cstddef>

// Finds a value length, declared in a DICOM file before its Pixel Data, that runs
// past the end of the file.
//
// GDCM allocates and clears a value before it reads it, so such a length (a damaged
// byte read as a length gives anything up to 4 GiB) costs seconds of clearing
// memory before the read fails; a second reading to say why it failed costs as much
// again. The decoder answers such a file at once instead.
//
// The walk follows the elements the way GDCM 3.0 reads them, with the second
// readings GDCM tries when the first one fails, and gives up, leaving the file to
// GDCM, wherever GDCM has a way of its own that the walk does not follow: no
// preamble, a deflated data set, an undefined UN length, items running past their
// sequence, the byte patterns of known broken writers. So a file is only called
// damaged where every reading GDCM tries fails as well.
class DeclaredLengths
{
public:
    enum class Verdict {
        Fit,      // every length up to the Pixel Data fits the file
        PastEnd,  // an element's value would end beyond the end of the file
        Unknown,  // a layout the walk does not follow; GDCM decides
    };

    static Verdict check(const unsigned char* data, std::size_t size);
};
