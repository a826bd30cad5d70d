#pragma once

#include "platform/Clock.h"
#include "platform/EventPump.h"

#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace platform {

// Time moves only while someone waits: a wait drains pending events, then jumps
// the clock to the next due timer or the deadline. A modal window runs the same
// loop until it closes, after the test's responder for it has acted.
class VirtualEventPump final : public EventPump {
public:
    using Responder = std::function<void(QWidget& window)>;

    struct MessageBoxRecord {
        QString title;
        QString text;
    };

    VirtualEventPump();
    ~VirtualEventPump() override;

    VirtualClock& virtualClock() { return clock_; }
    Clock& clock() override { return clock_; }
    void processPendingEventsOnce() override;
    void runModal(Form& window) override;
    void messageBox(QWidget* parent, const QString& title, const QString& text) override;
    std::unique_ptr<TimerBackend> makeTimerBackend(Timer& timer) override;

    // The next modal window named `objectName` ("MessageBox" for message
    // boxes) is handed to `responder`. A modal window nobody expects aborts,
    // unless there is a fallback.
    void expectModal(const QString& objectName, Responder responder);
    // Every modal window or message box that no responder expects is handed to
    // `fallback` once it shows; it then stays open, with events handled and
    // time passing, until something closes it. An empty one restores the abort.
    void setModalFallback(Responder fallback) { fallback_ = std::move(fallback); }
    int pendingExpectations() const { return static_cast<int>(responders_.size()); }
    const std::vector<MessageBoxRecord>& messageBoxes() const { return messageBoxes_; }
    QStringList modalsShown() const { return modalsShown_; }
    // Forgets the message boxes and modal windows shown so far: a long run
    // (a fuzzer) keeps its memory bounded.
    void forgetShownWindows()
    {
        messageBoxes_.clear();
        modalsShown_.clear();
    }

    // Runs `fn` once the clock reaches now + seconds (a one-shot event source).
    void after(double seconds, std::function<void()> fn);

    // Lets virtual time pass, as a pause at the top level would.
    void runFor(double seconds) { pause(static_cast<float>(seconds)); }
    // Waits until `done` holds; false when `maxSeconds` passed first.
    bool runUntil(const std::function<bool()>& done, double maxSeconds);

    double nowSeconds() const { return static_cast<double>(clock_.nowMicros()) / 1e6; }

    // Used by the timer backends.
    struct Scheduled;
    void reschedule(Timer& timer);
    void unschedule(Timer& timer);

protected:
    void waitForEvents(double remainingSeconds) override;

private:
    class ArrivalCounter;

    // Runs what handlers posted while they ran, and what that posted in turn,
    // before time moves on.
    void drainPendingEvents();
    // The responder for `name`; the fallback, if any, when no test expects it.
    Responder takeResponder(const QString& name, bool& fallback);
    void fireNextDue(std::int64_t upTo);
    void waitWhileOpen(const std::function<bool()>& open, const QString& name);

    VirtualClock clock_;
    std::vector<Scheduled*> scheduled_;
    std::uint64_t sequence_ = 0;
    std::deque<std::pair<QString, Responder>> responders_;
    Responder fallback_;
    std::vector<MessageBoxRecord> messageBoxes_;
    QStringList modalsShown_;
    std::vector<std::unique_ptr<Scheduled>> oneShots_;
    std::unique_ptr<ArrivalCounter> arrivals_;
};

} // namespace platform
