// The default settings ("config.cfg" in the working directory) and the project
// files. Both hold the processing-parameter block; a file that cannot be read
// changes nothing and says why in the status bar, until a file is read or saved.

#include "MainWindow.h"

#include "DialogProvider.h"
#include "JsonFile.h"
#include "ParameterBlock.h"
#include "SafeFileWriter.h"
#include "ui_MainWindow.h"

#include <QJsonObject>

namespace {

const QString settingsFile = QStringLiteral("config.cfg");
const QString projectFilter = QStringLiteral("Corvane project files (*.corvane)");

} // namespace

void MainWindow::on_loadSettingsButton_clicked()
{
    readDefaultSettings(false);
}

// Every run starts here too; without a saved file it keeps the form's values,
// which is worth a word only when the user asked for the file.
void MainWindow::readDefaultSettings(bool atStartUp)
{
    if (!JsonFile::exists(settingsFile)) {
        if (!atStartUp)
            reportFileError(QStringLiteral("Cannot read %1: no such file").arg(settingsFile));
        return;
    }
    QJsonObject root;
    QString error;
    if (!JsonFile::read(settingsFile, root, error)) {
        reportFileError(error);
        return;
    }
    m_statusReport.succeeded(StatusReport::Kind::File);
    ui->OverlayScaleT2->setValue(ParameterBlock::decimal(root, QStringLiteral("T2Scale")));
    ui->OverlayScaleDWI->setValue(ParameterBlock::decimal(root, QStringLiteral("DWIScale")));
    ui->OverlayScaleADC->setValue(ParameterBlock::decimal(root, QStringLiteral("ADCScale")));
    readParameterBlock(root);
}

void MainWindow::on_SaveSettingsButton_clicked()
{
    QJsonObject root;
    root.insert(QStringLiteral("T2Scale"), ui->OverlayScaleT2->value());
    root.insert(QStringLiteral("DWIScale"), ui->OverlayScaleDWI->value());
    root.insert(QStringLiteral("ADCScale"), ui->OverlayScaleADC->value());
    writeParameterBlock(root);
    QString error;
    if (JsonFile::write(settingsFile, root, error))
        m_statusReport.succeeded(StatusReport::Kind::File);
    else
        reportFileError(error);
}

void MainWindow::on_SaveProjectButton_clicked()
{
    static const char* const imageKeys[] = {"T2", "DWI", "ADC"};
    QJsonObject root;
    for (int i = T2; i <= ADC; ++i) {
        QJsonObject image;
        image.insert(QStringLiteral("Path"), *m_images[i].path);
        image.insert(QStringLiteral("Type"), *m_images[i].type);
        image.insert(QStringLiteral("Scale"), m_images[i].scale->value());
        root.insert(QLatin1String(imageKeys[i]), image);
    }
    QJsonObject aoi;
    aoi.insert(QStringLiteral("HCells"), ui->HCells->value());
    aoi.insert(QStringLiteral("VCells"), ui->VCells->value());
    aoi.insert(QStringLiteral("HPos"), ui->horizontalSlider->value());
    aoi.insert(QStringLiteral("VPos"), ui->verticalSlider->value());
    root.insert(QStringLiteral("AOI"), aoi);
    writeParameterBlock(root);

    const QString name = DialogProvider::instance()->getSaveFileName(this, QStringLiteral("Save project file"),
                                                                     QStringLiteral("."), projectFilter);
    if (name.isEmpty())
        return;
    // "Load project" lists only names that end in ".corvane".
    const QString file = SafeFileWriter::withDefaultSuffix(name, QStringLiteral("corvane"));
    QString error;
    if (JsonFile::write(file, root, error))
        m_statusReport.succeeded(StatusReport::Kind::File);
    else
        reportFileError(error);
}

// The images are read again from their own files; each loader applies the
// geometry the widgets hold before this file's values are set.
void MainWindow::on_LoadProjectButton_clicked()
{
    const QString name = DialogProvider::instance()->getOpenFileName(
        this, QStringLiteral("Open Corvane project file"), QStringLiteral("."), projectFilter);
    if (name.isEmpty())
        return;
    QJsonObject root;
    QString error;
    if (!JsonFile::read(name, root, error)) {
        reportFileError(error);
        return;
    }
    m_statusReport.succeeded(StatusReport::Kind::File);

    const QJsonObject t2 = ParameterBlock::object(root, QStringLiteral("T2"));
    const QJsonObject dwi = ParameterBlock::object(root, QStringLiteral("DWI"));
    const QJsonObject adc = ParameterBlock::object(root, QStringLiteral("ADC"));
    const QString path = QStringLiteral("Path");
    const QString type = QStringLiteral("Type");
    // One message names every image of the case that failed.
    m_statusReport.beginBatch(StatusReport::Kind::Image);
    loadT2Image(ParameterBlock::text(t2, path), ParameterBlock::text(t2, type));
    loadDWIImage(ParameterBlock::text(dwi, path), ParameterBlock::text(dwi, type));
    loadADCImage(ParameterBlock::text(adc, path), ParameterBlock::text(adc, type));
    m_statusReport.endBatch();

    const QString scale = QStringLiteral("Scale");
    ui->OverlayScaleT2->setValue(ParameterBlock::decimal(t2, scale));
    ui->OverlayScaleDWI->setValue(ParameterBlock::decimal(dwi, scale));
    ui->OverlayScaleADC->setValue(ParameterBlock::decimal(adc, scale));

    const QJsonObject aoi = ParameterBlock::object(root, QStringLiteral("AOI"));
    ui->HCells->setValue(ParameterBlock::integer(aoi, QStringLiteral("HCells")));
    ui->VCells->setValue(ParameterBlock::integer(aoi, QStringLiteral("VCells")));
    ui->horizontalSlider->setValue(ParameterBlock::integer(aoi, QStringLiteral("HPos")));
    ui->verticalSlider->setValue(ParameterBlock::integer(aoi, QStringLiteral("VPos")));

    readParameterBlock(root);
}

// Both readers end alike: the block, one geometry pass over what the widgets now
// hold, then the result program.
void MainWindow::readParameterBlock(const QJsonObject& root)
{
    ParameterBlock block(*ui);
    block.read(root);
    refreshGeometry();
    block.rebuildProgram(root);
}

void MainWindow::writeParameterBlock(QJsonObject& root) const
{
    ParameterBlock(*ui).write(root);
}

void MainWindow::reportFileError(const QString& message)
{
    m_statusReport.failed(StatusReport::Kind::File, message);
}
