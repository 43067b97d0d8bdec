#include "DICOMUtil.h"

#include "SafeConversion.h"
#include "decoder/DecoderReply.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstring>
#include <limits>
#include <stdexcept>

#ifndef CORVANE_DICOM_DECODER
#error "CORVANE_DICOM_DECODER must name the decoder that this build tree makes"
#endif

namespace {

using DecoderReply::Status;

// Even a large multi-frame file decodes in well under a second; a decoder still
// running after this is caught in a damaged file.
constexpr int decoderTimeLimitMs = 10000;
constexpr qsizetype maxReplyBytes =
    qsizetype(DecoderReply::imageHeaderSize + 3 * DecoderReply::maxTextLength + 4 * DecoderReply::maxSamples);

std::runtime_error readError(const QString& fileName, const QString& reason)
{
    return std::runtime_error(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(fileName), reason).toStdString());
}

QString statusText(Status status)
{
    switch (status) {
    case Status::Ok:
        break;
    case Status::CannotOpen:
        return QStringLiteral("the file does not exist or cannot be opened");
    case Status::NotDicom:
        return QStringLiteral("not a DICOM file");
    case Status::DamagedDicom:
        return QStringLiteral("the DICOM file is damaged or incomplete");
    case Status::NoImage:
        return QStringLiteral("no image data");
    case Status::UnsupportedTransferSyntax:
        return QStringLiteral("unsupported transfer syntax (image compression)");
    case Status::UnsupportedPixelFormat:
        return QStringLiteral("unsupported pixel format");
    case Status::ShortImageData:
        return QStringLiteral("image data shorter than its size says");
    case Status::DecodingFailed:
        return QStringLiteral("the compressed image data cannot be decoded (damaged file)");
    case Status::TooLarge:
        return QStringLiteral("the image is too large");
    }
    return QStringLiteral("the DICOM decoder gave an unknown answer");
}

class ReplyReader
{
public:
    explicit ReplyReader(const QByteArray& reply) : m_reply(reply) {}

    bool readU32(quint32& value)
    {
        if (m_reply.size() - m_at < qsizetype(sizeof value))
            return false;
        std::memcpy(&value, m_reply.constData() + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }

    bool readText(quint32 length, std::string& text)
    {
        if (length > DecoderReply::maxTextLength || m_reply.size() - m_at < qsizetype(length))
            return false;
        text.assign(m_reply.constData() + m_at, length);
        m_at += length;
        return true;
    }

    qsizetype remaining() const { return m_reply.size() - m_at; }
    const char* position() const { return m_reply.constData() + m_at; }

private:
    const QByteArray& m_reply;
    qsizetype m_at = 0;
};

} // namespace

DICOMUtil::DICOMUtil(QObject* parent) : QObject(parent) {}

DICOMUtil::~DICOMUtil() = default;

// Next to the program, so that a deployed Corvane (program and decoder in one
// folder) finds it wherever it is installed; otherwise the decoder this build tree
// made, which is where the tests and a program started from the build tree find it.
QString DICOMUtil::decoderPath()
{
    if (QCoreApplication::instance() != nullptr) {
        const QFileInfo beside(QCoreApplication::applicationDirPath() + QStringLiteral("/corvane-dicom-decoder"));
        if (beside.isFile() && beside.isExecutable())
            return beside.filePath();
    }
    return QStringLiteral(CORVANE_DICOM_DECODER);
}

DICOMFrame DICOMUtil::decodeFirstFrame(const QString& fileName)
{
    // The decoder would wait on a FIFO for a writer until its time limit, and read
    // a device such as /dev/zero without end.
    const QFileInfo file(fileName);
    if (file.exists() && !file.isFile())
        throw readError(fileName, QStringLiteral("not a regular file"));
    const QString decoder = decoderPath();
    QProcess process;
    process.setProgram(decoder);
    process.setArguments({fileName});
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardOutput);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(decoderTimeLimitMs))
        throw readError(fileName, QStringLiteral("the DICOM decoder %1 cannot be started").arg(QDir::toNativeSeparators(decoder)));

    const QDeadlineTimer deadline(decoderTimeLimitMs);
    QByteArray reply;
    const auto stop = [&process](const QString& fileName, const QString& reason) {
        process.kill();
        process.waitForFinished(-1);
        return readError(fileName, reason);
    };
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired())
            throw stop(fileName, QStringLiteral("decoding took too long (damaged file?)"));
        if (!process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            process.waitForFinished(int(qBound(qint64(1), deadline.remainingTime(), qint64(10))));
        reply += process.readAllStandardOutput();
        if (reply.size() > maxReplyBytes)
            throw stop(fileName, QStringLiteral("the image is too large"));
    }
    reply += process.readAllStandardOutput();

    // GDCM's assertions abort the decoder on some damaged files; a decoder that ends
    // with an exit code of its own has failed for another reason (in a sanitizer
    // build: a memory error it found), which the robustness tests look for.
    if (process.exitStatus() != QProcess::NormalExit)
        throw readError(fileName, QStringLiteral("the DICOM file is damaged: its decoding stopped unexpectedly"));
    if (process.exitCode() != 0)
        throw readError(fileName, QStringLiteral("the DICOM decoder failed on it (exit code %1)").arg(process.exitCode()));
    return frameFromReply(reply, fileName);
}

DICOMFrame DICOMUtil::frameFromReply(const QByteArray& reply, const QString& fileName)
{
    const auto malformed = [&fileName]() {
        return readError(fileName, QStringLiteral("the DICOM decoder gave a malformed answer"));
    };
    ReplyReader in(reply);
    if (reply.size() < qsizetype(DecoderReply::headerSize) || std::memcmp(reply.constData(), DecoderReply::magic, 4) != 0)
        throw malformed();
    quint32 magic = 0, status = 0;
    in.readU32(magic);
    in.readU32(status);
    if (status != quint32(Status::Ok)) {
        if (in.remaining() != 0)
            throw malformed();
        throw readError(fileName, statusText(Status(status)));
    }

    DICOMFrame frame;
    quint32 lengths[3] = {};
    if (!in.readU32(frame.width) || !in.readU32(frame.height) || !in.readU32(frame.samplesPerPixel)
        || !in.readU32(lengths[0]) || !in.readU32(lengths[1]) || !in.readU32(lengths[2])
        || !in.readText(lengths[0], frame.photometricInterpretation) || !in.readText(lengths[1], frame.windowCenter)
        || !in.readText(lengths[2], frame.windowWidth))
        throw malformed();

    // Rows and Columns are 16-bit in DICOM and a pixel has at most 4 samples, which
    // also keeps the product below from wrapping.
    if (frame.width > 65535 || frame.height > 65535 || frame.samplesPerPixel > 4)
        throw malformed();
    const quint64 count = quint64(frame.width) * frame.height * frame.samplesPerPixel;
    if (count > DecoderReply::maxSamples || quint64(in.remaining()) != count * sizeof(qint32))
        throw malformed();
    frame.samples.resize(count);
    // A frame without rows or columns has no buffer, and memcpy wants one even for
    // no bytes.
    if (count != 0)
        std::memcpy(frame.samples.data(), in.position(), count * sizeof(qint32));
    return frame;
}

QImage DICOMUtil::windowedImage(const DICOMFrame& frame, const QString& fileName)
{
    if (frame.width == 0 || frame.height == 0)
        return QImage();
    if (frame.width > quint32(std::numeric_limits<int>::max()) || frame.height > quint32(std::numeric_limits<int>::max()))
        throw readError(fileName, QStringLiteral("the image is too large"));
    const int w = int(frame.width);
    const int h = int(frame.height);
    const bool colour = frame.photometricInterpretation == "RGB";
    if (colour && frame.samplesPerPixel != 3)
        throw readError(fileName, QStringLiteral("an RGB image without three samples per pixel"));
    const quint64 pixels = quint64(frame.width) * frame.height;
    if (frame.samples.size() < (colour ? 3 * pixels : pixels))
        throw readError(fileName, QStringLiteral("image data shorter than its size says"));

    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        throw readError(fileName, QStringLiteral("the image is too large"));
    const qint32* samples = frame.samples.data();

    if (colour) {
        for (int y = 0; y < h; ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const qint32* rgb = samples + 3 * (qsizetype(y) * w + x);
                line[x] = qRgb(rgb[0] & 0xff, rgb[1] & 0xff, rgb[2] & 0xff);
            }
        }
        return image;
    }

    // The start values (not the first sample) are part of the behaviour: data lying
    // entirely above 100000 or below -1000000 keeps them as its bounds.
    double min = 100000.0;
    double max = -1000000.0;
    for (quint64 i = 0; i < pixels; ++i) {
        const double v = samples[i];
        if (v < min)
            min = v;
        if (v > max)
            max = v;
    }

    // Without window tags the window spans the data: min maps to 0, max to 255.
    double centre = ((max + 1.0) + min) * 0.5;
    double width = (centre - min) + (centre - min);
    // A text that is no number reads as 0.0; "nan" and "inf" read as such and are
    // kept away from the int conversion below.
    if (!frame.windowCenter.empty())
        centre = QString::fromStdString(frame.windowCenter).toDouble();
    if (!frame.windowWidth.empty())
        width = QString::fromStdString(frame.windowWidth).toDouble();

    // The linear VOI function of DICOM PS3.3 C.11.2.1.2.
    const double a = centre - 0.5;
    const double b = width - 1.0;
    const double half = b * 0.5;
    const double low = a - half;
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const double v = samples[qsizetype(y) * w + x];
            double level;
            if (v <= low)
                level = 0.0;
            else if (v > a + half)
                level = 1.0;
            else
                level = (v - a) / b + 0.5;
            const int grey = safeInt(level * 255.0) & 0xff;
            line[x] = qRgb(grey, grey, grey);
        }
    }
    return image;
}

QImage DICOMUtil::readImage(QString fileName)
{
    QImage image = windowedImage(decodeFirstFrame(fileName), fileName);
    if (!image.isNull())
        image.convertTo(QImage::Format_Grayscale8);
    return image;
}
