/*
 * Builds the window while a marking translator is installed and checks its texts from two sides.
 * One test compares the dumped trees with the expected files after adding the same mark to those,
 * so a text set without a lookup shows up as a difference. The other goes through the recorded
 * lookups and checks their form and number. Both depend on the translator being installed before
 * setupUi runs, since that is when the texts are looked up.
 */
#include "FormTree.h"
#include "ui_MainWindow.h"

#include <QMainWindow>
#include <QRegularExpression>
#include <QTranslator>
#include <QtTest>

namespace {

const QString translatedMark = QStringLiteral("tr:");

// Sees every lookup and "translates" the form's texts by marking them, so a
// text that went through the translator can be told from one set directly.
class RecordingTranslator : public QTranslator
{
public:
    // Holds copies of the strings, because the pointers given to translate() need not outlive the
    // call.
    struct Call
    {
        QByteArray context;
        QByteArray source;
        bool disambiguated;
        int n;
    };

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        m_calls.append({QByteArray(context), QByteArray(sourceText), disambiguation != nullptr, n});
        if (qstrcmp(context, "MainWindow") == 0)
            return translatedMark + QString::fromUtf8(sourceText);
        // A null string tells Qt that this translator has no entry, so texts of other contexts,
        // such as Qt's own, stay unmarked.
        return QString();
    }
    // No file is loaded, so the base class would report this translator as empty although
    // translate() has answers.
    bool isEmpty() const override { return false; }

    QList<Call> formCalls() const
    {
        QList<Call> calls;
        for (const Call& call : m_calls) {
            if (call.context == "MainWindow")
                calls << call;
        }
        return calls;
    }

private:
    // Mutable because QTranslator declares translate() const, yet each lookup has to be recorded.
    mutable QList<Call> m_calls;
};

struct TranslatedForm
{
    RecordingTranslator translator;
    QMainWindow window;
    Ui::MainWindow ui;
    TranslatedForm()
    {
        // The destructor body removes the translator again before the members are destroyed, so
        // the next test row starts without it.
        QCoreApplication::installTranslator(&translator);
        ui.setupUi(&window);
    }
    ~TranslatedForm() { QCoreApplication::removeTranslator(&translator); }
};

// The expected tree as the marking translator shows it: every non-empty text
// marked, every empty one left empty.
QStringList markTexts(QStringList lines)
{
    // The second group needs one character other than a quote: text="Open" becomes text="tr:Open",
    // while text="" doesn't match and stays as it is. The key must start the line or follow a
    // space, so a longer word ending in "text" is left alone.
    static const QRegularExpression text(QStringLiteral(R"(((?:^| )(?:text|title|tab)=")([^"]))"));
    for (QString& line : lines)
        line.replace(text, QStringLiteral("\\1") + translatedMark + QStringLiteral("\\2"));
    return lines;
}

QString expectedPath(const QString& name)
{
    return QStringLiteral(CORVANE_EXPECTED_TREES "/") + name + QStringLiteral(".txt");
}

} // namespace

class tst_MainWindowTexts : public QObject
{
    Q_OBJECT

private slots:
    void textsGoThroughTheTranslator_data();
    void textsGoThroughTheTranslator();
    void lookups();
};

void tst_MainWindowTexts::textsGoThroughTheTranslator_data()
{
    QTest::addColumn<QString>("root");
    QTest::newRow("window title and tab texts") << QStringLiteral("frame");
    QTest::newRow("Prepare images") << QStringLiteral("prepareImgsTab");
    QTest::newRow("Fast Fourier transform") << QStringLiteral("tab_11");
    QTest::newRow("Binary mask") << QStringLiteral("tab_13");
}

void tst_MainWindowTexts::textsGoThroughTheTranslator()
{
    QFETCH(QString, root);
    TranslatedForm form;
    FormTree tree(FormTree::marginsFromForm(QStringLiteral(CORVANE_FORM_HEADER)));
    const QWidget* top = &form.window;
    // Here "frame" names an expected file and not a widget: the root stays the whole window, with
    // its pages collapsed.
    if (root == QLatin1String("frame")) {
        for (int i = 0; i < form.ui.tabWidget->count(); ++i)
            tree.collapse(form.ui.tabWidget->widget(i));
    } else {
        top = form.window.findChild<QWidget*>(root);
        QVERIFY2(top, qPrintable(root + QStringLiteral(" not built")));
    }

    QString error;
    const QStringList expected = markTexts(FormTree::readExpected(expectedPath(root), &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString difference = FormTree::firstDifference(expected, tree.dump(top));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void tst_MainWindowTexts::lookups()
{
    TranslatedForm form;
    const QList<RecordingTranslator::Call> calls = form.translator.formCalls();
    for (const RecordingTranslator::Call& call : calls) {
        QVERIFY2(!call.source.isEmpty(), "an empty text was looked up");
        QVERIFY2(!call.disambiguated, call.source.constData());
        // Qt passes -1 when no plural form is asked for.
        QCOMPARE(call.n, -1);
    }
    // The window title, 54 tab texts, 78 button texts, 84 group-box titles and
    // 95 label texts make 312, of which 39 are empty and set without a lookup.
    QCOMPARE(calls.size(), 312 - 39);
}

QTEST_MAIN(tst_MainWindowTexts)
#include "tst_MainWindowTexts.moc"
