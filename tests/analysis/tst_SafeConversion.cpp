/*
 * Pins down how safeInt and clampedInt turn a double into an int, where a plain cast is undefined
 * for NaN and for values that do not fit. Both cut the fraction off toward zero. They part beyond
 * the range of int: safeInt gives 0, clampedInt the nearer limit, and NaN gives 0 in both.
 */
#include <QtTest>

#include "SafeConversion.h"

#include <climits>
#include <cmath>
#include <limits>

namespace {

const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

class TestSafeConversion : public QObject
{
    Q_OBJECT

private slots:
    void safeInt_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("truncates toward zero") << 254.9 << 254;
        QTest::newRow("negative truncates toward zero") << -1.7 << -1;
        QTest::newRow("NaN") << NaN << 0;
        QTest::newRow("infinity") << Inf << 0;
        QTest::newRow("minus infinity") << -Inf << 0;
        QTest::newRow("above int") << 3.0e9 << 0;
        QTest::newRow("below int") << -3.0e9 << 0;
        // This value is greater than the largest int, yet its whole part fits. The range check
        // must therefore allow fractions above 2147483647 and start refusing at 2147483648.
        QTest::newRow("largest int") << 2147483647.5 << 2147483647;
    }

    void safeInt()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        // The leading :: is needed because the slot has the same name and would hide the free
        // function.
        QCOMPARE(::safeInt(value), expected);
    }

    void clampedInt_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("12.9 truncates to 12") << 12.9 << 12;
        QTest::newRow("-3.7 truncates toward zero to -3") << -3.7 << -3;
        QTest::newRow("0.99 gives 0") << 0.99 << 0;
        QTest::newRow("-0.99 gives 0") << -0.99 << 0;
        QTest::newRow("1e300 gives the largest int") << 1.0e300 << INT_MAX;
        QTest::newRow("-1e300 gives the smallest int") << -1.0e300 << INT_MIN;
        QTest::newRow("infinity gives the largest int") << Inf << INT_MAX;
        QTest::newRow("minus infinity gives the smallest int") << -Inf << INT_MIN;
        QTest::newRow("NaN gives 0") << NaN << 0;
        QTest::newRow("2147483647.5 truncates to the largest int") << 2147483647.5 << INT_MAX;
        QTest::newRow("-2147483647.5 truncates to -2147483647") << -2147483647.5 << -2147483647;
        QTest::newRow("2147483648 is one beyond: the largest int") << 2147483648.0 << INT_MAX;
        // The mirror case at the lower end: the whole part is -2147483648 and still fits, and
        // -2147483649 is the first whole number that does not.
        QTest::newRow("-2147483648.9 truncates to the smallest int") << -2147483648.9 << INT_MIN;
        QTest::newRow("-2147483649 is one beyond: the smallest int") << -2147483649.0 << INT_MIN;
    }

    void clampedInt()
    {
        QFETCH(double, value);
        QFETCH(int, expected);
        QCOMPARE(::clampedInt(value), expected);
    }
};

QTEST_GUILESS_MAIN(TestSafeConversion)
#include "tst_SafeConversion.moc"
