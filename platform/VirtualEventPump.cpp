/*
 * Runs timers, one-shot calls and modal windows on a virtual clock. Timer backends and after() put
 * entries in scheduled_; waitForEvents() drains the Qt events, then fires at most one entry or
 * moves to its deadline. One wait may therefore stop short, so runUntil() and waitWhileOpen() call
 * it in a loop and test their condition between steps. Modal windows wait the same way, so timers
 * go on firing while one is open.
 */
#include "platform/VirtualEventPump.h"

#include "platform/Form.h"
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr std::int64_t kMicrosPerMs = 1000;
// A modal window still open after this much virtual time was never going to close.
constexpr double kModalLimitSeconds = 3600.0;

// Rounds up so that a tiny positive wait still moves the clock: 0.0000004 s is 0.4 and becomes 1
// microsecond.
std::int64_t toMicros(double seconds)
{
    return static_cast<std::int64_t>(std::ceil(seconds * 1e6));
}
} // namespace

// Either a timer's entry, owned by the raw pointer in scheduled_, or a one-shot call with a null
// timer, owned by oneShots_. A stopped timer keeps its entry with active false.
struct VirtualEventPump::Scheduled {
    Timer* timer = nullptr;
    std::function<void()> oneShot;
    std::int64_t due = 0;
    std::uint64_t sequence = 0;
    bool active = false;
};

namespace {

class VirtualTimerBackend final : public TimerBackend {
public:
    VirtualTimerBackend(VirtualEventPump& pump, Timer& timer) : pump_(pump), timer_(timer) {}
    // Removes the entry before its Timer pointer dangles. The pump must therefore outlive its
    // timers.
    ~VirtualTimerBackend() override { pump_.unschedule(timer_); }
    void changed() override { pump_.reschedule(timer_); }

private:
    VirtualEventPump& pump_;
    Timer& timer_;
};

} // namespace

// Counts the events that carry work from one handler to the next: queued
// calls (a datagram on its way, its delivery) and sockets that became readable.
class VirtualEventPump::ArrivalCounter final : public QObject {
public:
    // A filter on the application object sees the events of other objects too. The application
    // must exist before the pump is made.
    ArrivalCounter() { QCoreApplication::instance()->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall || event->type() == QEvent::SockAct)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

VirtualEventPump::VirtualEventPump() : arrivals_(std::make_unique<ArrivalCounter>()) {}

VirtualEventPump::~VirtualEventPump()
{
    // One-shot entries belong to oneShots_, so deleting them here would free them twice.
    for (Scheduled* entry : scheduled_)
        if (entry->timer)
            delete entry;
}

std::unique_ptr<TimerBackend> VirtualEventPump::makeTimerBackend(Timer& timer)
{
    return std::make_unique<VirtualTimerBackend>(*this, timer);
}

void VirtualEventPump::reschedule(Timer& timer)
{
    auto it = std::find_if(scheduled_.begin(), scheduled_.end(), [&](const Scheduled* s) { return s->timer == &timer; });
    Scheduled* entry = nullptr;
    if (it == scheduled_.end()) {
        entry = new Scheduled;
        entry->timer = &timer;
        scheduled_.push_back(entry);
    } else {
        entry = *it;
    }
    entry->active = timer.isTicking();
    // A change starts the whole interval anew: at 2 s, an interval of 500 ms gives a due time of
    // 2,500,000 microseconds.
    entry->due = clock_.nowMicros() + timer.Interval() * kMicrosPerMs;
    entry->sequence = ++sequence_;
}

void VirtualEventPump::unschedule(Timer& timer)
{
    auto it = std::find_if(scheduled_.begin(), scheduled_.end(), [&](const Scheduled* s) { return s->timer == &timer; });
    if (it != scheduled_.end()) {
        delete *it;
        scheduled_.erase(it);
    }
}

void VirtualEventPump::after(double seconds, std::function<void()> fn)
{
    auto entry = std::make_unique<Scheduled>();
    entry->oneShot = std::move(fn);
    entry->due = clock_.nowMicros() + toMicros(seconds);
    entry->sequence = ++sequence_;
    entry->active = true;
    // The entry stays at its heap address when its unique_ptr moves, so this raw pointer remains
    // valid.
    scheduled_.push_back(entry.get());
    oneShots_.push_back(std::move(entry));
}

void VirtualEventPump::processPendingEventsOnce()
{
    const WaitScope scope(*this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void VirtualEventPump::fireNextDue(std::int64_t upTo)
{
    Scheduled* next = nullptr;
    for (Scheduled* entry : scheduled_) {
        if (!entry->active || entry->due > upTo)
            continue;
        if (!next || entry->due < next->due || (entry->due == next->due && entry->sequence < next->sequence))
            next = entry;
    }
    if (!next)
        return;
    // The clock moves first, so the handler reads its own due time as now.
    clock_.advanceTo(next->due);
    if (next->timer) {
        Timer* timer = next->timer;
        // Ties go to the timer started first, as its sequence stays that of its start.
        next->due += timer->Interval() * kMicrosPerMs;
        // The due time has already moved on, so a tick skipped inside a running handler is not
        // picked again at the same instant. It also lets setInterval() in the handler win: a 100
        // ms timer firing at 100 ms is set to 200, and a new interval of 30 makes that 130.
        timer->fire();
        return;
    }
    // Moved out because erasing from oneShots_ destroys the entry. Both erasures come before the
    // call, so a wait inside fn cannot pick this entry again.
    auto fn = std::move(next->oneShot);
    scheduled_.erase(std::find(scheduled_.begin(), scheduled_.end(), next));
    oneShots_.erase(std::find_if(oneShots_.begin(), oneShots_.end(), [&](const auto& p) { return p.get() == next; }));
    fn();
}

void VirtualEventPump::drainPendingEvents()
{
    // Bounded: a handler that keeps posting work cannot hold time still for ever.
    constexpr int kMaxPasses = 64;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const int before = arrivals_->count;
        processPendingEventsOnce();
        // A pass that counted no arrival ends the drain: if the first delivers a queued call and
        // the second none, two passes run.
        if (arrivals_->count == before)
            return;
    }
}

void VirtualEventPump::waitForEvents(double remainingSeconds)
{
    drainPendingEvents();
    // Counted from the clock after the drain, as a handler run there may have waited and moved it.
    const std::int64_t deadline = clock_.nowMicros() + toMicros(remainingSeconds);
    const bool anyDue = std::any_of(scheduled_.begin(), scheduled_.end(),
                                    [&](const Scheduled* s) { return s->active && s->due <= deadline; });
    if (anyDue)
        fireNextDue(deadline);
    else
        clock_.advanceTo(deadline);
}

bool VirtualEventPump::runUntil(const std::function<bool()>& done, double maxSeconds)
{
    // Set before the drain, so time that handlers spend there counts against maxSeconds.
    const std::int64_t deadline = clock_.nowMicros() + toMicros(maxSeconds);
    drainPendingEvents();
    // Tested before the deadline, so a condition that comes true exactly at the limit still
    // succeeds.
    while (!done()) {
        if (clock_.nowMicros() >= deadline)
            return false;
        waitForEvents(static_cast<double>(deadline - clock_.nowMicros()) / 1e6);
    }
    return true;
}

void VirtualEventPump::expectModal(const QString& objectName, Responder responder)
{
    responders_.emplace_back(objectName, std::move(responder));
}

VirtualEventPump::Responder VirtualEventPump::takeResponder(const QString& name, bool& fallback)
{
    // The first match wins, so expectations with the same name are used up in the order they were
    // added. The fallback is copied out and stays for later windows.
    auto it = std::find_if(responders_.begin(), responders_.end(), [&](const auto& r) { return r.first == name; });
    fallback = it == responders_.end();
    if (fallback) {
        if (!fallback_)
            qFatal("Modal window '%s' opened, but no test responder expects it", qPrintable(name));
        return fallback_;
    }
    Responder responder = std::move(it->second);
    responders_.erase(it);
    return responder;
}

void VirtualEventPump::waitWhileOpen(const std::function<bool()>& open, const QString& name)
{
    const std::int64_t limit = clock_.nowMicros() + toMicros(kModalLimitSeconds);
    while (open()) {
        if (clock_.nowMicros() >= limit)
            qFatal("Modal window '%s' never closed", qPrintable(name));
        waitForEvents(static_cast<double>(limit - clock_.nowMicros()) / 1e6);
    }
}

void VirtualEventPump::runModal(Form& window)
{
    const WaitScope scope(*this);
    const QString name = window.objectName();
    modalsShown_ << name;
    bool fallback = false;
    // Taken before the window shows, so an unexpected one aborts without appearing.
    Responder responder = takeResponder(name, fallback);
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    if (responder)
        responder(window);
    // The responder may have closed the window already; then this returns without letting time
    // pass.
    waitWhileOpen([&window] { return window.isOpen(); }, name);
}

void VirtualEventPump::messageBox(QWidget* parent, const QString& title, const QString& text)
{
    const WaitScope scope(*this);
    const QString name = QStringLiteral("MessageBox");
    messageBoxes_.push_back({title, text});
    modalsShown_ << name;
    bool fallback = false;
    Responder responder = takeResponder(name, fallback);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setObjectName(name);
    box.setWindowModality(Qt::ApplicationModal);
    // Shown rather than run with exec(), whose own loop would not move the virtual clock.
    box.show();
    if (responder)
        responder(box);
    // A test's responder has acted once it returns; the fallback's box stays
    // up until its OK, its close box or its keys close it.
    if (fallback)
        waitWhileOpen([&box] { return box.isVisible(); }, name);
    // Closes a box that an expected responder left open.
    box.close();
}

} // namespace platform
