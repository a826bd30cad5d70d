/*
 * Drives timers, pauses and modal windows from Qt's real event loop. Each Timer gets a precise
 * QTimer through its backend, whose timeouts lead to fire(). Waits sleep in processEvents(), and
 * modal windows run a nested loop until they close.
 */
#include "platform/RealEventPump.h"

#include "platform/Form.h"
#include "platform/Timer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <cmath>

namespace platform {

namespace {

class QtTimerBackend final : public TimerBackend {
public:
    explicit QtTimerBackend(Timer& timer) : timer_(timer)
    {
        qtimer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&qtimer_, &QTimer::timeout, [this] { timer_.fire(); });
    }
    void changed() override
    {
        // start() also restarts a running QTimer, so a new interval counts from now.
        if (timer_.isTicking())
            qtimer_.start(timer_.Interval());
        else
            qtimer_.stop();
    }

private:
    Timer& timer_;
    QTimer qtimer_;
};

} // namespace

void RealEventPump::processPendingEventsOnce()
{
    const WaitScope scope(*this);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void RealEventPump::waitForEvents(double remainingSeconds)
{
    // The wake-up timer bounds the blocking wait by the deadline.
    QTimer wake;
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
    // Rounded up: 0.0004 s is 0.4 ms and gives 1 ms, where cutting it to 0 would wake at once.
    wake.start(static_cast<int>(std::ceil(remainingSeconds * 1000.0)));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void RealEventPump::runModal(Form& window)
{
    const WaitScope scope(*this);
    QEventLoop loop;
    QObject::connect(&window, &Form::closed, &loop, &QEventLoop::quit);
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    window.raise();
    window.activateWindow();
    // A quit() before exec() has no effect, so a window already closed by now must not enter the
    // loop, or it would never end.
    if (window.isOpen())
        loop.exec();
}

void RealEventPump::messageBox(QWidget* parent, const QString& title, const QString& text)
{
    const WaitScope scope(*this);
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

std::unique_ptr<TimerBackend> RealEventPump::makeTimerBackend(Timer& timer)
{
    return std::make_unique<QtTimerBackend>(timer);
}

} // namespace platform
