#pragma once

#include <QtGlobal>

#include <string>
#include <vector>

// The first frame of a DICOM image as the decoder hands it over: the stored sample
// values (signed as Pixel Representation says, no rescale, no LUT), interleaved,
// and the three tag texts the windowing needs, padding trimmed, first value only,
// empty when the element is missing.
struct DICOMFrame
{
    quint32 width = 0;
    quint32 height = 0;
    quint32 samplesPerPixel = 0;
    std::string photometricInterpretation;
    std::string windowCenter;
    std::string windowWidth;
    std::vector<qint32> samples;
};
