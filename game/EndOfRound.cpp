#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/WireMessages.h"
#include "records/SoundEffects.h"

namespace qz {

void Program::EndRound()
{
    frmGameBoard& f = *frmBoard_;
    const bool linked = g.gGameType == GameTypeLinked;
    const bool playerOne = g.gCurrentPlayer == 1;
    std::int16_t& round = playerOne ? g.gRound1 : g.gRound2;
    std::int32_t& score = playerOne ? g.gScore1 : g.gScore2;
    std::int16_t& lives = playerOne ? g.gLives1 : g.gLives2;
    platform::Label& scoreLabel = playerOne ? *f.lblScore1 : *f.lblScore2;

    if (g.gRoundWon) {
        ++round;
        if (linked)
            SendMessage(wire::msgRoundNumber(round));
        for (std::int16_t cell = 12; cell >= 1; --cell) {
            platform::ImageControl& timeCell = *f.imgTimeCell(static_cast<std::size_t>(cell));
            if (timeCell.isHidden())
                continue;
            timeCell.hide();
            if (linked)
                SendMessage(wire::msgTimeCell(cell));
            score += 700;
            scoreLabel.setCaption(QStringLiteral("SCORE ---> ") + QString::number(score));
            CheckExtraLife();
            if (linked)
                SendMessage(wire::msgScoreText(scoreLabel.caption()));
            PlaySoundEffect(Sfx::Purchase);
            Pause(0.6f);
        }
    } else {
        const auto image = static_cast<std::int16_t>(playerOne ? lives : lives + 6);
        --lives;
        if (linked)
            SendMessage(wire::msgLifeLost(image, lives));
        PlaySoundEffect(Sfx::Death);
        AnimateLifeLost(image);
        if (g.gBlackout) {
            Pause(1.0f);
            PlaySoundEffect(Sfx::Ding);
            for (std::int16_t i = 1; i <= g.gPieceCount; ++i) {
                platform::ImageControl& piece = *f.imgPiece(static_cast<std::size_t>(i));
                if (piece.isEnabled() && !piece.isHidden())
                    frmGameBoard::showPicture(piece, f.imlTiles, g.gPieces(static_cast<std::size_t>(i)).Kind);
            }
            Pause(2.5f);
        }
    }

    const std::int16_t livesAfterRound = lives;
    if (linked) {
        SendMessage(wire::msgTurnStats(playerOne ? g.gHits1 : g.gHits2, playerOne ? g.gMisses1 : g.gMisses2, score));
        if (g.gLives1 == 0 && g.gLives2 == 0)
            FinishPlayerGame();
    } else if (lives == 0) {
        FinishPlayerGame();
    }
    if (ended_)
        return; // the program ended while a window of the game's end was open
    f.imgButtonBar(3)->setEnabled(true);
    f.imgButtonBar(4)->setEnabled(true);
    if (g.gGameOver)
        return;

    if (g.gGameType != GameTypeOnePlayer) {
        if (playerOne)
            g.gCurrentPlayer = g.gLives2 > 0 ? 2 : 1;
        else
            g.gCurrentPlayer = g.gLives1 > 0 ? 1 : 2;
    }

    if (linked) {
        SendMessage(wire::msgTurnOverRequest(g.gCurrentPlayer, livesAfterRound));
        g.gTurnTries = 0;
        f.tmrEndRound.setEnabled(true);
        f.cmdTestConnection->setEnabled(false);
        if (g.gTestTries > 0) {
            f.tmrTestConnection.setEnabled(false);
            f.lblButtonBar->setCaption(QStringLiteral("Connection Test Was Cancelled"));
            g.gTestTries = 0;
        }
        ClearBoard();
        const bool ownPlayerAlone = g.gIsMaster ? (g.gLives1 > 0 && g.gLives2 == 0) : (g.gLives2 > 0 && g.gLives1 == 0);
        if (ownPlayerAlone)
            DealRound();
        return;
    }
    DealRound();
}

} // namespace qz
