#include "platform/EventPump.h"

#include "platform/Clock.h"

namespace platform {

void EventPump::pause(float seconds)
{
    constexpr double kDay = 86400.0;
    const WaitScope scope(*this);
    const double wait = seconds;
    const double start = clock().secondsSinceMidnight();
    for (;;) {
        const double now = clock().secondsSinceMidnight();
        double elapsed = now - start;
        if (now < start)
            elapsed += kDay;
        if (elapsed >= wait)
            return;
        waitForEvents(wait - elapsed);
    }
}

} // namespace platform
