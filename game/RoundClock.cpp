#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkSender.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "records/SoundEffects.h"

#include <algorithm>
#include <cmath>

namespace qz {

namespace {

constexpr std::int16_t kTimeCells = 12;
// Not 100: the source search gives up after this many draws.
constexpr int kSourceDraws = 99;

} // namespace

void Program::RoundTimer()
{
    frmGameBoard& f = *frmBoard_;
    // Closed before the sound lets events through, so no pick slips in.
    if (g.gTimeCellsLeft == 1)
        g.gRoundRunning = false;
    // The round's own end comes from this tick: only the program's end or a new game stops it here.
    if (PlaySoundEffect(Sfx::TicToc).gameChanged())
        return;

    const std::int16_t cell = g.gTimeCellsLeft;
    if (cell >= 1 && cell <= kTimeCells) {
        f.imgTimeCell(static_cast<std::size_t>(cell))->hide();
        send().timeCell(cell);
    }
    g.gTimeCellsLeft = static_cast<std::int16_t>(cell - 1);
    if (cell != 1)
        return;

    // Time is up. Both timers stop before the pauses, so neither ticks again.
    f.tmrFloaters.setEnabled(false);
    f.tmrRound.setEnabled(false);
    g.gRoundWon = false;
    if (Pause(0.25f).gameChanged() || PlaySoundEffect(Sfx::Whistle).gameChanged() || Pause(0.94f).gameChanged())
        return;
    EndRound().nothingToCheck();
}

void Program::FloatersTimer()
{
    frmGameBoard& f = *frmBoard_;
    // Clamped so that rounding at the top of [0, 1) never draws a slot past the board.
    const std::int16_t boardSlots = std::max<std::int16_t>(g.gPieceCount, 1);
    const auto drawSlot = [this, boardSlots] {
        const double slot = std::floor(boardSlots * random().next()) + 1;
        return static_cast<std::int16_t>(std::clamp(slot, 1.0, static_cast<double>(boardSlots)));
    };
    const auto piece = [&f](std::int16_t slot) -> platform::ImageControl& {
        return *f.imgPiece(static_cast<std::size_t>(slot));
    };
    // The picks stay where the pick handler left them while it waits.
    const auto movable = [&](std::int16_t slot) {
        return !piece(slot).isHidden() && slot != g.gFirstPick && slot != g.gSecondPick;
    };

    random().reseed(services_.pump.clock().secondsSinceMidnight());
    std::int16_t source = 0;
    for (int draw = 0; draw < kSourceDraws && source == 0; ++draw) {
        const std::int16_t slot = drawSlot();
        if (movable(slot))
            source = slot;
    }
    if (source == 0)
        return;

    PieceRecord& from = g.gPieces(static_cast<std::size_t>(source));
    piece(source).hide();
    const std::int16_t kind = from.Kind;
    from.Kind = NoTile;
    frmGameBoard::showPicture(piece(source), f.imlTiles, NoTile);

    // Always ends: the slot just emptied qualifies.
    random().reseed(services_.pump.clock().secondsSinceMidnight());
    std::int16_t destination = drawSlot();
    while (!piece(destination).isHidden())
        destination = drawSlot();

    platform::ImageControl& to = piece(destination);
    frmGameBoard::showPicture(to, f.imlTiles, NoTile);
    to.setVisible(true);
    g.gPieces(static_cast<std::size_t>(destination)).Kind = kind;
    to.setEnabled(true);

    send().floaterMove(source, destination);
}

} // namespace qz
