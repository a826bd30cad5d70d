// The round clock's 12 time cells and the floating pieces of a Floaters round.
#include "support/TestProgram.h"

#include "platform/SoundOutput.h"
#include "records/SoundEffects.h"

#include <QtTest>
#include <algorithm>
#include <map>

using namespace qz;
using qz::test::TestProgram;

namespace {

// A sound output that lets a test look at the game at the moment an effect starts.
class SpySound final : public platform::SoundOutput {
public:
    // Called from inside play, before it returns, so the hook sees the game's state exactly as it
    // stands when the effect starts. It may be left empty; play checks for that.
    std::function<void(int)> onPlay;
    void play(int id, const QByteArray&) override
    {
        if (onPlay)
            onPlay(id);
    }
    void stop() override {}
};

// The fraction that draws `slot` of the 25.
double fractionFor(int slot)
{
    // Gives the middle of the slot's share of 0 to 1. Slot 3 gives 2.5 / 25 = 0.1, halfway between
    // 2 / 25 = 0.08 and 3 / 25 = 0.12, so rounding cannot tip it into a neighbouring slot.
    return (slot - 0.5) / 25.0;
}

// Keeps the order of the draws, since the game takes them one after another: {3, 5} becomes 0.1,
// 0.18.
std::deque<double> fractionsFor(const QList<int>& drawn)
{
    std::deque<double> fractions;
    for (int slot : drawn)
        fractions.push_back(fractionFor(slot));
    return fractions;
}

QList<int> repeated(int slot, int times)
{
    // The parentheses matter: braces would build a list of the two numbers instead of `times`
    // copies of `slot`.
    return QList<int>(times, slot);
}

// A round of player 1 in a one-player game, ready for its clock to be started.
struct Round {
    // Declared before the program, which is built on a reference to it; members are destroyed in
    // reverse order, so the pump also outlives the program.
    platform::VirtualEventPump pump;
    TestProgram p{pump};

    Round()
    {
        // Start comes first so that the values written below stand, whatever it leaves in those
        // fields.
        p->start();
        GameState& g = p.g();
        g.gGameType = GameTypeOnePlayer;
        g.gCurrentPlayer = 1;
        g.gLives1 = 3;
        g.gName1 = QStringLiteral("TESTER");
        g.gNameAsked1 = true;
        g.gTimeCellsLeft = 12;
        g.gRoundRunning = true;
        // Set to true so that a test can see the time-up clear it; starting from false, that check
        // would prove nothing.
        g.gRoundWon = true;
    }

    platform::ImageControl& piece(int slot) { return *p.board().imgPiece(static_cast<std::size_t>(slot)); }
    std::int16_t& kind(int slot) { return p.g().gPieces(static_cast<std::size_t>(slot)).Kind; }

    // Face-down enabled tiles on the given slots; a found pair's slot keeps its
    // kind but is hidden and disabled, as the pick leaves it; every other slot
    // is empty and hidden.
    void lay(const std::map<int, int>& tiles, const std::map<int, int>& found = {})
    {
        for (int slot = 1; slot <= 25; ++slot) {
            const auto tile = tiles.find(slot);
            const auto pair = found.find(slot);
            // A tile takes precedence over a found pair, and a slot in neither map gets NoTile.
            // With kTiles and kFoundPair, slot 3 gets kind 4, slot 4 gets kind 2 and slot 1 is
            // empty.
            kind(slot) = static_cast<std::int16_t>(
                tile != tiles.end() ? tile->second : pair != found.end() ? pair->second : NoTile);
            // Every slot gets the NoTile picture, so a laid tile's kind is known only from gPieces
            // until a pick shows it.
            frmGameBoard::showPicture(piece(slot), p.board().imlTiles, NoTile);
            piece(slot).setVisible(tile != tiles.end());
            piece(slot).setEnabled(pair == found.end());
        }
        p.g().gFloaters = true;
    }

    // A pick shows its face and takes no click.
    void pick(int slot, std::int16_t& which)
    {
        // `which` is the game's own gFirstPick or gSecondPick, passed by reference. The pick is
        // written straight into the state, without a click.
        which = static_cast<std::int16_t>(slot);
        frmGameBoard::showPicture(piece(slot), p.board().imlTiles, kind(slot));
        piece(slot).setEnabled(false);
    }

    // A snapshot of one slot. The defaulted comparison covers all four fields, so two boards are
    // equal only if kind, visibility, enabling and picture agree everywhere.
    struct Slot {
        int kind = 0;
        bool visible = false;
        bool enabled = false;
        int picture = 0;
        bool operator==(const Slot&) const = default;
    };
    // Slots count from 1 but the vector from 0, so slot n is found at index n - 1.
    std::vector<Slot> board()
    {
        std::vector<Slot> cells;
        for (int slot = 1; slot <= 25; ++slot)
            cells.push_back({kind(slot), !piece(slot).isHidden(), piece(slot).isEnabled(), piece(slot).pictureNumber()});
        return cells;
    }

    // One tick of the floating pieces, on the virtual clock.
    void floaterTick()
    {
        // The timer runs for just one interval of 0.75 s and is switched off again, so each call
        // gives one tick and later running of the pump moves nothing more.
        p.board().tmrFloaters.setEnabled(true);
        pump.runFor(0.75);
        p.board().tmrFloaters.setEnabled(false);
    }

    // Sorted, so that a piece changing its slot leaves the result the same while a lost, doubled
    // or altered piece does not. For kTiles it is 1, 1, 4, 4, 7, 7.
    std::vector<int> visibleKinds()
    {
        std::vector<int> kinds;
        for (int slot = 1; slot <= 25; ++slot)
            if (!piece(slot).isHidden())
                kinds.push_back(kind(slot));
        std::sort(kinds.begin(), kinds.end());
        return kinds;
    }
};

// Turns a board into text so that a failed comparison prints both boards. Slot 3 holding a picked
// tile of kind 4 reads "3:4vd/4": visible, disabled, showing picture 4.
QString describe(const std::vector<Round::Slot>& cells)
{
    QStringList text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Round::Slot& s = cells[i];
        text << QStringLiteral("%1:%2%3%4/%5")
                    .arg(i + 1)
                    .arg(s.kind)
                    .arg(s.visible ? "v" : "h")
                    .arg(s.enabled ? "e" : "d")
                    .arg(s.picture);
    }
    return text.join(QLatin1Char(' '));
}

// Slot to kind, three pairs: kind 4 on 3 and 9, kind 7 on 12 and 20, kind 1 on 15 and 16. The rows
// of floaterMove_data rely on these places.
const std::map<int, int> kTiles{{3, 4}, {9, 4}, {12, 7}, {20, 7}, {15, 1}, {16, 1}};
const std::map<int, int> kFoundPair{{4, 2}, {8, 2}};

// Takes the list by value, so the caller's record stays as it was and can be extended again for
// another number of ticks.
std::vector<int> withTicks(std::vector<int> played, int ticks)
{
    played.insert(played.end(), static_cast<std::size_t>(ticks), Sfx::TicToc);
    return played;
}

} // namespace

// Each test builds its own program and virtual clock, so no state passes from one to the next and
// their order does not matter. floaterMove runs once for each row of floaterMove_data.
class RoundClock : public QObject {
    Q_OBJECT
private slots:
    void cellsHideOneEveryTwoSecondsThenTimeIsUp();
    void roundClosesBeforeLastTickLetsEventsThrough();
    void timeUpStopsFloatingPieces();
    void programEndedDuringTimeUpEndsNoRound();
    void floaterMove_data();
    void floaterMove();
    void floatersGiveUpAfter99Draws();
    void floatersKeepTilesAndPicksOverManyTicks();
};

void RoundClock::cellsHideOneEveryTwoSecondsThenTimeIsUp()
{
    Round round;
    frmGameBoard& f = round.p.board();
    // Effects already played by the start of the program are kept as a prefix, so the comparisons
    // below count only what the clock adds.
    const auto atStart = round.p.sound.played;

    // The time-up runs inside the last tick's handler, so it is looked at from
    // inside the pauses it makes.
    struct Look {
        // The defaults are the opposite of what the time-up should show, or impossible values such
        // as -1, so a look that was not filled in cannot pass for a good one.
        std::vector<int> played;
        bool inTick = false;
        bool clockOn = true;
        bool floatersOn = true;
        bool running = true;
        bool won = true;
        int cellsLeft = -1;
        int cellsShown = -1;
        int lives = -1;
    };
    std::map<int, Look> looks; // by milliseconds from the start
    // The times bracket two events: the whistle at 24.25 s lies between 24200 and 24300, and the
    // round's end at 24.25 + 0.94 = 25.19 s between 25180 and 25200.
    for (int ms : {24100, 24200, 24300, 25180, 25200}) {
        // Scheduled before the clock is enabled but at the same virtual moment, so the delays
        // count from its start. `ms` is captured by value because the loop variable is gone when
        // the callback runs.
        round.pump.after(ms / 1000.0, [&, ms] {
            const GameState& g = round.p.g();
            int shown = 0;
            for (int cell = 1; cell <= 12; ++cell)
                shown += f.imgTimeCell(static_cast<std::size_t>(cell))->isHidden() ? 0 : 1;
            looks[ms] = {round.p.sound.played, f.tmrRound.inHandler(), f.tmrRound.Enabled(), f.tmrFloaters.Enabled(),
                         g.gRoundRunning, g.gRoundWon, g.gTimeCellsLeft, shown, g.gLives1};
        });
    }
    f.tmrRound.setEnabled(true);

    // Looked at 1 s after each tick, so every look falls between two ticks.
    for (int ticks = 0; ticks < 12; ++ticks) {
        // The looks fall at 1, 3, 5 and so on up to 23 s, while the ticks come at 2, 4, 6 s. The
        // loop therefore ends with eleven ticks done and the twelfth still to come.
        round.pump.runFor(ticks == 0 ? 1.0 : 2.0);
        // Cells go out from the highest number down: after 3 ticks, cells 10, 11 and 12 are hidden
        // and 1 to 9 still show.
        for (int cell = 1; cell <= 12; ++cell)
            QCOMPARE(f.imgTimeCell(static_cast<std::size_t>(cell))->isHidden(), cell > 12 - ticks);
        QCOMPARE(round.p.g().gTimeCellsLeft, static_cast<std::int16_t>(12 - ticks));
        QVERIFY(round.p.g().gRoundRunning);
        QVERIFY(f.tmrRound.Enabled());
        QCOMPARE(round.p.sound.played, withTicks(atStart, ticks));
    }
    // Runs from 23 to 25.5 s, past the last look at 25.2 s; the size check then proves that every
    // callback ran.
    round.pump.runFor(2.5);
    QCOMPARE(looks.size(), std::size_t{5});

    // The twelfth tick, 24 s after the start, has hidden the last cell and stopped both timers.
    const auto ticked = withTicks(atStart, 12);
    for (int ms : {24100, 24200}) {
        const Look& look = looks[ms];
        QCOMPARE(look.played, ticked);
        QVERIFY(look.inTick);
        QVERIFY(!look.clockOn);
        QVERIFY(!look.floatersOn);
        QVERIFY(!look.running);
        QVERIFY(!look.won);
        QCOMPARE(look.cellsLeft, 0);
        QCOMPARE(look.cellsShown, 0);
        QCOMPARE(look.lives, 3);
    }
    // The whistle a quarter of a second after the tick; the round ends 0.94 s later.
    auto whistled = ticked;
    whistled.push_back(Sfx::Whistle);
    QCOMPARE(looks[24300].played, whistled);
    QCOMPARE(looks[25180].played, whistled);
    QVERIFY(looks[25180].inTick);
    QCOMPARE(looks[25180].lives, 3);
    // By then the round has ended as lost.
    const Look& ended = looks[25200];
    // Other effects may come between the whistle and the last one, so only the beginning and the
    // end of the list are fixed.
    QVERIFY(ended.played.size() > whistled.size());
    QVERIFY(std::equal(whistled.begin(), whistled.end(), ended.played.begin()));
    QCOMPARE(ended.played.back(), static_cast<int>(Sfx::Death));
    QCOMPARE(ended.lives, 2);
}

void RoundClock::roundClosesBeforeLastTickLetsEventsThrough()
{
    platform::VirtualEventPump pump;
    SpySound sound;
    QTemporaryDir dir;
    // Built directly rather than through TestProgram, to hand it the spying sound output. The
    // pump, sound and folder are declared first and so outlive the program.
    Program program(Services{pump, sound, dir.path(), QString(), {}});
    program.start();
    GameState& g = program.state();
    g.gGameType = GameTypeOnePlayer;
    g.gCurrentPlayer = 1;
    g.gLives1 = 3;
    g.gNameAsked1 = true;
    g.gTimeCellsLeft = 12;
    g.gRoundRunning = true;

    std::vector<bool> runningAtTicToc;
    sound.onPlay = [&](int id) {
        if (id == Sfx::TicToc)
            runningAtTicToc.push_back(g.gRoundRunning);
    };
    program.board().tmrRound.setEnabled(true);
    pump.runFor(24.1);

    // Eleven ticks sound while the round is running; at the twelfth, the flag is already down when
    // the sound starts. The order inside the tick matters, which a look after the tick could not
    // show.
    std::vector<bool> expected(11, true);
    expected.push_back(false);
    QCOMPARE(runningAtTicToc, expected);
}

void RoundClock::timeUpStopsFloatingPieces()
{
    Round round;
    round.lay(kTiles);
    // With a single cell left, the clock's first tick, at 2 s, is already its last.
    round.p.g().gTimeCellsLeft = 1;
    frmGameBoard& f = round.p.board();
    // Each move draws a source and then a destination: 3 to 5 at the first tick, 9 to 6 at the
    // second. Both pieces are of kind 4.
    round.p->random().injectFractions(fractionsFor({3, 5, 9, 6}));

    // Ticks of the floating pieces at 0.75 and 1.5 s, the last tick of the clock at 2 s.
    std::vector<std::vector<Round::Slot>> boards;
    bool timersOff = false;
    bool inTick = false;
    round.pump.after(2.1, [&] {
        boards.push_back(round.board());
        timersOff = !f.tmrFloaters.Enabled() && !f.tmrRound.Enabled();
    });
    // Were the floating pieces still running, they would tick at 2.25 and 3 s, between the two
    // looks. At 3.1 s the time-up is still in its pause, which ends at about 3.19 s.
    round.pump.after(3.1, [&] {
        boards.push_back(round.board());
        inTick = f.tmrRound.inHandler();
    });
    f.tmrRound.setEnabled(true);
    f.tmrFloaters.setEnabled(true);
    round.pump.runFor(3.2);

    QCOMPARE(boards.size(), std::size_t{2});
    QVERIFY(timersOff);
    QVERIFY(inTick);
    QVERIFY(!round.p->random().injectedLeft());
    // Indexes are one below the slots: 4 and 5 are the destinations 5 and 6, while 2 and 8 are the
    // sources 3 and 9.
    QCOMPARE(boards[0][4].kind, 4);
    QCOMPARE(boards[0][5].kind, 4);
    QVERIFY(boards[0][4].visible && boards[0][5].visible);
    QVERIFY(!boards[0][2].visible && !boards[0][8].visible);
    // No piece moves during the time-up's pauses.
    QCOMPARE(describe(boards[1]), describe(boards[0]));
}

void RoundClock::programEndedDuringTimeUpEndsNoRound()
{
    Round round;
    round.p.g().gTimeCellsLeft = 1;
    round.p.board().tmrRound.setEnabled(true);
    // At 2.5 s the whistle has sounded and the pause until 3.19 s is under way. Running on to 5 s
    // passes the moment at which the round would otherwise have cost a life.
    round.pump.after(2.5, [&] { round.p->EndProgram(); });
    round.pump.runFor(5.0);

    QVERIFY(round.p->ended());
    QCOMPARE(round.p.g().gLives1, std::int16_t{3});
    QCOMPARE(std::count(round.p.sound.played.begin(), round.p.sound.played.end(), Sfx::Death), 0);
}

void RoundClock::floaterMove_data()
{
    QTest::addColumn<QList<int>>("draws");
    QTest::addColumn<int>("firstPick");
    QTest::addColumn<int>("secondPick");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // A slot number, as in the pick columns; 0 stands for none.
    QTest::addColumn<int>("disabled");

    QTest::newRow("onto an empty slot") << QList<int>{3, 5} << 0 << 0 << 3 << 5 << 0;
    // Slot 1 is empty, and slot 4 still has kind 2 but is hidden, so both are refused; 9 becomes
    // the source and 5 the destination.
    QTest::newRow("empty and found slots are no source") << QList<int>{1, 4, 9, 5} << 0 << 0 << 9 << 5 << 0;
    QTest::newRow("never the first pick") << QList<int>{3, 3, 9, 5} << 3 << 0 << 9 << 5 << 0;
    QTest::newRow("never either pick") << QList<int>{3, 12, 3, 20, 6} << 3 << 12 << 20 << 6 << 0;
    // Allowed because the source slot is already vacated when the destination is drawn.
    QTest::newRow("back onto its own slot") << QList<int>{9, 9} << 0 << 0 << 9 << 9 << 0;
    QTest::newRow("destination skips visible pieces") << QList<int>{9, 3, 12, 20, 15, 16, 9} << 0 << 0 << 9 << 9 << 0;
    QTest::newRow("onto a found pair's slot") << QList<int>{12, 4} << 0 << 0 << 12 << 4 << 0;
    QTest::newRow("a disabled piece lands enabled") << QList<int>{15, 5} << 0 << 0 << 15 << 5 << 15;
    // 98 draws hit the empty slot 1 and the 99th finds 16; the destination 25 is drawn after that
    // and does not fall under the same count.
    QTest::newRow("the 99th draw still counts") << repeated(1, 98) + QList<int>{16, 25} << 0 << 0 << 16 << 25 << 0;
}

void RoundClock::floaterMove()
{
    QFETCH(QList<int>, draws);
    QFETCH(int, firstPick);
    QFETCH(int, secondPick);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, disabled);

    Round round;
    round.lay(kTiles, kFoundPair);
    if (firstPick)
        round.pick(firstPick, round.p.g().gFirstPick);
    if (secondPick)
        round.pick(secondPick, round.p.g().gSecondPick);
    if (disabled)
        round.piece(disabled).setEnabled(false);
    // Taken after the picks and the disabling, so it holds everything the tick must leave alone;
    // only the source and destination are then changed.
    auto expected = round.board();
    const int moved = expected[static_cast<std::size_t>(from - 1)].kind;
    // The source loses kind, visibility and picture but keeps its enabled state: slot 15, disabled
    // beforehand, stays disabled after its piece has left.
    expected[static_cast<std::size_t>(from - 1)] = {NoTile, false, expected[static_cast<std::size_t>(from - 1)].enabled,
                                                    NoTile};
    // Written after the source, so that in the row from 9 to 9 the landed piece wins over the
    // emptied slot.
    expected[static_cast<std::size_t>(to - 1)] = {moved, true, true, NoTile};

    round.p->random().injectFractions(fractionsFor(draws));
    round.floaterTick();

    QCOMPARE(describe(round.board()), describe(expected));
    // Nothing left over means the tick made exactly the listed draws, so no refused slot was
    // accepted early.
    QVERIFY(!round.p->random().injectedLeft());
}

void RoundClock::floatersGiveUpAfter99Draws()
{
    Round round;
    round.lay(kTiles, kFoundPair);
    const auto before = round.board();
    // The first tick uses up the 99 draws of the empty slot 1 and gives up, leaving 9 and 5 for
    // the second.
    round.p->random().injectFractions(fractionsFor(repeated(1, 99) + QList<int>{9, 5}));

    round.floaterTick();
    QCOMPARE(describe(round.board()), describe(before));
    QVERIFY(round.p->random().injectedLeft());

    // The draws not made stay for the next tick, which moves the piece.
    round.floaterTick();
    QVERIFY(!round.p->random().injectedLeft());
    QCOMPARE(round.kind(9), NoTile);
    QCOMPARE(round.kind(5), std::int16_t{4});
    QVERIFY(!round.piece(5).isHidden());
}

void RoundClock::floatersKeepTilesAndPicksOverManyTicks()
{
    Round round;
    round.lay(kTiles, kFoundPair);
    round.pick(3, round.p.g().gFirstPick);
    const auto kinds = round.visibleKinds();
    const auto before = round.board();

    // No draws are injected here, so the program's own random numbers choose the slots. The round
    // clock is not started, so no time-up cuts the 30 s short.
    round.p.board().tmrFloaters.setEnabled(true);
    int changes = 0;
    for (int tick = 0; tick < 40; ++tick) {
        const auto last = round.board();
        round.pump.runFor(0.75);
        // A piece may land back on its own slot, which leaves the board the same, so the test asks
        // for more than 20 changes in 40 ticks rather than one per tick.
        if (!(round.board() == last))
            ++changes;
        QCOMPARE(round.visibleKinds(), kinds);
        QCOMPARE(round.kind(3), std::int16_t{4});
        QCOMPARE(round.piece(3).pictureNumber(), 4);
        QVERIFY(!round.piece(3).isEnabled());
        QVERIFY(!round.piece(3).isHidden());
        for (int slot = 1; slot <= 25; ++slot) {
            // Slot 3 is the pick, checked above as face up and disabled; the other visible pieces
            // must be the reverse.
            if (slot == 3 || round.piece(slot).isHidden())
                continue;
            QVERIFY(round.piece(slot).isEnabled());
            QCOMPARE(round.piece(slot).pictureNumber(), static_cast<int>(NoTile));
        }
    }
    round.p.board().tmrFloaters.setEnabled(false);
    QVERIFY(changes > 20);
    QVERIFY(!(round.board() == before));
}

// Supplies main, which runs the private slots as tests. The moc include after it is needed because
// the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(RoundClock)
#include "tst_round_clock.moc"
