/*
 * Compares the built form with fixed totals. dumpWindow runs setupUi on a new window and lets
 * FormTree turn it into text, one line per object, whose tokens start with class and name.
 * initTestCase stores one such dump in m_tree, and most tests only filter and count its lines.
 * translatedTexts makes a second dump with a marking translator installed, and setMargins reads
 * the form header instead of a window. The numbers depend on each other, so adding one widget
 * usually means changing several of them.
 */
#include "FormTree.h"
#include "ui_MainWindow.h"

#include <QMainWindow>
#include <QTranslator>
#include <QtTest>

// Totals over the whole form: objects by class, spacers, texts, margins and
// start pages, counted on the tree that setupUi builds.
class tst_FormTotals : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void objectCount();
    void objectsByClass_data();
    void objectsByClass();
    void namesAreUnique();
    void horizontalSpacers();
    void verticalSpacerHeights_data();
    void verticalSpacerHeights();
    void emptyTexts();
    void translatedTexts();
    void setMargins();
    void startPages();

private:
    // Filled once by initTestCase and only read afterwards, so the order of the tests does not
    // matter.
    QStringList m_tree; // the whole window, its own line first
};

namespace {

const QString translatedMark = QStringLiteral("tr:");

// Marks every text it is asked for, so a text that went through the
// translator can be told from one that was set directly.
class MarkingTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        // Only the form's own context is marked. A null string means that this translator has no
        // answer, and Qt then goes on with its usual lookup.
        if (qstrcmp(context, "MainWindow") != 0)
            return QString();
        // "Result" becomes "tr:Result". An empty source text would become "tr:" and count as
        // translated, so the empty texts in translatedTexts must have been set without a lookup.
        return translatedMark + QString::fromUtf8(sourceText);
    }
    // With no file loaded, the base class would report itself as empty, and installTranslator asks
    // for this.
    bool isEmpty() const override { return false; }
};

// The translator has to be installed before setupUi, which looks the texts up. It can be removed
// before the dump, because a plain QMainWindow does not set its texts again when the language
// changes. The returned lines are strings of their own and outlive the window.
QStringList dumpWindow(bool translated)
{
    MarkingTranslator translator;
    if (translated)
        QCoreApplication::installTranslator(&translator);
    QMainWindow window;
    Ui::MainWindow ui;
    ui.setupUi(&window);
    if (translated)
        QCoreApplication::removeTranslator(&translator);
    FormTree tree;
    return tree.dump(&window);
}

QString className(const QString& line)
{
    // value(0) gives an empty string for a line without tokens, where an index access would fail.
    return FormTree::tokens(line).value(0);
}

// The text fields of a line: window and group-box titles, tab, button and label texts.
QStringList textFields(const QString& line)
{
    // For the token text="Result" the prefix has 6 characters and the token 13, so mid(6, 6) takes
    // the text without its quotes. An empty text is kept as an empty entry, which emptyTexts and
    // translatedTexts count.
    QStringList texts;
    for (const QString& token : FormTree::tokens(line)) {
        for (const char* key : {"title=\"", "text=\"", "tab=\""}) {
            const QLatin1String prefix(key);
            if (token.startsWith(prefix))
                texts << token.mid(prefix.size(), token.size() - prefix.size() - 1);
        }
    }
    return texts;
}

} // namespace

void tst_FormTotals::initTestCase()
{
    m_tree = dumpWindow(false);
    // first() needs a non-empty list, so this check has to come before it.
    QVERIFY(!m_tree.isEmpty());
    QCOMPARE(className(m_tree.first()), QStringLiteral("QMainWindow"));
}

void tst_FormTotals::objectCount()
{
    // Every object of Ui::MainWindow: the window itself is not one of them.
    QCOMPARE(m_tree.size() - 1, 935);

    // Frame: central widget, its layout, the tab widget, menu bar and status bar;
    // the rest lies on the seven pages.
    QMainWindow window;
    Ui::MainWindow ui;
    ui.setupUi(&window);
    // The dump of a page begins with the page itself, so the pages are part of this sum and only
    // the 5 frame objects are left out: 930.
    qsizetype onPages = 0;
    for (int i = 0; i < ui.tabWidget->count(); ++i)
        onPages += FormTree().dump(ui.tabWidget->widget(i)).size();
    QCOMPARE(onPages, 935 - 5);
}

// The sum is checked while the table is filled. Together with objectCount this also shows that no
// object has a class absent from the table, as the rows already account for all 935.
void tst_FormTotals::objectsByClass_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("count");
    const std::pair<const char*, int> table[] = {
        {"QSpacerItem", 203}, {"QHBoxLayout", 150}, {"QVBoxLayout", 98},   {"QGridLayout", 8},
        {"QFormLayout", 2},   {"QLabel", 95},       {"QGroupBox", 84},     {"QPushButton", 58},
        {"QWidget", 55},      {"QSlider", 35},      {"QDoubleSpinBox", 30}, {"QComboBox", 27},
        {"QGraphicsView", 25}, {"QTabWidget", 22},  {"QSpinBox", 19},      {"QCheckBox", 14},
        {"QRadioButton", 6},  {"QListWidget", 1},   {"LEDWidget", 1},      {"QMenuBar", 1},
        {"QStatusBar", 1},
    };
    int sum = 0;
    for (const auto& [name, count] : table) {
        QTest::newRow(name) << QString::fromLatin1(name) << count;
        sum += count;
    }
    QCOMPARE(sum, 935);
}

void tst_FormTotals::objectsByClass()
{
    QFETCH(QString, className);
    QFETCH(int, count);
    int found = 0;
    // Starts at 1 to skip the window's own line. The leading :: reaches the helper function,
    // because the fetched variable of the same name hides it.
    for (qsizetype i = 1; i < m_tree.size(); ++i)
        found += ::className(m_tree.at(i)) == className ? 1 : 0;
    QCOMPARE(found, count);
}

void tst_FormTotals::namesAreUnique()
{
    // A second widget of the same name would leave a slot unconnected.
    QStringList names;
    for (const QString& line : std::as_const(m_tree)) {
        if (className(line) != QLatin1String("QSpacerItem"))
            names << FormTree::tokens(line).value(1);
    }
    // 936 lines including the window, less the 203 spacers, which are layout items without an
    // object name, leave 733 names.
    QCOMPARE(names.size(), 936 - 203);
    // removeDuplicates works in place, so it gets a copy and the sizes can still be compared.
    QStringList unique = names;
    unique.removeDuplicates();
    QCOMPARE(unique.size(), names.size());
}

// Checks the size hint, the last token of a spacer's line, for each horizontal spacer. The 173
// found here and the 30 vertical ones make up the 203 in objectsByClass_data.
void tst_FormTotals::horizontalSpacers()
{
    int horizontal = 0;
    for (const QString& line : std::as_const(m_tree)) {
        const QStringList tokens = FormTree::tokens(line);
        if (tokens.value(0) == QLatin1String("QSpacerItem") && tokens.contains(QLatin1String("horizontal"))) {
            ++horizontal;
            QCOMPARE(tokens.last(), QStringLiteral("40x20"));
        }
    }
    QCOMPARE(horizontal, 173);
}

// The counts add up to 30, the number of vertical spacers that each row checks again. A spacer
// with a height not listed here would therefore make some row fail.
void tst_FormTotals::verticalSpacerHeights_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("count");
    QTest::newRow("40 between groups") << 40 << 15;
    QTest::newRow("136 on the ADC mask page") << 136 << 1;
    QTest::newRow("522 on the DWI and ADC filter pages") << 522 << 2;
    QTest::newRow("527 on the DWI and ADC treshold pages") << 527 << 2;
    QTest::newRow("531 on the raw and smooth symmetry pages") << 531 << 6;
    QTest::newRow("587 on the area-of-interest pages") << 587 << 3;
    QTest::newRow("602 on the DWI mask page") << 602 << 1;
}

void tst_FormTotals::verticalSpacerHeights()
{
    QFETCH(int, height);
    QFETCH(int, count);
    int vertical = 0;
    int found = 0;
    for (const QString& line : std::as_const(m_tree)) {
        const QStringList tokens = FormTree::tokens(line);
        if (tokens.value(0) != QLatin1String("QSpacerItem") || !tokens.contains(QLatin1String("vertical")))
            continue;
        ++vertical;
        // Compares width and height together: for 522 the last token must be "20x522".
        found += tokens.last() == QStringLiteral("20x%1").arg(height) ? 1 : 0;
    }
    QCOMPARE(vertical, 30);
    QCOMPARE(found, count);
}

void tst_FormTotals::emptyTexts()
{
    QStringList empty;
    for (const QString& line : std::as_const(m_tree)) {
        // QString compares null and empty as equal, so a null string finds an empty text.
        if (textFields(line).contains(QString()))
            empty << FormTree::tokens(line).value(1);
    }
    // Untitled group boxes, then the value labels that the main window fills.
    QStringList expected = {
        QStringLiteral("groupBox_34"), QStringLiteral("groupBox_63"), QStringLiteral("groupBox_66"),
        QStringLiteral("groupBox_13"), QStringLiteral("groupBox_16"), QStringLiteral("groupBox_17"),
        QStringLiteral("groupBox_22"), QStringLiteral("groupBox_23"), QStringLiteral("groupBox_54"),
        QStringLiteral("groupBox_5"),  QStringLiteral("groupBox_56"), QStringLiteral("groupBox_27"),
        QStringLiteral("groupBox_29"), QStringLiteral("groupBox_31"), QStringLiteral("groupBox_32"),
        QStringLiteral("groupBox_35"), QStringLiteral("groupBox_36"), QStringLiteral("groupBox_39"),
        QStringLiteral("groupBox_40"), QStringLiteral("groupBox_42"), QStringLiteral("groupBox_43"),
        QStringLiteral("groupBox_46"), QStringLiteral("groupBox_47"), QStringLiteral("groupBox_18"),
        QStringLiteral("groupBox_50"), QStringLiteral("groupBox_78"),
        QStringLiteral("FFTT2TresholdLabel"), QStringLiteral("FFTDWITresholdLabel"),
        QStringLiteral("FFTADCTresholdLabel"), QStringLiteral("BinMaskDWIAutocorrectValue"),
        QStringLiteral("DWI_AOI_ImgAvg"), QStringLiteral("DWI_AOI_MaskAvg"),
        QStringLiteral("BinMaskADCAutocorrectValue"), QStringLiteral("ADC_AOI_ImgAvg"),
        QStringLiteral("ADC_AOI_MaskAvg"), QStringLiteral("AutocorrectValue"), QStringLiteral("ResultAvgSignal"),
        QStringLiteral("SusPixels"), QStringLiteral("ResultAvgSignalNM"),
    };
    // 26 group boxes and 13 labels. translatedTexts expects the same 39 empty texts.
    QCOMPARE(expected.size(), 39);
    empty.sort();
    expected.sort();
    QCOMPARE(empty, expected);
}

// The parts add up to 1 + 54 + 78 + 84 + 95 = 312, which splits into 273 marked and 39 empty
// texts. Any other text stops the test and prints its line.
void tst_FormTotals::translatedTexts()
{
    // Window title, 54 tab texts, 78 button texts, 84 group-box titles, 95 label texts.
    const QStringList marked = dumpWindow(true);
    int texts = 0;
    int translated = 0;
    int empty = 0;
    for (const QString& line : marked) {
        for (const QString& text : textFields(line)) {
            ++texts;
            if (text.isEmpty())
                ++empty;
            else if (text.startsWith(translatedMark))
                ++translated;
            else
                QFAIL(qPrintable(QStringLiteral("set without the translator: ") + line.trimmed()));
        }
    }
    QCOMPARE(texts, 312);
    QCOMPARE(translated, 273);
    QCOMPARE(empty, 39);
}

void tst_FormTotals::setMargins()
{
    QString error;
    // The macro must expand to a string literal, since QStringLiteral accepts nothing else. It
    // holds the path of the header to read.
    const QHash<QString, QMargins> margins = FormTree::marginsFromForm(QStringLiteral(CORVANE_FORM_HEADER), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    int bottomZero = 0;
    QStringList rightZero;
    // A hash has no fixed order. That does no harm here, since one kind is only counted and the
    // other is expected to hold a single name.
    for (auto it = margins.cbegin(); it != margins.cend(); ++it) {
        if (it.value() == QMargins(-1, -1, -1, 0))
            ++bottomZero;
        else if (it.value() == QMargins(-1, -1, 0, -1))
            rightZero << it.key();
        else
            QFAIL(qPrintable(QStringLiteral("unexpected margins on ") + it.key()));
    }
    QCOMPARE(bottomZero, 54);
    QCOMPARE(rightZero, QStringList{QStringLiteral("horizontalLayout_79")});
}

// Lists the tab widgets that do not open on their first page. The one exception is the widget that
// resultOpensOnTheOverlay in tst_FormLaterTabs checks by page.
void tst_FormTotals::startPages()
{
    QStringList notFirst;
    int tabWidgets = 0;
    for (const QString& line : std::as_const(m_tree)) {
        const QStringList tokens = FormTree::tokens(line);
        if (tokens.value(0) != QLatin1String("QTabWidget"))
            continue;
        ++tabWidgets;
        // Keeps the name and the third token, so a failure shows which tab widget differs and the
        // page it opens on.
        if (!tokens.contains(QLatin1String("current=0")))
            notFirst << tokens.value(1) + u' ' + tokens.value(2);
    }
    QCOMPARE(tabWidgets, 22);
    QCOMPARE(notFirst, QStringList{QStringLiteral("tabWidget_11 current=1")});
}

// The tests build real widgets, so the generated main() has to create an application object first.
QTEST_MAIN(tst_FormTotals)
#include "tst_FormTotals.moc"
