/*
 * Each wait notes the game, round and link marks, lets the event pump run, and returns an
 * AfterWait holding the marks from before. Handlers that run meanwhile can start another game or
 * end the program, so a caller asks the result before it touches game state again.
 */
#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkControls.h"
#include "platform/EventPump.h"
#include "platform/Form.h"

namespace qz {

// The checks read the program when they are asked, not when the wait returned, so a later change
// counts too.
bool AfterWait::programEnded() const
{
    return program_.ended_;
}

bool AfterWait::gameChanged() const
{
    return programEnded() || program_.gameSerial_ != before_.game;
}

// A stopped round counts as a change only if it was running when the wait began. A wait started
// between rounds therefore sees just a new serial.
bool AfterWait::roundChanged() const
{
    return gameChanged() || program_.roundSerial_ != before_.round
        || (before_.roundRunning && !program_.g.gRoundRunning);
}

bool AfterWait::linkChanged() const
{
    return programEnded() || program_.link_->generation != before_.link;
}

WaitMarks Program::waitMarks() const
{
    return {gameSerial_, roundSerial_, g.gRoundRunning, link_->generation};
}

AfterWait Program::Pause(float seconds)
{
    const WaitMarks start = waitMarks();
    services_.pump.pause(seconds);
    return since(start);
}

AfterWait Program::ProcessPendingEvents()
{
    const WaitMarks start = waitMarks();
    services_.pump.processPendingEventsOnce();
    return since(start);
}

AfterWait Program::ShowModal(platform::Form& window)
{
    const WaitMarks start = waitMarks();
    services_.pump.runModal(window);
    return since(start);
}

AfterWait Program::ShowMessageBox(const QString& title, const QString& text)
{
    const WaitMarks start = waitMarks();
    services_.pump.messageBox(frmBoard_.get(), title, text);
    return since(start);
}

AfterWait Program::WaitUntil(const std::function<bool()>& done, float seconds)
{
    const WaitMarks start = waitMarks();
    services_.pump.waitUntil(done, seconds);
    return since(start);
}

} // namespace qz
