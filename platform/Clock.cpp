/*
 * Gives the time of day and the date either from the system or from a microsecond counter that
 * advanceTo() moves forward and setStart() puts back to zero.
 */
#include "platform/Clock.h"

#include <QTime>

namespace platform {

namespace {
constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;
}

double RealClock::secondsSinceMidnight() const
{
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

QDate RealClock::today() const
{
    return QDate::currentDate();
}

VirtualClock::VirtualClock(QDateTime start)
{
    setStart(start);
}

void VirtualClock::setStart(const QDateTime& start)
{
    start_ = start;
    startMicrosOfDay_ = static_cast<std::int64_t>(start.time().msecsSinceStartOfDay()) * 1000;
    nowMicros_ = 0;
}

double VirtualClock::secondsSinceMidnight() const
{
    // A start at 23:59:59 advanced by 2,000,000 microseconds wraps to 1.0 here, while today()
    // moves on by one day.
    return static_cast<double>((startMicrosOfDay_ + nowMicros_) % kMicrosPerDay) / 1e6;
}

QDate VirtualClock::today() const
{
    return start_.date().addDays((startMicrosOfDay_ + nowMicros_) / kMicrosPerDay);
}

void VirtualClock::advanceTo(std::int64_t micros)
{
    if (micros > nowMicros_)
        nowMicros_ = micros;
}

} // namespace platform
