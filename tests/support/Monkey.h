#pragma once

#include "platform/VirtualEventPump.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

class QWidget;
class QWindow;

namespace qz::test {

// Random input for every window that is open, whichever program or part of it
// opened it: clicks, double clicks and pointer moves, keys (Tab, Enter, Escape,
// Alt and Ctrl chords, letters, characters beyond ASCII), a clipboard that is
// empty, cleared or full, and close boxes. The events come one by one on the
// virtual clock, each some time after the last, so timers run between them and
// an event lands inside whatever waits then: a pause, a modal window. Input
// goes through the window system's path, so a window that a modal window blocks
// gets none, as on a real screen.
//
// Every modal window or message box that no test expects is handed to the
// monkey: it stays open and gets events like every other window until it
// closes, or until the monkey gives up on it and closes it.
//
// One seed always gives the same run; a failure names the seed and the event.
class Monkey {
public:
    Monkey(platform::VirtualEventPump& pump, std::uint32_t seed, int events);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Sends the first event at once and schedules the rest.
    void start();
    bool spent() const { return sent_ >= events_ || !faults_.isEmpty(); }
    int sent() const { return sent_; }
    std::uint32_t seed() const { return seed_; }
    // "seed 7, event 1234", and how to replay it.
    QString where() const;
    // What went wrong while the events ran; the monkey stops at the first.
    const QStringList& faults() const { return faults_; }

private:
    // With QZ_MONKEY_TRACE set, every event is told as it is sent.
    void trace(const QString& what);
    void fire();
    void act();
    void click(bool twice);
    void movePointer();
    void pressKey();
    void pressMnemonic(QWindow& window, QChar letter);
    void changeClipboard();
    // A window whose close box is to be pressed, or none this time.
    QWindow* pickCloseBox();
    void pressCloseBox();
    void closeBoxThenClick();
    void checkFocus();
    void handleModal(QWidget& window);
    double nextDelay();

    // The open top-level windows, always in the same order.
    std::vector<QWindow*> openWindows() const;
    QWindow* pickWindow();
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    bool chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p; }
    double between(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random_); }

    platform::VirtualEventPump& pump_;
    std::uint32_t seed_;
    int events_;
    int sent_ = 0;
    std::mt19937 random_;
    bool tracing_;
    // The last event told, so that one which found nothing to act on is told too.
    int lastTraced_ = 0;
    QStringList faults_;
    // Modal windows handed to the monkey, to bound their nesting.
    std::vector<QPointer<QWidget>> modals_;
    // Queued input runs from here, when the event loop next gets to it.
    QObject queue_;
    // Events still scheduled when the monkey goes find it gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace qz::test
