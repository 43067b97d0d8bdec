#include "DialogProvider.h"
#include "FakeDialogProvider.h"

#include <QtTest>

class tst_DialogProvider : public QObject
{
    Q_OBJECT

private slots:
    void installedProviderAnswers();
    void nullRestoresStandardDialogs();
};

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

QTEST_MAIN(tst_DialogProvider)
#include "tst_DialogProvider.moc"
