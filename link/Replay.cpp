#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "records/SoundEffects.h"

// The live replay of the other player's round on the watching computer. The
// receiver has checked every payload against its code before it gets here.

namespace qz {

namespace {

constexpr std::int16_t kLifeIcon = 20;

// The other computer's player: player 2 on the master, player 1 on the slave.
struct Opponent {
    QString& name;
    platform::Label& nameLabel;
    QString namePrefix;
    platform::Label& scoreLabel;
    std::int32_t& score;
    std::int32_t& hits;
    std::int32_t& misses;
    std::int16_t& lives;
    std::int16_t& round;
    // Life n of his is life image n + this.
    std::int16_t lifeImageOffset;
};

Opponent opponentOf(GameState& g, frmGameBoard& f)
{
    if (g.gIsMaster)
        return {g.gName2, *f.lblPlayer2, QStringLiteral("PLAYER2 ---> "), *f.lblScore2, g.gScore2, g.gHits2,
                g.gMisses2, g.gLives2, g.gRound2, 6};
    return {g.gName1, *f.lblPlayer1, QStringLiteral("PLAYER1 ---> "), *f.lblScore1, g.gScore1, g.gHits1,
            g.gMisses1, g.gLives1, g.gRound1, 0};
}

std::int16_t numberAt(const QString& payload, qsizetype from, qsizetype length)
{
    return static_cast<std::int16_t>(payload.mid(from, length).toInt());
}

} // namespace

void Program::ReceiveDeal(const QString& payload)
{
    for (qsizetype at = 0; at + 4 <= payload.size(); at += 4)
        g.gPieces(static_cast<std::size_t>(numberAt(payload, at, 2))).Kind = numberAt(payload, at + 2, 2);
    CoverAllPieces();
}

void Program::ReceivePlayerName(const QString& payload)
{
    const Opponent opponent = opponentOf(g, *frmBoard_);
    opponent.name = payload;
    opponent.nameLabel.setCaption(opponent.namePrefix + opponent.name);
}

void Program::ReceiveRoundBegun(const QString&)
{
    // The watching board takes no picks while the other player plays.
    g.gRoundRunning = false;
    for (std::size_t cell = 1; cell <= 12; ++cell)
        frmBoard_->imgTimeCell(cell)->setVisible(true);
}

void Program::ReceivePick(const QString& payload)
{
    ShowOpponentPick(numberAt(payload, 0, 2), numberAt(payload, 2, 1)).nothingToCheck();
}

AfterWait Program::ShowOpponentPick(std::int16_t index, std::int16_t pickNumber)
{
    const WaitMarks start = waitMarks();
    frmGameBoard& f = *frmBoard_;
    const auto kindAt = [this](std::int16_t slot) { return g.gPieces(static_cast<std::size_t>(slot)).Kind; };
    platform::ImageControl& piece = *f.imgPiece(static_cast<std::size_t>(index));
    frmGameBoard::showPicture(piece, f.imlTiles, kindAt(index));

    if (pickNumber == 1) {
        g.gFirstPick = index;
        PlaySoundEffect(Sfx::SoftPop).nothingToCheck();
        return since(start);
    }
    g.gSecondPick = index;
    // After a wait in which the link went, the board may hold this computer's
    // own round: nothing more is done to it.
    if (g.gFirstPick == 0) {
        // The first pick was lost, or this computer's own round cleared it: nothing to compare.
        if (PlaySoundEffect(Sfx::Error).linkChanged() || Pause(0.15f).linkChanged())
            return since(start);
        frmGameBoard::showPicture(piece, f.imlTiles, NoTile);
        return since(start);
    }
    platform::ImageControl& first = *f.imgPiece(static_cast<std::size_t>(g.gFirstPick));
    const bool pair = kindAt(g.gFirstPick) == kindAt(g.gSecondPick);
    if (PlaySoundEffect(pair ? Sfx::Purchase : Sfx::Error).linkChanged() || Pause(0.15f).linkChanged())
        return since(start);
    for (platform::ImageControl* shown : {&first, &piece}) {
        if (pair)
            shown->hide();
        else
            frmGameBoard::showPicture(*shown, f.imlTiles, NoTile);
    }
    return since(start);
}

void Program::ReceiveTimeCell(const QString& payload)
{
    if (PlaySoundEffect(Sfx::TicToc).linkChanged())
        return;
    frmBoard_->imgTimeCell(static_cast<std::size_t>(payload.toInt()))->hide();
}

void Program::ReceiveScoreText(const QString& payload)
{
    opponentOf(g, *frmBoard_).scoreLabel.setCaption(payload);
}

void Program::ReceiveTurnStats(const QString& payload)
{
    const Opponent opponent = opponentOf(g, *frmBoard_);
    opponent.hits = numberAt(payload, 0, 3);
    opponent.misses = numberAt(payload, 3, 3);
    opponent.score = payload.mid(6).toInt();
}

void Program::ReceiveLifeLost(const QString& payload)
{
    const auto image = numberAt(payload, 0, 2);
    if (PlaySoundEffect(Sfx::Death).linkChanged() || AnimateLifeLost(image).linkChanged())
        return;
    opponentOf(g, *frmBoard_).lives = numberAt(payload, 2, 1);
}

void Program::ReceiveStatusText(const QString& payload)
{
    frmBoard_->lblButtonBar->setCaption(payload);
}

void Program::ReceiveRoundNumber(const QString& payload)
{
    opponentOf(g, *frmBoard_).round = static_cast<std::int16_t>(payload.toInt());
}

void Program::ReceiveGameOver(const QString&)
{
    // The other computer's game-over reaches a game that is not over here only
    // when this computer's player has lost his last life. One that comes after
    // the game ended here, once the master has started the next game, or in
    // that game, where the player has his lives again, ends nothing: it
    // belongs to a game already finished.
    if (!g.gGameOver && (gameEndedHere() || ownLives(g) > 0))
        return;
    // Each player gets his high-score chance on his own computer.
    g.gCurrentPlayer = g.gIsMaster ? 1 : 2;
    FinishPlayerGame().nothingToCheck();
}

void Program::ReceiveFloaterMove(const QString& payload)
{
    frmGameBoard& f = *frmBoard_;
    const std::int16_t from = numberAt(payload, 0, 2);
    const std::int16_t to = numberAt(payload, 2, 2);
    f.imgPiece(static_cast<std::size_t>(from))->hide();
    PieceRecord& source = g.gPieces(static_cast<std::size_t>(from));
    const std::int16_t kind = source.Kind;
    source.Kind = NoTile;
    g.gPieces(static_cast<std::size_t>(to)).Kind = kind;
    platform::ImageControl& destination = *f.imgPiece(static_cast<std::size_t>(to));
    frmGameBoard::showPicture(destination, f.imlTiles, NoTile);
    destination.show();
}

void Program::ReceiveExtraLife(const QString& payload)
{
    frmGameBoard& f = *frmBoard_;
    const Opponent opponent = opponentOf(g, f);
    opponent.lives = numberAt(payload, 0, 1);
    platform::ImageControl& life = *f.imgLives(static_cast<std::size_t>(opponent.lives + opponent.lifeImageOffset));
    frmGameBoard::showPicture(life, f.imlButtonBar, kLifeIcon);
    life.show();
    PlaySoundEffect(Sfx::Revive).nothingToCheck();
}

} // namespace qz
