#pragma once

namespace Ui {
class MainWindow;
}

// The items the main window puts into the form's combo boxes. Their indexes are
// the codes the analysis and both settings files use, so they are added in one
// place; the window, the settings tests and the fuzzers all fill a form this way.
class ComboBoxItems
{
public:
    // Filter types, the result base, the mask inputs and bases, the symmetry inputs.
    static void addFirstBatch(Ui::MainWindow& ui);
    // Filter shapes and approaches (each shape box left at "Rectangle" with its
    // circle group hidden) and the result program's choices.
    static void addShapesAndProgramChoices(Ui::MainWindow& ui);
    // Both batches in order, for a form without views.
    static void addAll(Ui::MainWindow& ui);
};
