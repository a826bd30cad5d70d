// The begin click and the picks, and how they interleave with sounds, pauses and the round clock.
#include "records/SoundEffects.h"
#include "support/GameDriver.h"

#include <QtTest>

using namespace qz;
using qz::test::GameDriver;
using qz::test::TestProgram;

namespace {

// The member order matters: the program is built on the pump and the driver on both, and they are
// destroyed in reverse. Tests click through the driver, then read the game state, the board and
// the recorded sounds.
struct Round {
    platform::VirtualEventPump pump;
    TestProgram p{pump};
    GameDriver driver{pump, p};

    // A one-player game with round `round` dealt and waiting for the begin click.
    explicit Round(std::int16_t round = 1)
    {
        p->start();
        driver.answerName(QStringLiteral("Ann"));
        driver.clickButtonBar(1);
        // Any other round is reached by overwriting the round number and dealing again, so the
        // deal already made for round 1 is replaced.
        if (round != 1) {
            p.g().gRound1 = round;
            p->DealRound().nothingToCheck();
        }
    }
    GameState& g() { return p.g(); }
    frmGameBoard& board() { return p.board(); }
    // Equals the slot's Kind while the piece lies face up and NoTile while it is covered.
    int pictureOf(int slot) { return board().imgPiece(static_cast<std::size_t>(slot))->pictureNumber(); }
    // Two slots whose kinds differ.
    std::pair<int, int> miss()
    {
        // Needs at least two pairs in the driver's list, and takes one slot from each.
        const auto pairs = driver.pairs();
        return {pairs[0].first, pairs[1].first};
    }
    // Clicks `slot` from inside the next pass of pending events.
    void clickDuringNextEvents(int slot)
    {
        // Queued, so the click waits until something handles events: a sound, a pause or
        // processEvents(). The slot is captured by value because this function has returned by
        // then. With the board as context, Qt drops the call if the board is destroyed first.
        QMetaObject::invokeMethod(
            &board(), [this, slot] { driver.clickPiece(slot); }, Qt::QueuedConnection);
    }
};

} // namespace

// Each test makes its own Round and plays through the driver. Clicks may handle events before they
// return, so a test that wants something to happen in the middle of a click has to schedule or
// queue it beforehand. The numbers in sound.played show which effects ran and in what order.
class Picks : public QObject {
    Q_OBJECT
private slots:
    void beginShowsFacesForTwoSecondsThenCovers();
    void clickBeforeBeginDoesNothing();
    void clickDuringPreviewIsDropped();
    void pairScoresAndHides_data();
    void pairScoresAndHides();
    void missCostsAndTurnsBack();
    void mirrorLookAlikesAreAMiss();
    void secondClickDuringFirstPicksSoundIsLost();
    void firstPickWithSoundOffHandlesNoEvents();
    void lastTickBeforeLastPairLosesTheRound();
    void lastPairBeforeLastTickWinsTheRound();
    void pickWaitingWhenRoundEndsDoesNothingMore();
};

void Picks::beginShowsFacesForTwoSecondsThenCovers()
{
    Round r;
    bool facesDuringPreview = false;
    // Scheduled before the begin click, since clickBegin() returns only when the two-second
    // preview is over; this looks at the board halfway through.
    r.pump.after(1.0, [&] {
        // Starts from true and is narrowed slot by slot. It stays false if the callback never
        // runs, so the check below covers that too.
        facesDuringPreview = true;
        for (int n = 1; n <= 25; ++n) {
            const int kind = r.g().gPieces(static_cast<std::size_t>(n)).Kind;
            const bool hidden = r.board().imgPiece(static_cast<std::size_t>(n))->isHidden();
            facesDuringPreview = facesDuringPreview && (kind == NoTile ? hidden : r.pictureOf(n) == kind);
        }
    });
    const double start = r.pump.nowSeconds();
    r.driver.clickBegin();
    // Measured as a difference, so time used by setting up the game does not count.
    QCOMPARE(r.pump.nowSeconds() - start, 2.0);
    QVERIFY(facesDuringPreview);
    QVERIFY(r.board().cmdBeginRound->isHidden());
    QVERIFY(!r.board().imgButtonBar(3)->isEnabled());
    QCOMPARE(r.board().imgButtonBar(4)->pictureNumber(), 7);
    QVERIFY(r.board().tmrRound.Enabled());
    QVERIFY(!r.board().tmrFloaters.Enabled());
    QCOMPARE(r.g().gTimeCellsLeft, 12);
    for (int n = 1; n <= 25; ++n) {
        const auto* piece = r.board().imgPiece(static_cast<std::size_t>(n));
        // Slots without a tile are hidden once the round runs, while dealt pieces are covered and
        // can be clicked.
        if (r.g().gPieces(static_cast<std::size_t>(n)).Kind == NoTile) {
            QVERIFY(piece->isHidden());
        } else {
            QCOMPARE(r.pictureOf(n), static_cast<int>(NoTile));
            QVERIFY(piece->isEnabled());
        }
    }
}

void Picks::clickBeforeBeginDoesNothing()
{
    Round r;
    for (std::size_t n = 1; n <= 25; ++n)
        r.board().imgPiece(n)->setEnabled(true); // as a round lost on time leaves them
    // With the pieces enabled the widget itself would accept the click, so the game has to refuse
    // it.
    r.driver.clickPiece(r.driver.pairs()[0].first);
    QCOMPARE(r.g().gPickCount, 0);
    QCOMPARE(r.pictureOf(r.driver.pairs()[0].first), static_cast<int>(NoTile));
}

void Picks::clickDuringPreviewIsDropped()
{
    Round r;
    for (std::size_t n = 1; n <= 25; ++n)
        r.board().imgPiece(n)->setEnabled(true); // as a round lost on time leaves them
    const int slot = r.driver.pairs()[0].first;
    // -1 tells a callback that never ran from one that saw no picks.
    int picksSeen = -1;
    r.pump.after(1.0, [&] {
        r.driver.clickPiece(slot);
        picksSeen = r.g().gPickCount;
    });
    // Forgets the sounds of setting up, so that the list below holds only what the begin click and
    // the early pick caused.
    r.p.sound.played.clear();
    r.driver.clickBegin();
    QCOMPARE(picksSeen, 0);
    QCOMPARE(r.p.sound.played, std::vector<int>{2}); // the begin click's pop only
    QCOMPARE(r.g().gPickCount, 0);
    QCOMPARE(r.g().gFirstPick, 0);
    QCOMPARE(r.pictureOf(slot), static_cast<int>(NoTile));
    QVERIFY(r.board().imgPiece(static_cast<std::size_t>(slot))->isEnabled());
}

// The two rows differ in what becomes of a found pair: in round 1 the pieces are hidden, in round
// 4 they stay in sight but blank.
void Picks::pairScoresAndHides_data()
{
    QTest::addColumn<int>("round");
    QTest::addColumn<bool>("blackout");
    QTest::newRow("plain") << 1 << false;
    QTest::newRow("blackout") << 4 << true;
}

void Picks::pairScoresAndHides()
{
    QFETCH(int, round);
    QFETCH(bool, blackout);
    Round r(static_cast<std::int16_t>(round));
    r.driver.clickBegin();
    const auto [a, b] = r.driver.pairs()[0];
    r.p.sound.played.clear();
    r.driver.clickPiece(a);
    // The first piece is still face up after its click has returned, and disabled, so it cannot be
    // picked as its own partner.
    QCOMPARE(r.pictureOf(a), r.g().gPieces(static_cast<std::size_t>(a)).Kind);
    QVERIFY(!r.board().imgPiece(static_cast<std::size_t>(a))->isEnabled());
    r.driver.clickPiece(b);
    // Effect 2 belongs to the first pick and 6 to the completed pair.
    QCOMPARE(r.p.sound.played, (std::vector<int>{2, 6}));
    QCOMPARE(r.g().gScore1, 300);
    QCOMPARE(r.g().gHits1, 1);
    // The round starts with six pairs.
    QCOMPARE(r.g().gPairsLeft, 5);
    QCOMPARE(r.board().lblScore1->text(), QStringLiteral("SCORE ---> 300"));
    for (int slot : {a, b}) {
        const auto* piece = r.board().imgPiece(static_cast<std::size_t>(slot));
        QCOMPARE(piece->isHidden(), !blackout);
        QVERIFY(!piece->isEnabled());
        // In the plain round the hidden piece still holds its face picture; only blackout replaces
        // it with the blank one.
        QCOMPARE(r.pictureOf(slot), blackout ? static_cast<int>(NoTile) : r.g().gPieces(static_cast<std::size_t>(slot)).Kind);
        QVERIFY(r.g().gPieces(static_cast<std::size_t>(slot)).Kind != NoTile); // the slot keeps its kind
    }
    // The pick state is back at rest, with no first slot remembered, so the next click starts a
    // new pair.
    QCOMPARE(r.g().gPickCount, 0);
    QCOMPARE(r.g().gFirstPick, 0);
    QVERIFY(!r.g().gPickBusy);
}

void Picks::missCostsAndTurnsBack()
{
    Round r;
    r.driver.clickBegin();
    const auto [a, b] = r.miss();
    r.p.sound.played.clear();
    r.driver.clickPiece(a);
    r.driver.clickPiece(b);
    QCOMPARE(r.p.sound.played, (std::vector<int>{2, 3}));
    // The score goes below zero: one miss from 0 gives -75. The text on the board follows with its
    // minus sign.
    QCOMPARE(r.g().gScore1, -75);
    QCOMPARE(r.board().lblScore1->text(), QStringLiteral("SCORE ---> -75"));
    QCOMPARE(r.g().gMisses1, 1);
    QCOMPARE(r.g().gPairsLeft, 6);
    for (int slot : {a, b}) {
        QCOMPARE(r.pictureOf(slot), static_cast<int>(NoTile));
        // Unlike a found pair, both pieces are covered and can be picked again, and the number of
        // pairs left stays at six.
        QVERIFY(r.board().imgPiece(static_cast<std::size_t>(slot))->isEnabled());
    }
}

void Picks::mirrorLookAlikesAreAMiss()
{
    Round r(2); // one picture lies also as its mirror image
    r.driver.clickBegin();
    int picture = 0, mirror = 0;
    // A mirror image has the kind of its original plus 10, and in this round the first of the
    // round's kinds is the one that has a mirror.
    const std::int16_t mirrored = r.g().gRoundKinds(1);
    for (int n = 1; n <= 25; ++n) {
        const int kind = r.g().gPieces(static_cast<std::size_t>(n)).Kind;
        // Slots count from 1, so 0 means not found yet, and only the first slot of each kind is
        // kept.
        if (kind == mirrored && !picture)
            picture = n;
        if (kind == mirrored + 10 && !mirror)
            mirror = n;
    }
    QVERIFY(picture && mirror);
    r.driver.clickPiece(picture);
    r.driver.clickPiece(mirror);
    QCOMPARE(r.g().gMisses1, 1);
    QCOMPARE(r.g().gPairsLeft, 6);
}

void Picks::secondClickDuringFirstPicksSoundIsLost()
{
    Round r;
    r.driver.clickBegin();
    const auto [a, b] = r.driver.pairs()[0];
    // Queued before the first click so that it arrives while that click is still playing its
    // sound. It must be dropped, not kept for later: the pick count stays at 1 and the piece stays
    // covered.
    r.clickDuringNextEvents(b);
    r.driver.clickPiece(a); // its sound lets the queued click in
    QCOMPARE(r.g().gPickCount, 1);
    QCOMPARE(r.pictureOf(b), static_cast<int>(NoTile));
    QVERIFY(r.board().imgPiece(static_cast<std::size_t>(b))->isEnabled());
    r.driver.clickPiece(b); // the player clicks again
    QCOMPARE(r.g().gHits1, 1);
}

void Picks::firstPickWithSoundOffHandlesNoEvents()
{
    Round r;
    r.driver.clickBegin();
    // Without a sound the first pick does not handle events, so the queued click is still waiting
    // when it returns and then counts as an ordinary second pick.
    r.g().gSoundOn = false;
    const auto [a, b] = r.driver.pairs()[0];
    r.clickDuringNextEvents(b);
    r.driver.clickPiece(a);
    QCOMPARE(r.g().gPickCount, 1); // nothing ran yet
    QCoreApplication::processEvents();
    QCOMPARE(r.g().gHits1, 1); // the queued click came after the first pick and made the pair
}

void Picks::lastTickBeforeLastPairLosesTheRound()
{
    Round r;
    r.driver.clickBegin();
    auto pairs = r.driver.pairs();
    // Plays five of the six pairs and stops short of the last, whose first piece is picked just
    // below.
    for (std::size_t i = 0; i + 1 < pairs.size(); ++i) {
        r.driver.clickPiece(pairs[i].first);
        r.driver.clickPiece(pairs[i].second);
    }
    r.driver.clickPiece(pairs.back().first);
    // The twelfth tick and the last click fall in the same moment; the tick runs first.
    r.g().gTimeCellsLeft = 1;
    r.clickDuringNextEvents(pairs.back().second);
    // Calls the tick directly instead of waiting for it. With one cell left it ends the round, so
    // the click queued above must not complete the sixth pair: a life goes from 3 to 2, the round
    // number stays and the hits remain at five.
    r.p->RoundTimer();
    QCOMPARE(r.g().gLives1, 2);
    QCOMPARE(r.g().gRound1, 1);
    QCOMPARE(r.g().gHits1, 5);
}

void Picks::lastPairBeforeLastTickWinsTheRound()
{
    Round r;
    r.driver.clickBegin();
    r.g().gTimeCellsLeft = 1; // the next tick would be the last
    for (const auto& [a, b] : r.driver.pairs()) {
        r.driver.clickPiece(a);
        r.driver.clickPiece(b);
    }
    QCOMPARE(r.g().gRound1, 2);
    QCOMPARE(r.g().gLives1, 3);
    // The round clock ticks every two seconds, twelve ticks making 24 s, so a clock left running
    // would have cost a life within these five.
    r.pump.runFor(5.0);
    QCOMPARE(r.g().gLives1, 3); // the clock was stopped before the pair's sound
}

void Picks::pickWaitingWhenRoundEndsDoesNothingMore()
{
    Round r;
    r.driver.clickBegin();
    // The time-up at 24.0 s then falls inside the second pick's pause, which would end at 24.05 s.
    r.pump.runFor(23.9); // the twelfth tick is 0.1 s away
    const auto [a, b] = r.miss();
    r.driver.clickPiece(a);
    r.driver.clickPiece(b); // its 0.15 s pause holds the time-up, the end of the round and the next deal
    QCOMPARE(r.g().gLives1, 2);
    // When the pause returns, the pick finds its round gone and must neither charge the 75 points
    // nor count a miss against the new deal.
    QCOMPARE(r.g().gScore1, 0);
    QCOMPARE(r.g().gMisses1, 0);
    QVERIFY(!r.g().gPickBusy);
    QVERIFY(r.board().cmdBeginRound->isVisible()); // the next round waits for its begin click
    // A fresh deal shows all 25 slots blank, empty ones included; nothing of the interrupted pick
    // may show through.
    for (std::size_t n = 1; n <= 25; ++n) {
        QVERIFY(!r.board().imgPiece(n)->isHidden());
        QCOMPARE(r.board().imgPiece(n)->pictureNumber(), static_cast<int>(NoTile));
    }
    r.driver.winRound(); // and it plays normally
    // The lost round was played again under number 1, so winning it leads to 2.
    QCOMPARE(r.g().gRound1, 2);
}

QTEST_MAIN(Picks)
#include "tst_picks.moc"
