#pragma once

#include <QDate>
#include <QDateTime>
#include <cstdint>

namespace platform {

// What the game reads of time: the seconds since midnight (the round clock and
// Pause wrap at midnight) and today's date (high-score entries).
class Clock {
public:
    virtual ~Clock() = default;
    virtual double secondsSinceMidnight() const = 0;
    virtual QDate today() const = 0;
};

class RealClock final : public Clock {
public:
    double secondsSinceMidnight() const override;
    QDate today() const override;
};

// Moves only when told; tests run whole rounds in milliseconds with it.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 1, 15), QTime(12, 0)));

    double secondsSinceMidnight() const override;
    QDate today() const override;

    std::int64_t nowMicros() const { return nowMicros_; }
    void advanceTo(std::int64_t micros);
    void setStart(const QDateTime& start);

private:
    QDateTime start_;
    std::int64_t startMicrosOfDay_ = 0;
    std::int64_t nowMicros_ = 0;
};

} // namespace platform
