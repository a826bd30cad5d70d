#pragma once

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace platform {

class Clock;
class Form;
class Timer;

// How a timer is driven: a QTimer under the real clock, the scheduler under the virtual one.
class TimerBackend {
public:
    virtual ~TimerBackend() = default;
    virtual void changed() = 0; // Enabled or Interval changed
};

// The one place that decides how the program waits: pauses that keep handling
// events, one pass of pending events, modal windows and message boxes, timers.
class EventPump {
public:
    virtual ~EventPump() = default;

    virtual Clock& clock() = 0;

    // Returns once at least `seconds` have passed on the clock (also across
    // midnight); handles events meanwhile. 0 or less returns at once.
    void pause(float seconds);

    // Handles events until `done` holds or `seconds` have passed; true when it held.
    bool waitUntil(const std::function<bool()>& done, float seconds);

    // One non-blocking pass over the pending events. It counts as a wait: a
    // handler that lets events through may see the program closed meanwhile.
    virtual void processPendingEventsOnce() = 0;

    // Shows `window` modally and returns once it has closed.
    virtual void runModal(Form& window) = 0;

    // Exclamation icon, title, text, one OK button; returns when it is closed.
    virtual void messageBox(QWidget* parent, const QString& title, const QString& text) = 0;

    virtual std::unique_ptr<TimerBackend> makeTimerBackend(Timer& timer) = 0;

    // How many pauses, modal windows and passes over pending events are
    // waiting on the stack right now.
    int waitDepth() const { return waitDepth_; }

protected:
    // Counts a wait for as long as it lives.
    class WaitScope {
    public:
        explicit WaitScope(EventPump& pump) : pump_(pump) { ++pump_.waitDepth_; }
        ~WaitScope() { --pump_.waitDepth_; }
        WaitScope(const WaitScope&) = delete;
        WaitScope& operator=(const WaitScope&) = delete;

    private:
        EventPump& pump_;
    };

    // Handles events until something happened or `remainingSeconds` passed.
    virtual void waitForEvents(double remainingSeconds) = 0;

private:
    int waitDepth_ = 0;
};

} // namespace platform
