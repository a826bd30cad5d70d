/*
 * Implements the two timed waits on top of the virtual event passes. Both measure elapsed time on
 * the pump's clock, and a WaitScope keeps waitDepth() raised until they return, also by an
 * exception.
 */
#include "platform/EventPump.h"

#include "platform/Clock.h"

namespace platform {

namespace {

constexpr double kDay = 86400.0;

// Seconds since `start`, also across midnight.
double secondsSince(Clock& clock, double start)
{
    const double now = clock.secondsSinceMidnight();
    // From 86399.5 to 0.25 gives 0.25 - 86399.5 + 86400 = 0.75 seconds. A wait must therefore stay
    // shorter than a day.
    return now < start ? now - start + kDay : now - start;
}

} // namespace

void EventPump::pause(float seconds)
{
    const WaitScope scope(*this);
    const double wait = seconds;
    const double start = clock().secondsSinceMidnight();
    for (;;) {
        const double elapsed = secondsSince(clock(), start);
        if (elapsed >= wait)
            return;
        // This may return early after an event, so the loop measures again and waits for the rest.
        waitForEvents(wait - elapsed);
    }
}

bool EventPump::waitUntil(const std::function<bool()>& done, float seconds)
{
    const WaitScope scope(*this);
    const double wait = seconds;
    const double start = clock().secondsSinceMidnight();
    for (;;) {
        if (done())
            return true;
        // What is already pending may be the awaited event: no time passes for it.
        processPendingEventsOnce();
        if (done())
            return true;
        const double elapsed = secondsSince(clock(), start);
        if (elapsed >= wait)
            return false;
        waitForEvents(wait - elapsed);
    }
}

} // namespace platform
