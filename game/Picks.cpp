#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/WireMessages.h"
#include "records/SoundEffects.h"

namespace qz {

void Program::BeginRoundClick()
{
    frmGameBoard& f = *frmBoard_;
    g.gRoundRunning = true;
    ++roundSerial_;
    previewRunning_ = true;
    PlaySoundEffect(Sfx::SoftPop);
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
    Pause(2.0f);
    // Clicks during the preview are dropped: the faces are still showing.
    previewRunning_ = false;
    CoverAllPieces();
    f.tmrRound.setEnabled(true);
    if (g.gFloaters)
        f.tmrFloaters.setEnabled(true);
    g.gPickCount = 0;
    g.gFirstPick = 0;
    g.gSecondPick = 0;
    if (g.gGameType == GameTypeLinked)
        SendMessage(wire::msgRoundBegun());
}

bool Program::pickOutlivedItsRound(std::uint32_t roundSerial) const
{
    return !g.gRoundRunning || roundSerial != roundSerial_;
}

void Program::scorePick(std::int32_t points)
{
    std::int32_t& score = g.gCurrentPlayer == 1 ? g.gScore1 : g.gScore2;
    platform::Label& label = g.gCurrentPlayer == 1 ? *frmBoard_->lblScore1 : *frmBoard_->lblScore2;
    score += points;
    label.setCaption(QStringLiteral("SCORE ---> ") + QString::number(score));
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
    const bool linked = g.gGameType == GameTypeLinked;
    const std::uint32_t serial = roundSerial_;
    g.gPickBusy = true;
    const auto abandon = [this] { g.gPickBusy = false; };

    ++g.gPickCount;
    platform::ImageControl& piece = *f.imgPiece(static_cast<std::size_t>(index));
    frmGameBoard::showPicture(piece, f.imlTiles, g.gPieces(static_cast<std::size_t>(index)).Kind);
    piece.setEnabled(false);

    if (g.gPickCount == 1) {
        g.gFirstPick = index;
        PlaySoundEffect(Sfx::SoftPop);
        if (pickOutlivedItsRound(serial))
            return abandon();
        if (linked)
            SendMessage(wire::msgPick(index, 1));
    } else {
        g.gSecondPick = index;
        platform::ImageControl& firstPiece = *f.imgPiece(static_cast<std::size_t>(g.gFirstPick));
        const platform::Label& scoreLabel = g.gCurrentPlayer == 1 ? *f.lblScore1 : *f.lblScore2;
        const bool pair = g.gPieces(static_cast<std::size_t>(g.gFirstPick)).Kind
                          == g.gPieces(static_cast<std::size_t>(g.gSecondPick)).Kind;
        if (linked)
            SendMessage(wire::msgPick(index, 2));
        if (pair) {
            --g.gPairsLeft;
            const bool lastPair = g.gPairsLeft == 0;
            if (lastPair) {
                f.tmrRound.setEnabled(false);
                f.tmrFloaters.setEnabled(false);
                const QString& name = g.gCurrentPlayer == 1 ? g.gName1 : g.gName2;
                const std::int16_t round = g.gCurrentPlayer == 1 ? g.gRound1 : g.gRound2;
                f.lblButtonBar->setCaption(name + QStringLiteral(" Congrats  --> Round-") + QString::number(round)
                                           + QStringLiteral(" Completed !"));
                if (linked)
                    SendMessage(wire::msgStatusText(f.lblButtonBar->caption()));
            }
            PlaySoundEffect(Sfx::Purchase);
            if (!lastPair && pickOutlivedItsRound(serial))
                return abandon();
            scorePick(300);
            CheckExtraLife();
            if (linked)
                SendMessage(wire::msgScoreText(scoreLabel.caption()));
            Pause(0.15f);
            if (!lastPair && pickOutlivedItsRound(serial))
                return abandon();
            for (platform::ImageControl* shown : {&firstPiece, &piece}) {
                if (g.gBlackout)
                    frmGameBoard::showPicture(*shown, f.imlTiles, NoTile);
                else
                    shown->hide();
            }
        } else {
            PlaySoundEffect(Sfx::Error);
            Pause(0.15f);
            ProcessPendingEvents();
            if (pickOutlivedItsRound(serial))
                return abandon();
            scorePick(-75);
            if (linked)
                SendMessage(wire::msgScoreText(scoreLabel.caption()));
            for (platform::ImageControl* shown : {&firstPiece, &piece}) {
                frmGameBoard::showPicture(*shown, f.imlTiles, NoTile);
                shown->setEnabled(true);
            }
        }
        g.gFirstPick = 0;
        g.gSecondPick = 0;
        g.gPickCount = 0;
    }

    if (g.gPairsLeft == 0) {
        g.gRoundWon = true;
        g.gRoundRunning = false;
        PlaySoundEffect(Sfx::Whoopie);
        Pause(2.0f);
        EndRound();
    }
    g.gPickBusy = false;
}

} // namespace qz
