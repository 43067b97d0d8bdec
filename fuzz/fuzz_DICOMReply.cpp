// libFuzzer target, in process: every input is a reply of the DICOM decoder as the
// reader receives it. DICOMUtil::frameFromReply gives a frame or a
// std::runtime_error; a frame goes on through DICOMUtil::windowedImage, which gives
// an RGB32 image of the frame's size (a null one for an empty frame) or a
// std::runtime_error. Anything else is a finding, as is every sanitizer report.

#include "DICOMUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray reply = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString name = QStringLiteral("fuzz.dcm");
    DICOMFrame frame;
    try {
        frame = DICOMUtil::frameFromReply(reply, name);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (frame.samples.size() != std::size_t(frame.width) * frame.height * frame.samplesPerPixel)
        std::abort();
    try {
        const QImage image = DICOMUtil::windowedImage(frame, name);
        if (frame.width == 0 || frame.height == 0) {
            if (!image.isNull())
                std::abort();
        } else if (image.width() != int(frame.width) || image.height() != int(frame.height)
                   || image.format() != QImage::Format_RGB32) {
            std::abort();
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
