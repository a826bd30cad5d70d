#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkSender.h"
#include "records/SoundEffects.h"

namespace qz {

namespace {
const QString kHints[] = {
    QStringLiteral("Click This To Begin A 1-Player Game"),
    QStringLiteral("Click This To Begin A 2-Player Game"),
    QStringLiteral("Click This To Toggle Sound Effects"),
    QStringLiteral("Click This To Read The Online Help"),
};
} // namespace

AfterWait Program::ButtonBarClick(std::int16_t index)
{
    const WaitMarks start = waitMarks();
    frmGameBoard& f = *frmBoard_;
    if (PlaySoundEffect(Sfx::SoftPop).programEnded())
        return since(start);
    const auto startOfClick = [&](int unlitPicture) {
        frmGameBoard::showPicture(*f.imgButtonBar(static_cast<std::size_t>(index)), f.imlButtonBar, unlitPicture);
        f.lblButtonBar->setCaption(QString());
        f.imgButtonBar(1)->setEnabled(false);
        f.imgButtonBar(2)->setEnabled(false);
    };

    switch (index) {
    case 1:
        startOfClick(1);
        g.gGameType = GameTypeOnePlayer;
        g.gCurrentPlayer = 1;
        g.gLives1 = 3;
        g.gLives2 = 0;
        NewGame();
        DealRound().nothingToCheck();
        return since(start);
    case 2:
        break;
    case 3:
        ShowPreferences();
        return since(start);
    case 4:
        ShowHelp();
        return since(start);
    default:
        return since(start);
    }

    startOfClick(3);
    if (!(g.SlaveConnectFlag && g.gGameType == GameTypeLinked)) {
        if (ShowConnectWindow().programEnded())
            return since(start);
        if (g.gGameType == GameTypeOnePlayer) {
            f.imgButtonBar(1)->setEnabled(true);
            f.imgButtonBar(2)->setEnabled(true);
            return since(start);
        }
        if (g.gGameType == GameTypeLinked && g.gIsMaster) {
            // His old game ended as the set-up connected him. While he waits,
            // nothing he clicks may start a game or stop the hellos: that game
            // may have freed buttons 1 and 2 beneath the setup window, and a
            // test's answer would end the wait.
            f.imgButtonBar(1)->setEnabled(false);
            f.imgButtonBar(2)->setEnabled(false);
            f.cmdTestConnection->setEnabled(false);
            g.gStatusText = QStringLiteral("Waiting For Slave Player");
            f.lblButtonBar->setCaption(g.gStatusText);
            f.tmrButtonBar.setEnabled(true);
            return since(start);
        }
    }
    if (CheckVersions().programEnded())
        return since(start);
    // A linked start goes on only in the link it began in: a drop or a quit
    // during its pauses leaves the game to the buttons the drop enabled.
    // A slave that stayed linked may still hold a game of this master's: one
    // of this run (finished, abandoned at a drop, cut by a hello time-out), or
    // one of an earlier run of his program that ended without a word. Only
    // the master's new-game message starts its next one, so every linked
    // start sends it; a slave set up afresh ignores it (link/Handshake.cpp).
    if (g.gGameType == GameTypeLinked && g.gIsMaster) {
        // Nothing of the old game may go out after the message that ends it.
        EndGameUnderWay();
        send().newGame();
        g.gGameOver = false;
        // The slave sets its game up inside the handling of the message, before
        // it takes the deal, so the pause only lets the players see the new
        // game come: the first start of a run keeps a fresh pair's pace.
        if (gameBegunInThisRun_ && Pause(3.0f).linkChanged())
            return since(start);
        if (Pause(1.0f).linkChanged())
            return since(start);
        f.tmrButtonBar.setEnabled(false);
        if (PlaySoundEffect(Sfx::Connection).linkChanged())
            return since(start);
        f.lblButtonBar->setCaption(QStringLiteral("You Are Connected To The Slave Player"));
        f.cmdTestConnection->setEnabled(true);
        if (Pause(1.0f).linkChanged())
            return since(start);
    }
    g.gCurrentPlayer = 1;
    g.gLives1 = 3;
    g.gLives2 = 3;
    NewGame();
    DealRound().nothingToCheck();
    return since(start);
}

void Program::ButtonBarMouseMove(std::int16_t index)
{
    frmGameBoard& f = *frmBoard_;
    if (g.gHotButton != 2 * index) {
        // The hint shows whatever ran during the sound.
        PlaySoundEffect(Sfx::LightBulb).nothingToCheck();
        f.lblButtonBar->setCaption(kHints[index - 1]);
    }
    g.gHotButton = static_cast<std::int16_t>(2 * index);
    for (int i = 1; i <= 4; ++i)
        frmGameBoard::showPicture(*f.imgButtonBar(static_cast<std::size_t>(i)), f.imlButtonBar,
                                  i == index ? 2 * i : 2 * i - 1);
}

void Program::EndGameUnderWay()
{
    EndLinkWaits();
    CloseLostPlayerWindowUnchosen();
    endRoundUnderWay();
}

void Program::endRoundUnderWay()
{
    frmGameBoard& f = *frmBoard_;
    ++gameSerial_;
    ownRoundUnderWay_ = false;
    previewRunning_ = false;
    g.gRoundRunning = false;
    f.tmrRound.setEnabled(false);
    f.tmrFloaters.setEnabled(false);
    f.tmrRevive.setEnabled(false);
    g.gReviveStep = 0;
    f.tmrBeginButton.setEnabled(false);
    f.cmdBeginRound->setEnabled(false);
    f.cmdBeginRound->hide();
    // Preferences and help, closed to a running round, open with its end.
    f.imgButtonBar(3)->setEnabled(true);
    f.imgButtonBar(4)->setEnabled(true);
}

void Program::NewGame()
{
    frmGameBoard& f = *frmBoard_;
    f.lblStatistics->setEnabled(false);
    f.lblStatistics->hide();

    g.gRound1 = 1;
    g.gRound2 = 1;
    g.gScore1 = 0;
    g.gScore2 = 0;
    g.gHits1 = 0;
    g.gHits2 = 0;
    g.gMisses1 = 0;
    g.gMisses2 = 0;
    g.gExtraLives1 = 0;
    g.gExtraLives2 = 0;
    g.gNameAsked1 = false;
    g.gNameAsked2 = false;
    g.gGameOver = false;
    g.gScoreViewOnly = true;

    // The master's next game can come while a round of this computer's is
    // dealt or running: that round ends here, and every wait in it sees so.
    endRoundUnderWay();
    lastGameEnded_ = false;
    gameBegunInThisRun_ = true;
    // The master's relink, if one asked for this game, is answered.
    masterLinkedAgain_ = false;

    for (std::size_t n = 1; n <= 12; ++n) {
        platform::ImageControl& life = *f.imgLives(n);
        const bool firstThree = (n - 1) % 6 < 3;
        if (firstThree) {
            frmGameBoard::showPicture(life, f.imlButtonBar, 20);
            life.show();
        } else {
            life.hide();
        }
    }
    f.lblScore1->setCaption(scoreCaption(g.gScore1));
    f.lblScore2->setCaption(scoreCaption(g.gScore2));

    const bool secondPlayer = g.gGameType != GameTypeOnePlayer;
    f.lblPlayer2->setVisible(secondPlayer);
    f.lblScore2->setVisible(secondPlayer);
    f.lblLives2->setVisible(secondPlayer);
    if (!secondPlayer)
        for (std::size_t n = 7; n <= 12; ++n)
            f.imgLives(n)->hide();
    f.setHeightTwips(g.gGameType == GameTypeLinked ? frmGameBoard::kTallHeightTwips
                                                   : frmGameBoard::kShortHeightTwips);

    ClearBoard();
}

} // namespace qz
