// libFuzzer target: every input is written to a file and read with
// DICOMUtil::readImage. It may give an image or a std::runtime_error; anything else
// is a finding: a crash or sanitizer report in the reader itself, or a decoder that
// failed with an exit code of its own (its sanitizers found a memory error) rather
// than aborting inside GDCM.

#include "DICOMUtil.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

QString inputPath;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // QProcess and the decoder's lookup beside the program want an application
    // object; libFuzzer's own options are kept away from it.
    static int appArgc = 1;
    static char* appArgv[] = {(*argv)[0], nullptr};
    static QCoreApplication app(appArgc, appArgv);
    static QTemporaryDir dir;
    if (!dir.isValid() || *argc < 1)
        std::abort();
    inputPath = dir.filePath(QStringLiteral("input.dcm"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(inputPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        const QImage image = DICOMUtil().readImage(inputPath);
        if (!image.isNull() && image.format() != QImage::Format_Grayscale8)
            std::abort();
    } catch (const std::runtime_error& error) {
        if (std::strstr(error.what(), "decoder failed") != nullptr) {
            std::fprintf(stderr, "%s\n", error.what());
            std::abort();
        }
    }
    return 0;
}
