#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkControls.h"
#include "records/SoundEffects.h"

// The turn-over acknowledgement and the connection test: three tries six
// seconds apart, then the opponent counts as lost.

namespace qz {

namespace {

// One link test of a connection test, the first or a resend.
void sendTestTry(Program& p)
{
    frmGameBoard& f = p.board();
    ++p.state().gTestTries;
    p.send().linkTest();
    f.cmdTestConnection->setEnabled(false);
    // A resend keeps the rhythm of the first send.
    if (!f.tmrTestConnection.Enabled())
        f.tmrTestConnection.setEnabled(true);
}

} // namespace

void Program::StartTurnOverWait()
{
    frmGameBoard& f = *frmBoard_;
    g.gTurnTries = 0;
    f.tmrEndRound.setEnabled(true);
    f.cmdTestConnection->setEnabled(false);
    if (g.gTestTries > 0) {
        f.tmrTestConnection.setEnabled(false);
        f.lblButtonBar->setCaption(QStringLiteral("Connection Test Was Cancelled"));
        g.gTestTries = 0;
    }
}

void Program::EndLinkWaits()
{
    frmBoard_->tmrEndRound.setEnabled(false);
    frmBoard_->tmrTestConnection.setEnabled(false);
    g.gTurnTries = 0;
    g.gTestTries = 0;
    link_->turnOverUnanswered = false;
}

void Program::ResendTurnOverRequest()
{
    send().turnOverRequest(g.gCurrentPlayer, ownLives(g));
}

void Program::TurnOverTimer()
{
    frmGameBoard& f = *frmBoard_;
    const std::int16_t tries = g.gTurnTries;
    g.gTurnTries = static_cast<std::int16_t>(tries + 1);
    if (tries < 2) {
        // An acknowledgement handled during the sound stops the wait; this
        // resend starts it again, and its own acknowledgement stops it. A drop
        // or the master's new game ends the wait for good.
        if (const AfterWait sound = PlaySoundEffect(Sfx::UhOh); sound.linkChanged() || sound.gameChanged())
            return;
        f.lblButtonBar->setCaption(tries == 0 ? QStringLiteral("Opponent Isn't Responding, Trying Again")
                                              : QStringLiteral("Still No Reply, Trying 1 More Time"));
        ResendTurnOverRequest();
        if (!f.tmrEndRound.Enabled())
            f.tmrEndRound.setEnabled(true);
        return;
    }
    if (const AfterWait sound = PlaySoundEffect(Sfx::NotConnected); sound.linkChanged() || sound.gameChanged())
        return;
    f.lblButtonBar->setCaption(QStringLiteral("Your Opponent Got Disconnected"));
    f.tmrEndRound.setEnabled(false);
    g.gTurnTries = 0;
    g.gLostReason = LostReasonNoReply;
    link_->turnOverUnanswered = true;
    ShowLostPlayerWindow().nothingToCheck();
}

void Program::ReceiveTurnOver(const QString& payload)
{
    frmGameBoard& f = *frmBoard_;
    const auto named = static_cast<std::int16_t>(payload.left(1).toInt());
    // No turn passes while this computer's own round is dealt or running (the
    // request that dealt it comes again when its acknowledgement was lost, or
    // one of the game before the master's new one comes late), nor once the
    // game has ended here and until the next one begins, nor while a master
    // links again (a slave still in the old game asks on): whatever such a
    // message says is of a turn that has passed.
    const bool noTurnToPass = ownRoundUnderWay_ || gameEndedHere() || masterAwaitsReply();
    if (!noTurnToPass)
        g.gCurrentPlayer = named;
    if (payload.endsWith(u'2')) {
        f.tmrEndRound.setEnabled(false);
        f.cmdTestConnection->setEnabled(true);
        return;
    }
    // Acknowledged before any message of the deal goes out, and also when it
    // changes nothing: its sender stops asking.
    send().turnOverAck(named);
    if (noTurnToPass)
        return;
    opponentLives(g) = static_cast<std::int16_t>(payload.mid(1, 1).toInt());
    DealRound().nothingToCheck();
}

void Program::TestConnectionClick()
{
    SendConnectionTest();
}

void Program::SendConnectionTest()
{
    frmGameBoard& f = *frmBoard_;
    if (g.gTestTries == 0) {
        // Without a link there is nobody to test: after a drop the button can
        // still be clicked, and its test would end in the lost-player window.
        if (!link_->udpConnect.Active() || PlaySoundEffect(Sfx::SoftPop).linkChanged())
            return;
        f.lblButtonBar->setCaption(QStringLiteral("Testing Your Connection"));
    }
    sendTestTry(*this);
}

void Program::RetestConnection()
{
    frmGameBoard& f = *frmBoard_;
    f.lblButtonBar->setCaption(QStringLiteral("Trying To Reconnect"));
    // A new test, its resends six seconds apart from now.
    f.tmrTestConnection.setEnabled(false);
    g.gTestTries = 0;
    sendTestTry(*this);
}

void Program::TestConnectionTimer()
{
    frmGameBoard& f = *frmBoard_;
    switch (g.gTestTries) {
    case 1:
        f.lblButtonBar->setCaption(QStringLiteral("No Reply From Opponent, Trying Again"));
        SendConnectionTest();
        return;
    case 2:
        f.lblButtonBar->setCaption(QStringLiteral("Still No Reply, Trying 1 More Time"));
        SendConnectionTest();
        return;
    case 3:
        break;
    default:
        // No test runs: a tick left over from a test that ended.
        f.tmrTestConnection.setEnabled(false);
        return;
    }
    if (const AfterWait sound = PlaySoundEffect(Sfx::NotConnected); sound.linkChanged() || sound.gameChanged())
        return;
    f.lblButtonBar->setCaption(QStringLiteral("You're Not Connected To Your Opponent"));
    f.tmrTestConnection.setEnabled(false);
    f.cmdTestConnection->setEnabled(true);
    g.gTestTries = 0;
    g.gLostReason = LostReasonNoReply;
    ShowLostPlayerWindow().nothingToCheck();
}

void Program::ReceiveLinkTest(const QString& payload)
{
    frmGameBoard& f = *frmBoard_;
    if (payload == u'1') {
        send().linkTestReply();
        return;
    }
    f.tmrTestConnection.setEnabled(false);
    f.tmrButtonBar.setEnabled(false);
    f.cmdTestConnection->setEnabled(true);
    g.gTestTries = 0;
    if (PlaySoundEffect(Sfx::URConnected).linkChanged())
        return;
    f.lblButtonBar->setCaption(QStringLiteral("Your Are Connected To Your Opponent"));
}

} // namespace qz
