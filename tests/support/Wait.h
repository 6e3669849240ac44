#pragma once
// The one way the tests wait: the condition is checked from a real event loop, so the thread sleeps
// in the event dispatcher and wakes for the engine's work. QTest::qWaitFor, qWait and the QTRY_
// macros of Qt 6.4 sleep with the thread blocked between checks instead, and Qt WebEngine does its
// browser-side work on this thread: with them a page took seconds where it takes a fraction of one.

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <type_traits>

class QWidget;

namespace Wait {

// Checks the predicate every few milliseconds from an event loop until it holds; false when it still
// does not after timeoutMs. The predicate may itself wait (it is never entered twice at once).
template <typename Predicate>
[[nodiscard]] bool until(Predicate predicate, int timeoutMs = 5000)
{
    if (predicate())
        return true;
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(5);
    bool met = false;
    bool checking = false;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (checking)
            return;
        checking = true;
        met = predicate();
        checking = false;
        if (met || deadline.hasExpired())
            loop.quit();
    });
    tick.start();
    loop.exec();
    return met || predicate();
}

// Lets the event loop run for ms milliseconds. Only for a wait on the clock itself (a file system's
// time stamp to move on), never to let the engine "settle" or to prove that something did not happen.
void elapse(int ms);

// Until a call queued now has run: everything queued on this thread before it has been delivered.
[[nodiscard]] bool throughQueue(int timeoutMs = 5000);
// The widget's window mapped and exposed on the display.
[[nodiscard]] bool windowExposed(QWidget *widget, int timeoutMs = 5000);

// Equality as QCOMPARE judges it: floating-point values fuzzily, everything else with ==.
template <typename A, typename B>
bool same(const A &actual, const B &expected)
{
    if constexpr (std::is_floating_point_v<A> || std::is_floating_point_v<B>)
        return qFuzzyCompare(double(actual), double(expected))
            || (qFuzzyIsNull(double(actual)) && qFuzzyIsNull(double(expected)));
    else
        return actual == expected;
}

} // namespace Wait

// QTRY_ macros with the wait above; the final check is the plain QVERIFY / QCOMPARE, with its message.
#define TRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                       \
    do {                                                                                             \
        (void)Wait::until([&] { return bool(expr); }, timeout);                                      \
        QVERIFY(expr);                                                                               \
    } while (false)

#define TRY_VERIFY(expr) TRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#define TRY_VERIFY2_WITH_TIMEOUT(expr, message, timeout)                                             \
    do {                                                                                             \
        (void)Wait::until([&] { return bool(expr); }, timeout);                                      \
        QVERIFY2(expr, message);                                                                     \
    } while (false)

#define TRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                          \
    do {                                                                                             \
        (void)Wait::until([&] { return Wait::same((actual), (expected)); }, timeout);                \
        QCOMPARE(actual, expected);                                                                  \
    } while (false)

#define TRY_COMPARE(actual, expected) TRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
