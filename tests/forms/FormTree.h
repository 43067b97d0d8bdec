#pragma once

// Dumps a built form as an indented tree, one object a line, so that a test can
// compare it with a tree written by hand.
//
// Expected-tree files (tests/forms/expected/<pageObjectName>.txt, frame.txt):
// - One object a line, indented two blanks a level; the first line is the root.
//   Blank lines and lines whose first non-blank character is '#' are ignored.
// - A line is "<Class> <objectName> <fields...>"; spacers have no objectName.
//   An expected token "*" matches any one token (used for the names of layouts
//   that nothing outside the form uses).
// - Under a widget come its layout, then that layout's items in their order;
//   under a tab widget come its pages in tab order; under a main window come its
//   central widget, menu bar and status bar.
// - Position: a box-layout item's position is its place among the lines under
//   its layout; a grid item has "cell=<row>,<column>" right after its name (a
//   spacer: after its class), and "span=<rows>x<columns>" when it is not one
//   cell; a form-layout item has "row=<row> role=label|field|spanning" there.
// - Texts are double-quoted (a '"' or '\' inside is escaped with '\').
// - Fields by class, in this order:
//     QMainWindow       title="..." size=<w>x<h> minimumSize=<w>x<h>
//     QMenuBar          geometry=<x>,<y>,<w>x<h>
//     any tab page      tab="<its tab text>"
//     QTabWidget        current=<index>
//     QGroupBox         title="..."
//     QLabel            text="..."
//     QPushButton       text="..."
//     QCheckBox         text="..." [checked]
//     QRadioButton      text="..." [checked]
//     QSpinBox          range=<min>..<max> step=<s> value=<v>
//     QDoubleSpinBox    range=<min>..<max> step=<s> decimals=<d> value=<v>
//     QSlider           horizontal|vertical range=<min>..<max> value=<v>
//     QComboBox         items=<count>
//     any widget        [disabled]   (explicitly disabled)
//     QHBoxLayout, QVBoxLayout, QGridLayout, QFormLayout
//                       [stretch=<f0>,<f1>,...]  (only when a factor is not 0)
//                       [margins=<l>,<t>,<r>,<b>] (only when the form sets them)
//     QSpacerItem       horizontal <w>x<h>   (policies Expanding, Minimum)
//                       vertical <w>x<h>     (policies Minimum, Expanding)
//                       policy=<h>,<v> <w>x<h> otherwise
//   Numbers are written by QString::number (1, 0.1, 99.99, -500).
// - Contents margins come from the compiled form (ui_MainWindow.h): a nested
//   layout reports 0 for a margin left at its default, so the running widget
//   tree cannot tell "bottom margin 0" from no margin set.

#include <QHash>
#include <QMargins>
#include <QSet>
#include <QString>
#include <QStringList>

class QLayout;
class QObject;
class QLayoutItem;
class QWidget;

class FormTree
{
public:
    // layoutMargins: objectName -> margins the form sets on that layout.
    explicit FormTree(QHash<QString, QMargins> layoutMargins = {});

    // The widget is dumped as one line, without what lies below it.
    void collapse(const QWidget* widget);

    QStringList dump(const QWidget* root);

    // Named widgets and layouts below root that the last dump did not reach
    // (a widget outside every layout, say); Qt's own internal children are skipped.
    QStringList unreached(const QWidget* root) const;

    // The setContentsMargins calls of a uic-generated header, by objectName.
    static QHash<QString, QMargins> marginsFromForm(const QString& headerPath, QString* error = nullptr);

    // An expected-tree file without its comments and blank lines.
    static QStringList readExpected(const QString& path, QString* error = nullptr);

    // Empty when the trees match, otherwise a description of the first difference.
    static QString firstDifference(const QStringList& expected, const QStringList& actual);

    // The tokens of one line (quoted texts kept whole) and its indentation.
    static QStringList tokens(const QString& line);
    static int indentation(const QString& line);

private:
    void dumpWidget(const QWidget* widget, int depth, const QString& position);
    void dumpLayout(const QLayout* layout, int depth, const QString& position);
    void dumpItem(QLayoutItem* item, int depth, const QString& position);
    void add(int depth, const QString& text);

    QHash<QString, QMargins> m_layoutMargins;
    QSet<const QWidget*> m_collapsed;
    QSet<const QObject*> m_reached;
    QStringList m_lines;
};
