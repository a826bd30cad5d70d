/*
 * Gives the link's entry points bodies that mostly do nothing, so that callers run on without a
 * link. Those that return an AfterWait measure from marks taken at that very moment, as no wait
 * has run in them. The turn-over wait alone changes timers and controls.
 */
#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkControls.h"

// Placeholders while the link's handlers are built.

namespace qz {

AfterWait Program::ShowConnectWindow()
{
    g.gGameType = GameTypeLocal;
    return since(waitMarks());
}

void Program::ReportConnectError() {}
void Program::ButtonBarTimer() {}
AfterWait Program::CheckVersions() { return since(waitMarks()); }
void Program::ReceiveHello(const QString&) {}
void Program::ReceiveVersionMismatch(const QString&) {}
void Program::ReceiveNewGame(const QString&) {}
void Program::DataIn(const QString&, const QString&, std::int16_t) {}
AfterWait Program::ShowOpponentPick(std::int16_t, std::int16_t) { return since(waitMarks()); }
// Starts the count of tries afresh and lets tmrEndRound run; the test button goes off so that no
// link test is begun from it during the wait.
void Program::StartTurnOverWait()
{
    frmGameBoard& f = *frmBoard_;
    g.gTurnTries = 0;
    f.tmrEndRound.setEnabled(true);
    f.cmdTestConnection->setEnabled(false);
    // A count above zero means a link test is under way. With gTestTries at 2, its timer stops,
    // the caption reports the cancelling and the count returns to 0; at 0 the caption stays as it
    // was.
    if (g.gTestTries > 0) {
        f.tmrTestConnection.setEnabled(false);
        f.lblButtonBar->setCaption(QStringLiteral("Connection Test Was Cancelled"));
        g.gTestTries = 0;
    }
}
void Program::ResendTurnOverRequest() {}
void Program::TurnOverTimer() {}
void Program::ReceiveTurnOver(const QString&) {}
void Program::TestConnectionClick() {}
void Program::SendConnectionTest() {}
void Program::TestConnectionTimer() {}
void Program::ReceiveLinkTest(const QString&) {}
AfterWait Program::ShowLostPlayerWindow() { return since(waitMarks()); }
void Program::ReceiveQuit(const QString&) {}
void Program::MessageKeyDown(int) {}
void Program::ReceiveChat(const QString&) {}
void Program::ReadMessageTimer() {}
void Program::ReadMessageClick() {}
void Program::IpAddressClick() {}
void Program::LookupComplete() {}

} // namespace qz
