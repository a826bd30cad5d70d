// Waiting, timers, the random generator and modal windows on the virtual clock.
#include "platform/Clock.h"
#include "platform/Form.h"
#include "platform/Random.h"
#include "platform/Timer.h"
#include "platform/VirtualEventPump.h"

#include <QtTest>
#include <set>

using platform::Timer;
using platform::VirtualEventPump;

// Tests that wait make a pump of their own, so virtual time starts at zero and they can name exact
// moments. Time moves on only while the pump waits, in pause() or runModal(), and timers and
// after() callbacks run from inside those calls. The two tests of the random generator need no
// pump.
class PauseAndTimers : public QObject {
    Q_OBJECT
private slots:
    void pauseOfZeroOrLessHandlesNoEvent_data();
    void pauseOfZeroOrLessHandlesNoEvent();
    void pauseHandlesPendingEvents();
    void pauseLastsAtLeastItsTime();
    void pauseAcrossMidnightEnds();
    void nestedPausesReturnInnerFirst();
    void timersFireInDueOrder();
    void tickDueDuringOwnHandlerIsSkipped();
    void disabledTimerNeverFires();
    void reseedsWithinOneClockTickStillVary();
    void injectedFractionsComeFirst();
    void modalWindowRunsUntilClosed();
    void messageBoxIsRecorded();
    void waitDepthCountsNestedWaits();
};

void PauseAndTimers::pauseOfZeroOrLessHandlesNoEvent_data()
{
    QTest::addColumn<float>("seconds");
    QTest::newRow("zero") << 0.0f;
    QTest::newRow("negative") << -1.5f;
}

// The queued call stands in for a pending event: it can run only when someone handles events, so
// the flag shows whether pause() did.
void PauseAndTimers::pauseOfZeroOrLessHandlesNoEvent()
{
    QFETCH(float, seconds);
    VirtualEventPump pump;
    bool handled = false;
    QMetaObject::invokeMethod(this, [&] { handled = true; }, Qt::QueuedConnection);
    pump.pause(seconds);
    QVERIFY(!handled);
    // QCOMPARE on doubles is relative to the smaller value, so against 0.0 it accepts nothing but
    // an exact zero.
    QCOMPARE(pump.nowSeconds(), 0.0);
    // Proves the call was really waiting, and runs it while the local flag it refers to still
    // exists.
    QCoreApplication::processEvents();
    QVERIFY(handled);
}

void PauseAndTimers::pauseHandlesPendingEvents()
{
    VirtualEventPump pump;
    bool handled = false;
    QMetaObject::invokeMethod(this, [&] { handled = true; }, Qt::QueuedConnection);
    pump.pause(0.15f);
    QVERIFY(handled);
}

void PauseAndTimers::pauseLastsAtLeastItsTime()
{
    // Most of these floats are not exact decimals. 0.6f widens to about 0.60000002, so a wait that
    // stopped at 0.6 would fail the lower bound; the upper bound allows less than a millisecond
    // too much.
    for (const float seconds : {0.12f, 0.15f, 0.25f, 0.6f, 0.94f, 1.0f, 2.5f}) {
        VirtualEventPump pump;
        pump.pause(seconds);
        QVERIFY2(pump.nowSeconds() >= static_cast<double>(seconds), qPrintable(QString::number(seconds)));
        QVERIFY(pump.nowSeconds() < static_cast<double>(seconds) + 0.001);
    }
}

void PauseAndTimers::pauseAcrossMidnightEnds()
{
    VirtualEventPump pump;
    // Two seconds from 23:59:59 lead to 00:00:01 on the next day. The seconds since midnight fall
    // from 86399 to about 1 on the way, so a wait for 86401 on that count would never end.
    pump.virtualClock().setStart(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
    pump.pause(2.0f);
    QVERIFY(pump.nowSeconds() >= 2.0);
    QVERIFY(pump.nowSeconds() < 2.01);
    QCOMPARE(pump.clock().today(), QDate(2027, 1, 1));
    QVERIFY(pump.clock().secondsSinceMidnight() < 1.1);
}

void PauseAndTimers::nestedPausesReturnInnerFirst()
{
    VirtualEventPump pump;
    QStringList log;
    Timer tick(pump, 500);
    // Set after construction because the handler refers to the timer itself. Switching the timer
    // off first keeps it to one run: it starts at 0.5, its pause lasts until 2.5, and the outer
    // wait was due at 1.0.
    tick.setHandler([&] {
        tick.setEnabled(false);
        log << QStringLiteral("inner start %1").arg(pump.nowSeconds());
        pump.pause(2.0f);
        log << QStringLiteral("inner end %1").arg(pump.nowSeconds());
    });
    tick.setEnabled(true);
    pump.pause(1.0f);
    log << QStringLiteral("outer end %1").arg(pump.nowSeconds());
    // The outer wait could not return before the inner one, and then returned at once.
    QCOMPARE(log, (QStringList{"inner start 0.5", "inner end 2.5", "outer end 2.5"}));
}

void PauseAndTimers::timersFireInDueOrder()
{
    VirtualEventPump pump;
    QStringList log;
    Timer fast(pump, 500, [&] { log << QStringLiteral("fast %1").arg(pump.nowSeconds()); });
    Timer slow(pump, 750, [&] { log << QStringLiteral("slow %1").arg(pump.nowSeconds()); });
    fast.setEnabled(true);
    slow.setEnabled(true);
    // 1.6 s takes in the shared moment 1.5, where fast must come before slow, and stops short of
    // the next tick at 2.0.
    pump.pause(1.6f);
    QCOMPARE(log, (QStringList{"fast 0.5", "slow 0.75", "fast 1", "fast 1.5", "slow 1.5"}));
}

void PauseAndTimers::tickDueDuringOwnHandlerIsSkipped()
{
    VirtualEventPump pump;
    int ticks = 0;
    Timer timer(pump, 200);
    timer.setHandler([&] {
        ++ticks;
        if (ticks == 1)
            pump.pause(1.0f); // five more ticks fall due meanwhile
    });
    timer.setEnabled(true);
    // The first tick at 0.2 s pauses until 1.2 s, so those due at 0.4, 0.6, 0.8, 1.0 and 1.2 are
    // dropped, not saved up.
    pump.pause(1.5f);
    QCOMPARE(ticks, 2); // the first, then the one at 1.4 s after the nested wait
}

void PauseAndTimers::disabledTimerNeverFires()
{
    VirtualEventPump pump;
    int ticks = 0;
    Timer timer(pump, 100, [&] { ++ticks; });
    // Both switches happen before any time passes, so an enable that left its tick scheduled would
    // show up in the pause.
    timer.setEnabled(true);
    timer.setEnabled(false);
    pump.pause(1.0f);
    QCOMPARE(ticks, 0);
}

void PauseAndTimers::reseedsWithinOneClockTickStillVary()
{
    platform::Random random;
    std::set<int> draws;
    for (int i = 0; i < 50; ++i) {
        random.reseed(43200.0);
        // Maps a fraction to 1 to 10. In fifty even draws a given number is missing about once in
        // 200 runs, so eight different ones is a mild demand.
        draws.insert(static_cast<int>(10 * random.next()) + 1);
    }
    QVERIFY(draws.size() >= 8); // a restarted sequence would give a single value
    for (int i = 0; i < 1000; ++i) {
        const double u = random.next();
        // The upper end must stay out: a fraction of 1.0 would turn the formula above into 11.
        QVERIFY(u >= 0.0 && u < 1.0);
    }
}

void PauseAndTimers::injectedFractionsComeFirst()
{
    platform::Random random;
    // Injected values are handed out in order before generated ones, and the reseeds in between
    // must not discard them.
    random.injectFractions({0.31, 0.0, 0.999});
    random.reseed(10.0);
    QCOMPARE(random.next(), 0.31);
    random.reseed(11.0);
    QCOMPARE(random.next(), 0.0);
    QCOMPARE(random.next(), 0.999);
    QVERIFY(!random.injectedLeft());
}

void PauseAndTimers::modalWindowRunsUntilClosed()
{
    VirtualEventPump pump;
    platform::Form window;
    window.setObjectName(QStringLiteral("frmTest"));
    int unloads = 0;
    window.setUnloadHandler([&] { ++unloads; });
    int ticks = 0;
    Timer timer(pump, 500, [&] { ++ticks; });
    timer.setEnabled(true);
    // The expectation is matched by object name and must be in place before runModal(), which
    // returns only once the window is closed. Its callback just schedules the close, so the window
    // stays open for three virtual seconds.
    pump.expectModal(QStringLiteral("frmTest"), [&](QWidget&) { pump.after(3.0, [&] { window.close(); }); });
    pump.runModal(window);
    QVERIFY(!window.isOpen());
    QCOMPARE(unloads, 1);
    // Ticks at 0.5, 1.0, 1.5, 2.0, 2.5 and 3.0; the last falls in the same moment as the close and
    // still counts.
    QCOMPARE(ticks, 6); // timers go on while the window is open
    QCOMPARE(pump.nowSeconds(), 3.0);
}

void PauseAndTimers::messageBoxIsRecorded()
{
    VirtualEventPump pump;
    // An empty callback is enough, as a message box needs nothing done to it. Showing the box uses
    // the expectation up, which the last check confirms.
    pump.expectModal(QStringLiteral("MessageBox"), {});
    pump.messageBox(nullptr, QStringLiteral("TITLE!"), QStringLiteral("line1\r\nline2"));
    QCOMPARE(pump.messageBoxes().size(), std::size_t{1});
    QCOMPARE(pump.messageBoxes().front().title, QStringLiteral("TITLE!"));
    QCOMPARE(pump.pendingExpectations(), 0);
}

void PauseAndTimers::waitDepthCountsNestedWaits()
{
    // The real program ends at once when closed inside a wait; this is how it knows.
    VirtualEventPump pump;
    platform::Form window;
    window.setObjectName(QStringLiteral("frmTest"));
    QList<int> seen;
    // The tick at 0.1 s runs inside pause(), depth 1, and opens a modal window, depth 2. The
    // window is closed straight from the callback, so runModal() also has to cope with a window
    // that closes at once.
    Timer timer(pump, 100, [&] {
        seen << pump.waitDepth();
        pump.expectModal(QStringLiteral("frmTest"), [&](QWidget&) {
            seen << pump.waitDepth();
            window.close();
        });
        pump.runModal(window);
    });
    timer.setEnabled(true);
    QCOMPARE(pump.waitDepth(), 0);
    // Long enough for the tick at 0.1 s but not for one at 0.2 s, so the handler runs once.
    pump.pause(0.15f);
    timer.setEnabled(false);
    QCOMPARE(seen, (QList<int>{1, 2}));
    QCOMPARE(pump.waitDepth(), 0);
}

// Runs the slots in order, each _data slot feeding rows to its namesake. The .moc include below
// supplies the meta-object code of a Q_OBJECT class defined in a source file.
QTEST_MAIN(PauseAndTimers)
#include "tst_pause_and_timers.moc"
