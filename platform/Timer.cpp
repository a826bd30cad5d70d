/*
 * Keeps a timer's interval and enabled state and tells the backend only of real changes; the
 * backend calls back into fire().
 */
#include "platform/Timer.h"

#include "platform/EventPump.h"

namespace platform {

Timer::Timer(EventPump& pump, int intervalMs, std::function<void()> onTimer)
    : intervalMs_(intervalMs), onTimer_(std::move(onTimer))
{
    backend_ = pump.makeTimerBackend(*this);
}

Timer::~Timer() = default;

void Timer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    backend_->changed();
}

void Timer::setInterval(int intervalMs)
{
    if (intervalMs == intervalMs_)
        return;
    intervalMs_ = intervalMs;
    backend_->changed();
}

void Timer::fire()
{
    if (!isTicking() || inHandler_ || !onTimer_)
        return;
    // Stays set while the handler runs, since a handler that waits can bring the backend back
    // here.
    inHandler_ = true;
    onTimer_();
    inHandler_ = false;
}

} // namespace platform
