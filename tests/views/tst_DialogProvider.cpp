#include "DialogProvider.h"
#include "FakeDialogProvider.h"

#include <QtTest>

class tst_DialogProvider : public QObject
{
    Q_OBJECT

private slots:
    void installedProviderAnswers();
    void nullRestoresStandardDialogs();
    void setInstanceReturnsReplacedProvider();
    void nestedFakeRestoresOuterFake();
    void fakeRestoresProviderInstalledBeforeIt();
};

namespace {
// A provider that a window test might install around a whole test case.
class SilentProvider : public DialogProvider
{
public:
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
    QVERIFY(dynamic_cast<FakeDialogProvider*>(standard) == nullptr);
}

void tst_DialogProvider::setInstanceReturnsReplacedProvider()
{
    SilentProvider first;
    SilentProvider second;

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
    DialogProvider::setInstance(nullptr);
}

QTEST_MAIN(tst_DialogProvider)
#include "tst_DialogProvider.moc"
