#pragma once

#include "DICOMFrame.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

// Reads the first frame of a DICOM file into an 8-bit grey image: colour ("RGB")
// samples keep their low byte, every other image goes through the linear VOI window
// (Window Center / Window Width from the file, or one spanning the data).
//
// The file itself is decoded by corvane-dicom-decoder in a process of its own, so a
// damaged file that makes GDCM abort ends in an error here, not in a crash. Every
// failure is a std::runtime_error whose text names the file and says what is wrong.
class DICOMUtil : public QObject
{
    Q_OBJECT

public:
    explicit DICOMUtil(QObject* parent = nullptr);
    ~DICOMUtil() override;

    QImage readImage(QString fileName);

    // The steps of readImage, open to tests: decoding by the decoder process, the
    // decoder's reply, and the windowed image before its grey conversion (RGB32).
    static DICOMFrame decodeFirstFrame(const QString& fileName);
    static DICOMFrame frameFromReply(const QByteArray& reply, const QString& fileName);
    static QImage windowedImage(const DICOMFrame& frame, const QString& fileName);

    // Where the decoder is looked for: next to the running program first (an
    // installed or deployed Corvane), then where this build tree made it.
    static QString decoderPath();
};
