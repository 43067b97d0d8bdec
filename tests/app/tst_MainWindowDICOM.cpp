#include "MainWindowFixture.h"

#include "DICOMUtil.h"
#include "TransparentPixmapItem.h"

using Probe = MainWindowProbe;

// Loading a real DICOM file (Debian's python3-pydicom MR_small, 64 × 64) through
// the window's buttons.
class tst_MainWindowDICOM : public QObject
{
    Q_OBJECT

private slots:
    void loadedFileReachesOverlayAndHolder();
    void cleanupTestCase() { keepGLDriversLoaded(); }
};

void tst_MainWindowDICOM::loadedFileReachesOverlayAndHolder()
{
    const QString file = QStringLiteral(CORVANE_PYDICOM_FILES "/MR_small.dcm");
    QVERIFY2(QFileInfo::exists(file), qPrintable(file));
    DICOMUtil reader;
    const QImage expected = reader.readImage(file);

    MainWindowFixture f;
    f.setValue("OverlayScaleADC", 2.0);
    f.load("OverlayImgLoadADC_DICOM", file);
    QVERIFY2(f.status().isEmpty(), qPrintable(f.status()));
    QCOMPARE(f.probe().type(Probe::ADC), QStringLiteral("DICOM"));
    QCOMPARE(f.probe().path(Probe::ADC), file);
    const QImage held = f.probe().holder(Probe::ADC).image();
    QCOMPARE(held.size(), QSize(128, 128));
    QCOMPARE(held.format(), QImage::Format_Grayscale8);
    // 128 × 128 at scale 2, box of 100 × 50 around the centre.
    QCOMPARE(f.probe().holder(Probe::ADC).aoiX(), 14.0);
    QCOMPARE(f.probe().holder(Probe::ADC).aoiY(), 39.0);

    // Scale 1 gives back the image the reader returned, pixel for pixel.
    f.setValue("OverlayScaleADC", 1.0);
    QCOMPARE(f.probe().holder(Probe::ADC).image(), expected);
}

QTEST_MAIN(tst_MainWindowDICOM)
#include "tst_MainWindowDICOM.moc"
