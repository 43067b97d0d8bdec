#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace Ui {
class MainWindow;
}

// The processing parameters that the default-settings file and the project file
// both keep: the Fourier windows and filters, the mask intervals, the symmetry
// filters, the result interval and the result program. It works on the form's
// widgets alone, so it runs without the views or the 3D graphs.
//
// Reading sets the widgets through their ordinary setters with signals active, so
// the window's change slots run in the order the widgets are read. The window runs
// its geometry refresh between read() and rebuildProgram().
class ParameterBlock
{
public:
    // The form's widgets are looked up at each use, so the block may be made
    // before setupUi has run.
    explicit ParameterBlock(Ui::MainWindow& ui);

    // Puts the block's members into root from the widgets' current values.
    void write(QJsonObject& root) const;
    // Sets every widget of the block from root, all but the result program.
    void read(const QJsonObject& root);
    // Empties ResultIncludedImages and refills it from root's "Program".
    void rebuildProgram(const QJsonObject& root);

    // The reading rules of both files, also for the members that only one of them
    // holds. None fails: a missing member, or one of another JSON type, gives the
    // rule's zero value (0, false, an empty text, object or array). integer takes a
    // whole number that fits an int and reads a fraction or a bigger number as 0;
    // truncated takes any number toward zero, beyond the int range the nearest int;
    // switchValue reads a number or a string as false.
    static double decimal(const QJsonObject& object, const QString& key);
    static int integer(const QJsonObject& object, const QString& key);
    static int truncated(const QJsonObject& object, const QString& key);
    static bool switchValue(const QJsonObject& object, const QString& key);
    static QString text(const QJsonObject& object, const QString& key);
    static QJsonObject object(const QJsonObject& object, const QString& key);
    static QJsonArray array(const QJsonObject& object, const QString& key);

private:
    // One image's Fourier tab settings: threshold window and filter.
    struct FourierWidgets
    {
        QString treshKey; // FFT_T2_Tresh, ...
        QString filterKey; // FFT_T2_Filter, ...
        QDoubleSpinBox* xMin;
        QDoubleSpinBox* xMax;
        QDoubleSpinBox* yMin;
        QDoubleSpinBox* yMax;
        QComboBox* type;
        QDoubleSpinBox* cut1;
        QDoubleSpinBox* cut2;
    };

    // One image's binary-mask interval and its automatic correction.
    struct MaskWidgets
    {
        QString key; // DWIBMask, ADCBMask
        QSpinBox* min;
        QSpinBox* max;
        QComboBox* input;
        QCheckBox* autocorrect;
        QComboBox* autocorrectBase;
        QDoubleSpinBox* autocorrectFactor;
        bool factorBeforeBase;
    };

    // One image's symmetry input and smoothing filter.
    struct SymmetryWidgets
    {
        QString key; // T2Sym, ...
        QCheckBox* inverse;
        QComboBox* input;
        QComboBox* shape;
        QComboBox* approach;
        QSpinBox* hSize;
        QSpinBox* vSize;
        QSpinBox* circleRad;
    };

    static void readMask(const QJsonObject& root, const MaskWidgets& mask);
    static void readSymmetry(const QJsonObject& root, const SymmetryWidgets& symmetry);

    std::array<FourierWidgets, 3> fourierWidgets() const;
    std::array<MaskWidgets, 2> maskWidgets() const;
    std::array<SymmetryWidgets, 3> symmetryWidgets() const;

    Ui::MainWindow& m_ui;
};
