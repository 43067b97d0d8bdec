/*
 * Checks how the current DialogProvider is replaced and restored, and how the standard one's save
 * dialog completes and guards file names. A FakeDialogProvider installs itself for its own
 * lifetime and puts back what it found, while SilentProvider is installed by hand through
 * setInstance. The save dialog tests drive a real modal QFileDialog: getSaveFileName blocks, so
 * whenModal has to be armed before the call, and its timer then acts from inside the dialog's
 * event loop.
 */
#include "DialogProvider.h"
#include "FakeDialogProvider.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

class tst_DialogProvider : public QObject
{
    Q_OBJECT

private slots:
    void installedProviderAnswers();
    void nullRestoresStandardDialogs();
    void setInstanceReturnsReplacedProvider();
    void nestedFakeRestoresOuterFake();
    void fakeRestoresProviderInstalledBeforeIt();
    void saveDialogAddsTheFilterSuffix_data();
    void saveDialogAddsTheFilterSuffix();
    void saveDialogAsksBeforeReplacingTheSuffixedFile();
};

namespace {
// A provider that a window test might install around a whole test case.
class SilentProvider : public DialogProvider
{
public:
    // An empty name is what a cancelled dialog returns.
    QString getSaveFileName(QWidget*, const QString&, const QString&, const QString&) override { return QString(); }
};
}

void tst_DialogProvider::installedProviderAnswers()
{
    FakeDialogProvider fake(QStringLiteral("/tmp/chosen.png"));
    QCOMPARE(DialogProvider::instance(), &fake);
    QCOMPARE(DialogProvider::instance()->getSaveFileName(nullptr, "Save image", ".", "PNG files (*.png)"),
             QStringLiteral("/tmp/chosen.png"));
    DialogProvider::instance()->information(nullptr, "Error", "Second cutoff must be greater than first.");

    // The fake records both kinds of call in one list, in call order, so index 0 is the save and
    // index 1 the message.
    QCOMPARE(fake.requests().size(), 2);
    QCOMPARE(fake.requests().at(0).kind, QStringLiteral("save"));
    QCOMPARE(fake.requests().at(0).filter, QStringLiteral("PNG files (*.png)"));
    QCOMPARE(fake.requests().at(1).kind, QStringLiteral("information"));
    QCOMPARE(fake.requests().at(1).caption, QStringLiteral("Error"));
}

void tst_DialogProvider::nullRestoresStandardDialogs()
{
    DialogProvider* standard = DialogProvider::instance();
    {
        FakeDialogProvider fake;
        QVERIFY(DialogProvider::instance() != standard);
    }
    QCOMPARE(DialogProvider::instance(), standard);
    // Rules out that the provider found at the start was itself a fake left installed, in which
    // case the address comparison above would prove nothing.
    QVERIFY(dynamic_cast<FakeDialogProvider*>(standard) == nullptr);
}

void tst_DialogProvider::setInstanceReturnsReplacedProvider()
{
    SilentProvider first;
    SilentProvider second;

    // Null stands for the standard dialogs in both directions: it is returned when nothing was
    // installed, and passing it removes the replacement, although instance() still yields a usable
    // provider.
    QCOMPARE(DialogProvider::setInstance(&first), nullptr);
    QCOMPARE(DialogProvider::setInstance(&second), &first);
    QCOMPARE(DialogProvider::setInstance(nullptr), &second);
    QVERIFY(dynamic_cast<SilentProvider*>(DialogProvider::instance()) == nullptr);
}

void tst_DialogProvider::nestedFakeRestoresOuterFake()
{
    FakeDialogProvider outer(QStringLiteral("outer.png"));
    {
        FakeDialogProvider inner(QStringLiteral("inner.png"));
        QCOMPARE(DialogProvider::instance(), &inner);
    }

    QCOMPARE(DialogProvider::instance(), &outer);
    QCOMPARE(DialogProvider::instance()->getSaveFileName(nullptr, "Save image", ".", "PNG files (*.png)"),
             QStringLiteral("outer.png"));
}

void tst_DialogProvider::fakeRestoresProviderInstalledBeforeIt()
{
    SilentProvider installed;
    DialogProvider::setInstance(&installed);
    {
        FakeDialogProvider fake;
        QCOMPARE(DialogProvider::instance(), &fake);
    }
    QCOMPARE(DialogProvider::instance(), &installed);
    // The installed provider lives on this stack frame, so it must be removed before the function
    // returns.
    DialogProvider::setInstance(nullptr);
}

namespace {
// Runs answer on the modal dialog of the given class as soon as it is up.
void whenModal(const char* className, const std::function<void(QWidget*)>& answer)
{
    auto* timer = new QTimer;
    // The closure copies answer but keeps only the pointer of className, so callers pass string
    // literals.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, className, answer]() {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog of another class is left alone until a later tick, which lets a timer for the
        // file dialog and one for the question box work independently.
        if (!modal || !modal->inherits(className))
            return;
        // The timer stops before answer runs, because answer may open a nested event loop in which
        // it would fire again. deleteLater keeps the timer and this closure alive until answer has
        // returned.
        timer->deleteLater();
        timer->stop();
        answer(modal);
    });
    timer->start(20);
}

// Types name into Qt's own save dialog and presses its Save button.
void typeAndAccept(QWidget* modal, const QString& name)
{
    // This is the object name inside Qt's widget dialog; a native platform dialog has no such
    // child and fails the check below.
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(name);
    QTest::keyClick(edit, Qt::Key_Return);
}
}

void tst_DialogProvider::saveDialogAddsTheFilterSuffix_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("picture without suffix") << "PNG files (*.png)" << "eval" << "eval.png";
    QTest::newRow("project without suffix") << "Corvane project files (*.corvane)" << "case" << "case.corvane";
    // A suffix already typed is kept even when it does not match the filter, so the result is not
    // "eval.bmp.png".
    QTest::newRow("a suffix of its own stays") << "PNG files (*.png)" << "eval.bmp" << "eval.bmp";
}

void tst_DialogProvider::saveDialogAddsTheFilterSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QTemporaryDir dir;
    whenModal("QFileDialog", [&typed](QWidget* modal) { typeAndAccept(modal, typed); });
    // A provider of its own, called directly, so whatever is installed as the instance plays no
    // part.
    DialogProvider standard;
    const QString name = standard.getSaveFileName(nullptr, QStringLiteral("Save image"), dir.path(), filter);
    QCOMPARE(QFileInfo(name).fileName(), chosen);
    QCOMPARE(QFileInfo(name).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
}

// Without the suffix added by the dialog, "eval" would be asked about and the
// "eval.png" beside it replaced without a word.
void tst_DialogProvider::saveDialogAsksBeforeReplacingTheSuffixedFile()
{
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("eval.png")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();

    bool asked = false;
    whenModal("QFileDialog", [&asked](QWidget* dialog) {
        // The question comes up over the file dialog; declining it leaves the file
        // dialog open, which is then cancelled.
        whenModal("QMessageBox", [&asked, dialog](QWidget* question) {
            asked = true;
            auto* box = qobject_cast<QMessageBox*>(question);
            QVERIFY(box);
            box->button(QMessageBox::No)->click();
            // Rejecting waits for the next pass of the event loop, after the click has been dealt
            // with. With the dialog as context, the call is dropped if the dialog is already gone.
            QTimer::singleShot(0, dialog, [dialog]() { qobject_cast<QDialog*>(dialog)->reject(); });
        });
        typeAndAccept(dialog, QStringLiteral("eval"));
    });
    DialogProvider standard;
    const QString name =
        standard.getSaveFileName(nullptr, QStringLiteral("Save image"), dir.path(), QStringLiteral("PNG files (*.png)"));
    // Being asked proves that the check was made for "eval.png", since no file "eval" exists; the
    // empty name shows that declining and cancelling chose nothing.
    QVERIFY(asked);
    QVERIFY(name.isEmpty());
}

QTEST_MAIN(tst_DialogProvider)
#include "tst_DialogProvider.moc"
