/*
 * Prepares a round without starting it: DealRound chooses the tile kinds, hides two of each on
 * random free slots and leaves the begin button blinking until BeginRoundClick runs. In a linked
 * game only the computer whose player has the turn deals, and it sends the layout to the other.
 * The name window can hold things up midway, so the deal goes on only if the same game is still
 * running afterwards.
 */
#include "game/Program.h"

#include "game/RoundModes.h"
#include "game/frmGameBoard.h"
#include "link/LinkSender.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"

namespace qz {

namespace {
// Fixed width lets the deal text do without separators: slot 7 with kind 12 becomes 0712, four
// characters for each tile.
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

AfterWait Program::DealRound()
{
    const WaitMarks start = waitMarks();
    frmGameBoard& f = *frmBoard_;
    const std::int16_t p = g.gCurrentPlayer;

    ClearBoard();

    // The round is under way from here: a drop while the name window waits must
    // not deal a second one. False when the program ended or a new game began in
    // the name window. A new game can begin there only while no datagram is
    // being handled: the name window that the turn-over handler opens holds the
    // link's later datagrams, the master's new game among them, until it closes.
    const auto pairsAndName = [this](std::int16_t player) {
        ownRoundUnderWay_ = true;
        const std::int16_t round = player == 1 ? g.gRound1 : g.gRound2;
        // Whole-number division adds a pair every four rounds: rounds 1 to 4 give 6, round 5 gives
        // 7, and round 21 gives 11 before the cap below.
        g.gPairsLeft = static_cast<std::int16_t>(5 + (round + 3) / 4);
        bool& asked = player == 1 ? g.gNameAsked1 : g.gNameAsked2;
        if (!asked) {
            if (AskName().gameChanged())
                return false;
            asked = true;
        }
        return true;
    };
    if (g.gGameType == GameTypeLinked) {
        if (p == 1 && g.gIsMaster) {
            if (!pairsAndName(1))
                return since(start);
            for (std::int16_t n = 1; n <= g.gLives1; ++n)
                frmGameBoard::showPicture(*f.imgLives(static_cast<std::size_t>(n)), f.imlButtonBar, 20);
        } else if (p == 2 && !g.gIsMaster) {
            if (!pairsAndName(2))
                return since(start);
            // Player 2's lives use images 7 to 12, so three lives show on 7, 8 and 9.
            for (std::int16_t n = 7; n <= 6 + g.gLives2; ++n)
                frmGameBoard::showPicture(*f.imgLives(static_cast<std::size_t>(n)), f.imlButtonBar, 20);
        }
        if ((p == 1) != g.gIsMaster)
            return since(start); // the other computer deals this round
    } else if (!pairsAndName(p)) {
        return since(start);
    }

    // Only ten different kinds can be drawn, so an eleventh would keep the drawing loop running
    // for ever.
    if (g.gPairsLeft > 10)
        g.gPairsLeft = 10;

    const std::int16_t round = p == 1 ? g.gRound1 : g.gRound2;
    const RoundMode mode = roundModeFor(round);
    g.gBlackout = mode.blackout;
    g.gFloaters = mode.floaters;

    const auto reseed = [this] { random_.reseed(services_.pump.clock().secondsSinceMidnight()); };
    g.gKindCount = 0;
    g.gRoundKinds.clear();
    while (g.gKindCount < g.gPairsLeft) {
        reseed();
        const auto kind = static_cast<std::int16_t>(10 * random_.next() + 1);
        bool drawn = false;
        for (std::int16_t k = 1; k <= g.gKindCount; ++k)
            drawn = drawn || g.gRoundKinds(static_cast<std::size_t>(k)) == kind;
        if (drawn)
            continue;
        ++g.gKindCount;
        g.gRoundKinds.push_back(kind);
    }

    // The last kinds give way to the first ones plus 10, counted from the end: with two mirrors, 3
    // 7 1 9 4 2 becomes 3 7 1 9 17 13.
    for (std::int16_t i = 1; i <= mode.mirrors; ++i)
        g.gRoundKinds(static_cast<std::size_t>(g.gKindCount - i + 1)) =
            static_cast<std::int16_t>(g.gRoundKinds(static_cast<std::size_t>(i)) + 10);

    g.gDealText.clear();
    for (int copy = 1; copy <= 2; ++copy) {
        for (std::int16_t k = 1; k <= g.gKindCount; ++k) {
            // Taken slots are drawn again until a free one turns up, so the board needs two slots
            // for each kind, 20 for ten kinds.
            for (;;) {
                reseed();
                const auto slot = static_cast<std::int16_t>(g.gPieceCount * random_.next() + 1);
                PieceRecord& record = g.gPieces(static_cast<std::size_t>(slot));
                if (record.Kind != NoTile)
                    continue;
                record.Kind = g.gRoundKinds(static_cast<std::size_t>(k));
                g.gDealText += twoDigits(slot) + twoDigits(record.Kind);
                break;
            }
        }
    }

    send().deal(g.gDealText);

    f.cmdBeginRound->setEnabled(true);
    f.cmdBeginRound->setVisible(true);

    const QString& name = p == 1 ? g.gName1 : g.gName2;
    g.gStatusText = name + QStringLiteral("--> Round-") + QString::number(round) + u' ' + mode.suffix;
    f.lblButtonBar->setCaption(g.gStatusText);
    send().statusText(f.lblButtonBar->caption());

    f.tmrBeginButton.setEnabled(true);
    return since(start);
}

// The flag tells which half of the blink comes next. Only the text changes, so the button can be
// clicked in both halves.
void Program::BeginButtonTimer()
{
    frmGameBoard& f = *frmBoard_;
    if (!g.gBeginBlink) {
        f.cmdBeginRound->setText(QString());
        g.gBeginBlink = true;
    } else {
        f.cmdBeginRound->setText(QStringLiteral("Click To Begin!"));
        g.gBeginBlink = false;
    }
}

} // namespace qz
