#pragma once

#include "platform/Clock.h"
#include "platform/EventPump.h"

namespace platform {

// Waits block in the event loop until the next event or the deadline, so a
// pause costs no CPU.
class RealEventPump final : public EventPump {
public:
    Clock& clock() override { return clock_; }
    void processPendingEventsOnce() override;
    void runModal(Form& window) override;
    void messageBox(QWidget* parent, const QString& title, const QString& text) override;
    std::unique_ptr<TimerBackend> makeTimerBackend(Timer& timer) override;

protected:
    void waitForEvents(double remainingSeconds) override;

private:
    RealClock clock_;
};

} // namespace platform
