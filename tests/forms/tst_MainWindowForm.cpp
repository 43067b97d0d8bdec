/*
 * Compares what setupUi builds with trees read from text files: the window frame with its tab
 * pages collapsed, then single pages in full. QtTest runs initTestCase first, which reads the
 * layout margins from the form's header into the member that the tree comparisons share. The other
 * tests need no margins; they check object counts, the window's object name, button exclusion and
 * keyboard focus. No window is passed from one test to another, so a click or focus change stays
 * within its own test.
 */
#include "FormTree.h"
#include "ui_MainWindow.h"

#include <QMainWindow>
#include <QtTest>

// The widget tree that setupUi builds, every tab compared with a tree written by hand.
class tst_MainWindowForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void frame();
    void pageTree_data();
    void pageTree();
    void pageObjectCount_data();
    void pageObjectCount();
    void windowKeepsItsObjectName();
    void spectrumChoiceIsPerPage();
    void tabLeavesCellCountsInCreationOrder();

private:
    QHash<QString, QMargins> m_margins;
};

namespace {

// Each test builds a fresh window, as the main window's constructor does.
struct BuiltForm
{
    // Owns the widgets that setupUi creates, so the pointers in ui are valid only while this
    // window lives.
    QMainWindow window;
    Ui::MainWindow ui;
    BuiltForm() { ui.setupUi(&window); }
};

QString expectedPath(const QString& name)
{
    // The macro has to expand to a string literal, as it is joined with the slash at compile time;
    // the name tab_11 gives tab_11.txt in that folder.
    return QStringLiteral(CORVANE_EXPECTED_TREES "/") + name + QStringLiteral(".txt");
}

} // namespace

void tst_MainWindowForm::initTestCase()
{
    QString error;
    m_margins = FormTree::marginsFromForm(QStringLiteral(CORVANE_FORM_HEADER), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // A failure here makes QtTest skip the test functions, so no tree is compared with the margins
    // missing.
    QVERIFY2(!m_margins.isEmpty(), "the compiled form sets no layout margins");
}

void tst_MainWindowForm::frame()
{
    BuiltForm form;
    FormTree tree(m_margins);
    // The pages have to be collapsed before the dump; their contents are compared page by page in
    // pageTree.
    for (int i = 0; i < form.ui.tabWidget->count(); ++i)
        tree.collapse(form.ui.tabWidget->widget(i));

    QString error;
    const QStringList expected = FormTree::readExpected(expectedPath(QStringLiteral("frame")), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList actual = tree.dump(&form.window);
    const QString difference = FormTree::firstDifference(expected, actual);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_MainWindowForm::pageTree_data()
{
    QTest::addColumn<QString>("page");
    // The second string serves twice in pageTree: as the object name that finds the page and as
    // the name of its expected file.
    QTest::newRow("Prepare images") << QStringLiteral("prepareImgsTab");
    QTest::newRow("Fast Fourier transform") << QStringLiteral("tab_11");
    QTest::newRow("Binary mask") << QStringLiteral("tab_13");
    QTest::newRow("Symmetry") << QStringLiteral("tab_14");
    QTest::newRow("Symmetry product preview") << QStringLiteral("tab_15");
    QTest::newRow("Result") << QStringLiteral("tab_16");
    QTest::newRow("Result evaluation") << QStringLiteral("tab_53");
}

void tst_MainWindowForm::pageTree()
{
    QFETCH(QString, page);
    BuiltForm form;
    const QWidget* root = form.window.findChild<QWidget*>(page);
    // findChild gives null when the window has no such widget, and QVERIFY2 then returns before
    // root is used.
    QVERIFY2(root, qPrintable(page + QStringLiteral(" not built")));

    QString error;
    const QStringList expected = FormTree::readExpected(expectedPath(page), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    FormTree tree(m_margins);
    const QStringList actual = tree.dump(root);
    const QString difference = FormTree::firstDifference(expected, actual);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));

    const QStringList strays = tree.unreached(root);
    QVERIFY2(strays.isEmpty(), qPrintable(QStringLiteral("outside every layout: ") + strays.join(u", ")));
}

void tst_MainWindowForm::pageObjectCount_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("objects");
    // Widgets, layouts and spacers of the page, the page included.
    QTest::newRow("Prepare images") << QStringLiteral("prepareImgsTab") << 100;
    QTest::newRow("Fast Fourier transform") << QStringLiteral("tab_11") << 225;
    QTest::newRow("Binary mask") << QStringLiteral("tab_13") << 133;
    QTest::newRow("Symmetry") << QStringLiteral("tab_14") << 318;
    QTest::newRow("Symmetry product preview") << QStringLiteral("tab_15") << 40;
    QTest::newRow("Result") << QStringLiteral("tab_16") << 86;
    QTest::newRow("Result evaluation") << QStringLiteral("tab_53") << 28;
}

void tst_MainWindowForm::pageObjectCount()
{
    QFETCH(QString, page);
    QFETCH(int, objects);
    BuiltForm form;
    const QWidget* root = form.window.findChild<QWidget*>(page);
    QVERIFY(root);
    FormTree tree;
    // This holds only while the dump has one entry per object, so adding a widget to a page means
    // changing both its count and its expected file.
    QCOMPARE(tree.dump(root).size(), objects);
}

void tst_MainWindowForm::windowKeepsItsObjectName()
{
    QMainWindow named;
    // Differs from the form's own name, so a setupUi that overwrote it would be caught; the title
    // is set even on a window already named.
    named.setObjectName(QStringLiteral("ReviewWindow"));
    Ui::MainWindow ui;
    ui.setupUi(&named);
    QCOMPARE(named.objectName(), QStringLiteral("ReviewWindow"));
    QCOMPARE(named.windowTitle(), QStringLiteral("Corvane V1"));

    QMainWindow unnamed;
    Ui::MainWindow ui2;
    ui2.setupUi(&unnamed);
    QCOMPARE(unnamed.objectName(), QStringLiteral("MainWindow"));
}

void tst_MainWindowForm::spectrumChoiceIsPerPage()
{
    BuiltForm form;
    // Were the six buttons one exclusive set, this click would also clear Log in the other two
    // pairs; the checks below want it cleared in this pair alone.
    form.ui.DWIDisplayFFTDir->click();
    QVERIFY(form.ui.DWIDisplayFFTDir->isChecked());
    QVERIFY(!form.ui.DWIDisplayFFTLog->isChecked());
    QVERIFY(form.ui.T2DisplayFFTLog->isChecked());
    QVERIFY(!form.ui.T2DisplayFFTDir->isChecked());
    QVERIFY(form.ui.ADCDisplayFFTLog->isChecked());
    QVERIFY(!form.ui.ADCDisplayFFTDir->isChecked());
}

void tst_MainWindowForm::tabLeavesCellCountsInCreationOrder()
{
    // The grid's widgets are created out of row order, and the disabled step
    // boxes take no focus: Tab goes from the vertical to the horizontal count.
    BuiltForm form;
    form.window.show();
    // Qt reports a focus widget only for an active window, and focus may arrive with a later
    // event, hence the retrying comparison before the key is sent.
    QVERIFY(QTest::qWaitForWindowActive(&form.window));
    form.ui.VCells->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), form.ui.VCells);
    QTest::keyClick(form.ui.VCells, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form.ui.HCells);
}

QTEST_MAIN(tst_MainWindowForm)
#include "tst_MainWindowForm.moc"
