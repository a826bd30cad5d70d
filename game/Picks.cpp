/*
 * Runs a round from the begin click to its last pair. The tiles are shown for two seconds and
 * covered, and from then on clicks are taken two at a time: equal kinds score and leave play,
 * unequal ones cost points and are covered again. Waits inside these methods let further clicks
 * in, so gPickBusy and previewRunning_ decide whether a click counts. Finding the last pair leads
 * on to EndRound.
 */
#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkSender.h"
#include "records/SoundEffects.h"

namespace qz {

void Program::BeginRoundClick()
{
    frmGameBoard& f = *frmBoard_;
    g.gRoundRunning = true;
    ++roundSerial_;
    // Must be set before the first wait: gRoundRunning is already true, so a click during the
    // sound would otherwise count as a pick.
    previewRunning_ = true;
    if (PlaySoundEffect(Sfx::SoftPop).gameChanged())
        return;
    g.gTimeCellsLeft = 12;
    for (std::size_t cell = 1; cell <= 12; ++cell)
        f.imgTimeCell(cell)->setVisible(true);
    f.imgButtonBar(3)->setEnabled(false);
    f.imgButtonBar(4)->setEnabled(false);
    frmGameBoard::showPicture(*f.imgButtonBar(3), f.imlButtonBar, 5);
    frmGameBoard::showPicture(*f.imgButtonBar(4), f.imlButtonBar, 7);
    for (std::int16_t i = 1; i <= g.gPieceCount; ++i) {
        platform::ImageControl& piece = *f.imgPiece(static_cast<std::size_t>(i));
        const std::int16_t kind = g.gPieces(static_cast<std::size_t>(i)).Kind;
        if (kind != NoTile) {
            frmGameBoard::showPicture(piece, f.imlTiles, kind);
            piece.setVisible(true);
        } else {
            piece.hide();
        }
    }
    f.cmdBeginRound->setEnabled(false);
    f.cmdBeginRound->hide();
    f.tmrBeginButton.setEnabled(false);
    f.tmrButtonBar.setEnabled(false);
    f.lblButtonBar->setCaption(QString());
    const AfterWait preview = Pause(2.0f);
    // Clicks during the preview are dropped: the faces are still showing.
    previewRunning_ = false;
    if (preview.gameChanged())
        return;
    // The round timer starts once the faces are covered, so the preview costs the player no time.
    CoverAllPieces();
    f.tmrRound.setEnabled(true);
    if (g.gFloaters)
        f.tmrFloaters.setEnabled(true);
    g.gPickCount = 0;
    g.gFirstPick = 0;
    g.gSecondPick = 0;
    send().roundBegun();
}

// The sign alone decides the statistics: 300 counts as a hit, -75 as a miss, and 0 would be a miss
// too. The score may fall below zero.
void Program::scorePick(std::int32_t points)
{
    std::int32_t& score = g.gCurrentPlayer == 1 ? g.gScore1 : g.gScore2;
    platform::Label& label = g.gCurrentPlayer == 1 ? *frmBoard_->lblScore1 : *frmBoard_->lblScore2;
    score += points;
    label.setCaption(scoreCaption(score));
    if (points > 0)
        ++(g.gCurrentPlayer == 1 ? g.gHits1 : g.gHits2);
    else
        ++(g.gCurrentPlayer == 1 ? g.gMisses1 : g.gMisses2);
}

void Program::PieceClick(std::int16_t index)
{
    if (g.gPickBusy || !g.gRoundRunning || previewRunning_)
        return;
    frmGameBoard& f = *frmBoard_;
    g.gPickBusy = true;
    // A pick that waited while its round ended must not act on the next one.
    const auto abandon = [this] { g.gPickBusy = false; };

    ++g.gPickCount;
    platform::ImageControl& piece = *f.imgPiece(static_cast<std::size_t>(index));
    frmGameBoard::showPicture(piece, f.imlTiles, g.gPieces(static_cast<std::size_t>(index)).Kind);
    // A disabled piece takes no click, so it cannot be paired with itself.
    piece.setEnabled(false);

    if (g.gPickCount == 1) {
        g.gFirstPick = index;
        if (PlaySoundEffect(Sfx::SoftPop).roundChanged())
            return abandon();
        send().pick(index, 1);
    } else {
        g.gSecondPick = index;
        platform::ImageControl& firstPiece = *f.imgPiece(static_cast<std::size_t>(g.gFirstPick));
        const platform::Label& scoreLabel = g.gCurrentPlayer == 1 ? *f.lblScore1 : *f.lblScore2;
        // Only equal numbers match: kind 3 and its mirror 13 are a miss.
        const bool pair = g.gPieces(static_cast<std::size_t>(g.gFirstPick)).Kind
                          == g.gPieces(static_cast<std::size_t>(g.gSecondPick)).Kind;
        send().pick(index, 2);
        if (pair) {
            --g.gPairsLeft;
            const bool lastPair = g.gPairsLeft == 0;
            if (lastPair) {
                // Stopped before the waits below, so that time cannot run out on a round already
                // won.
                f.tmrRound.setEnabled(false);
                f.tmrFloaters.setEnabled(false);
                const QString& name = g.gCurrentPlayer == 1 ? g.gName1 : g.gName2;
                const std::int16_t round = g.gCurrentPlayer == 1 ? g.gRound1 : g.gRound2;
                f.lblButtonBar->setCaption(name + QStringLiteral(" Congrats  --> Round-") + QString::number(round)
                                           + QStringLiteral(" Completed !"));
                send().statusText(f.lblButtonBar->caption());
            }
            // The last pair has stopped the clock itself: only the program's end or a new game stops it.
            const auto stopsHere = [lastPair](const AfterWait& waited) {
                return lastPair ? waited.gameChanged() : waited.roundChanged();
            };
            if (stopsHere(PlaySoundEffect(Sfx::Purchase)))
                return abandon();
            scorePick(300);
            CheckExtraLife();
            send().scoreText(scoreLabel.caption());
            if (stopsHere(Pause(0.15f)))
                return abandon();
            // In a blackout round found pieces look just like covered ones; they stay disabled
            // either way.
            for (platform::ImageControl* shown : {&firstPiece, &piece}) {
                if (g.gBlackout)
                    frmGameBoard::showPicture(*shown, f.imlTiles, NoTile);
                else
                    shown->hide();
            }
        } else {
            // The waits run in this order and the first to report a changed round skips the rest,
            // so no points are taken for a round that is over.
            if (PlaySoundEffect(Sfx::Error).roundChanged() || Pause(0.15f).roundChanged()
                || ProcessPendingEvents().roundChanged())
                return abandon();
            scorePick(-75);
            send().scoreText(scoreLabel.caption());
            for (platform::ImageControl* shown : {&firstPiece, &piece}) {
                frmGameBoard::showPicture(*shown, f.imlTiles, NoTile);
                shown->setEnabled(true);
            }
        }
        // Reached after a second pick only; after a first one the count stays 1 and gFirstPick
        // waits for its partner.
        g.gFirstPick = 0;
        g.gSecondPick = 0;
        g.gPickCount = 0;
    }

    if (g.gPairsLeft == 0) {
        // EndRound reads this flag to choose between the time bonus and the lost life.
        g.gRoundWon = true;
        g.gRoundRunning = false;
        if (PlaySoundEffect(Sfx::Whoopie).gameChanged() || Pause(2.0f).gameChanged())
            return abandon();
        // gPickBusy stays set while EndRound runs, so clicks are ignored through its waits and the
        // next deal.
        if (EndRound().gameChanged())
            return abandon();
    }
    g.gPickBusy = false;
}

} // namespace qz
