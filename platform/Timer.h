#pragma once

#include <functional>
#include <memory>

namespace platform {

class EventPump;
class TimerBackend;

// A window timer: Interval in milliseconds, Enabled, and a Timer event.
// A tick that falls due while the previous tick's handler still runs (inside a
// pause of its own) is skipped rather than nested.
class Timer {
public:
    Timer(EventPump& pump, int intervalMs, std::function<void()> onTimer = {});
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    int Interval() const { return intervalMs_; }
    void setInterval(int intervalMs);
    void setHandler(std::function<void()> onTimer) { onTimer_ = std::move(onTimer); }

    bool isTicking() const { return enabled_ && intervalMs_ > 0; }
    bool inHandler() const { return inHandler_; }

    // Called by the backend when the interval has elapsed.
    void fire();

private:
    int intervalMs_;
    bool enabled_ = false;
    bool inHandler_ = false;
    std::function<void()> onTimer_;
    std::unique_ptr<TimerBackend> backend_;
};

} // namespace platform
