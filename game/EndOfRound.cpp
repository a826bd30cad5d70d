/*
 * Settles a finished round and passes the turn. A won round pays for the time cells still showing,
 * a lost one costs a life; then the game ends if no lives are left, or the next player is chosen
 * and a round is dealt here or on the other computer. Sounds and pauses let other events in, so
 * the code leaves as soon as one of them reports a changed game.
 */
#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkSender.h"
#include "records/SoundEffects.h"

namespace qz {

AfterWait Program::EndRound()
{
    const WaitMarks start = waitMarks();
    frmGameBoard& f = *frmBoard_;
    const bool playerOne = g.gCurrentPlayer == 1;
    std::int16_t& round = playerOne ? g.gRound1 : g.gRound2;
    std::int32_t& score = playerOne ? g.gScore1 : g.gScore2;
    std::int16_t& lives = playerOne ? g.gLives1 : g.gLives2;
    platform::Label& scoreLabel = playerOne ? *f.lblScore1 : *f.lblScore2;

    if (g.gRoundWon) {
        ++round;
        send().roundNumber(round);
        for (std::int16_t cell = 12; cell >= 1; --cell) {
            platform::ImageControl& timeCell = *f.imgTimeCell(static_cast<std::size_t>(cell));
            if (timeCell.isHidden())
                continue;
            timeCell.hide();
            send().timeCell(cell);
            score += 700;
            scoreLabel.setCaption(scoreCaption(score));
            // Checked after each cell because one call awards at most one life. Five cells left
            // add 3500 points in steps of 700.
            CheckExtraLife();
            send().scoreText(scoreLabel.caption());
            if (PlaySoundEffect(Sfx::Purchase).gameChanged() || Pause(0.6f).gameChanged())
                return since(start);
        }
    } else {
        // Worked out before the subtraction, since it names the life being lost: player 2 with
        // three lives uses image 9 and drops to 2.
        const auto image = static_cast<std::int16_t>(playerOne ? lives : lives + 6);
        --lives;
        send().lifeLost(image, lives);
        if (PlaySoundEffect(Sfx::Death).gameChanged() || AnimateLifeLost(image).gameChanged())
            return since(start);
        if (g.gBlackout) {
            if (Pause(1.0f).gameChanged() || PlaySoundEffect(Sfx::Ding).gameChanged())
                return since(start);
            for (std::int16_t i = 1; i <= g.gPieceCount; ++i) {
                platform::ImageControl& piece = *f.imgPiece(static_cast<std::size_t>(i));
                // Found pieces stay visible but disabled in a blackout round, so the enabled test
                // leaves them covered.
                if (piece.isEnabled() && !piece.isHidden())
                    frmGameBoard::showPicture(piece, f.imlTiles, g.gPieces(static_cast<std::size_t>(i)).Kind);
            }
            if (Pause(2.5f).gameChanged())
                return since(start);
        }
    }

    // Read afresh after the waits: the opponent may have been dropped meanwhile.
    const auto linked = [this] { return g.gGameType == GameTypeLinked; };
    const std::int16_t livesAfterRound = lives;
    if (linked()) {
        send().turnStats(playerOne ? g.gHits1 : g.gHits2, playerOne ? g.gMisses1 : g.gMisses2, score);
        // A linked game is finished when both players are out; in the other games each player is
        // finished on running out of lives.
        if (g.gLives1 == 0 && g.gLives2 == 0 && FinishPlayerGame().gameChanged())
            return since(start);
    } else if (lives == 0 && FinishPlayerGame().gameChanged()) {
        return since(start);
    }
    f.imgButtonBar(3)->setEnabled(true);
    f.imgButtonBar(4)->setEnabled(true);
    ownRoundUnderWay_ = false;
    if (g.gGameOver)
        return since(start);

    if (g.gGameType != GameTypeOnePlayer) {
        if (playerOne)
            g.gCurrentPlayer = g.gLives2 > 0 ? 2 : 1;
        else
            g.gCurrentPlayer = g.gLives1 > 0 ? 1 : 2;
    }

    if (linked()) {
        send().turnOverRequest(g.gCurrentPlayer, livesAfterRound);
        StartTurnOverWait();
        ClearBoard();
        // With the opponent out the turn has stayed here, so this computer deals again itself.
        if (ownLives(g) > 0 && opponentLives(g) == 0)
            DealRound().nothingToCheck();
        return since(start);
    }
    DealRound().nothingToCheck();
    return since(start);
}

} // namespace qz
