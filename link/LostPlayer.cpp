#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkControls.h"
#include "link/frmDeadPlayer.h"
#include "records/SoundEffects.h"

#include <QPointer>

namespace qz {

namespace {

QString reasonText(const GameState& g)
{
    if (g.gLostReason == LostReasonQuit) {
        const QStringList lines{
            QStringLiteral("Your opponent has just quit the game,"),
            QStringLiteral("skipping the proper end of game procedure."),
            QStringLiteral("Unfortunately you can not reconnect, so"),
            QStringLiteral("you must drop your opponent to continue."),
        };
        return lines.join(g.gCrLf) + g.gCrLf;
    }
    const QStringList lines{
        QStringLiteral("After several attempts to communicate with"),
        QStringLiteral("your opponent, no reply was recieved. This"),
        QStringLiteral("usually means that your opponent (or you)"),
        QStringLiteral("got disconnected or are having computer"),
        QStringLiteral("problems. You can drop your opponent now"),
        QStringLiteral("and play out your part of the game or keep"),
        QStringLiteral("trying to restore the connection."),
        QString(),
        QStringLiteral("What do you want to do?"),
    };
    return lines.join(g.gCrLf);
}

// The label and the buttons for the reason that stands now.
void showReason(frmDeadPlayer& w, const GameState& g)
{
    w.cmdDrop->setEnabled(true);
    w.cmdRestore->setEnabled(g.gLostReason != LostReasonQuit);
    w.lblDeadPlayer->setCaption(reasonText(g));
}

void deadPlayerLoad(frmDeadPlayer& w, const GameState& g)
{
    w.mDropOpponent = true;
    w.centre();
    showReason(w, g);
}

void choiceClick(Program& p, const QPointer<frmDeadPlayer>& w, bool drop)
{
    if (!w)
        return;
    w->mDropOpponent = drop;
    // The window was waited for: it closes whatever ran during the sound.
    p.PlaySoundEffect(Sfx::SoftPop).nothingToCheck();
    if (w)
        w->close();
}

void reconnect(Program& p)
{
    p.ResendTurnOverRequest();
    p.board().lblButtonBar->setCaption(QStringLiteral("Trying To Reconnect"));
    p.state().gTurnTries = 0;
    p.board().tmrEndRound.setEnabled(true);
}

// The link ends here: a game on one computer from now on, nothing more
// received or sent, no wait of the link left, the chat row out of sight.
void endLink(Program& p)
{
    GameState& g = p.state();
    g.gGameType = GameTypeLocal;
    g.SlaveConnectFlag = false;
    if (p.link().udpConnect.Active())
        p.link().udpConnect.setActive(false);
    p.EndLinkWaits();
    p.board().setHeightTwips(frmGameBoard::kShortHeightTwips);
}

void dropOpponent(Program& p)
{
    GameState& g = p.state();
    frmGameBoard& f = p.board();
    endLink(p);
    const std::size_t firstLifeOfOpponent = g.gIsMaster ? 7 : 1;
    if (g.gIsMaster) {
        g.gCurrentPlayer = 1;
        g.gLives2 = 0;
        g.gNameAsked2 = true;
    } else {
        g.gCurrentPlayer = 2;
        g.gLives1 = 0;
        g.gNameAsked1 = true;
    }
    for (std::size_t n = firstLifeOfOpponent; n < firstLifeOfOpponent + 6; ++n)
        f.imgLives(n)->hide();
    // A round of this player's that is under way plays on and keeps the turn
    // when it ends; a second deal would lay a board under its running clock.
    // Without lives of his own nobody has any left: the game ends as it does
    // with the loss of the last life.
    if (ownLives(g) > 0) {
        if (!p.ownRoundUnderWay() && p.DealRound().programEnded())
            return;
    } else if (p.FinishPlayerGame().programEnded()) {
        return;
    }
    for (std::size_t i = 1; i <= 4; ++i)
        f.imgButtonBar(i)->setEnabled(true);
}

} // namespace

void Program::CloseLostPlayerWindowUnchosen()
{
    if (link_->deadPlayer && link_->deadPlayer->isOpen())
        link_->deadPlayer->endSilently();
}

AfterWait Program::ShowLostPlayerWindow()
{
    const WaitMarks start = waitMarks();
    // A reason that comes while the window is open is shown in it; its choice stands for both.
    if (link_->deadPlayer && link_->deadPlayer->isOpen()) {
        showReason(*link_->deadPlayer, g);
        return since(start);
    }
    // A child of the main window, so that the program's end closes it too.
    frmDeadPlayer window(frmBoard_.get());
    const QPointer<frmDeadPlayer> pointer(&window);
    link_->deadPlayer = pointer;
    QObject::connect(window.cmdDrop, &QPushButton::clicked, this, [this, pointer] { choiceClick(*this, pointer, true); });
    QObject::connect(window.cmdRestore, &QPushButton::clicked, this,
                     [this, pointer] { choiceClick(*this, pointer, false); });
    window.setUnloadHandler([this, &window] {
        // Out of sight at once: the drop may ask a name before the closing ends.
        window.hide();
        // An opponent who quit while the reconnect was being chosen cannot be reconnected.
        const bool drop = window.mDropOpponent || g.gLostReason == LostReasonQuit;
        // Only a request that is still waiting for its answer is sent again;
        // sent after a failed test, it would clear the other board under the round.
        const bool requestPending = link_->turnOverUnanswered || frmBoard_->tmrEndRound.Enabled();
        link_->turnOverUnanswered = false;
        if (drop)
            dropOpponent(*this);
        else if (requestPending)
            reconnect(*this);
        else
            RetestConnection();
    });
    deadPlayerLoad(window, g);
    ShowModal(window).nothingToCheck();
    return since(start);
}

void Program::ReceiveQuit(const QString&)
{
    // Between two games (the master's start pauses included) there is nothing
    // to drop or play out: the link ends quietly, and this player may play
    // alone or link again. The game that ended stays as it ended.
    if (gameEndedHere()) {
        CloseLostPlayerWindowUnchosen();
        endLink(*this);
        frmBoard_->imgButtonBar(1)->setEnabled(true);
        frmBoard_->imgButtonBar(2)->setEnabled(true);
        return;
    }
    g.gLostReason = LostReasonQuit;
    ShowLostPlayerWindow().nothingToCheck();
}

} // namespace qz
