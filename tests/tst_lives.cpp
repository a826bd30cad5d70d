// Extra lives for every 50,000 points and the two life animations.
#include "support/TestProgram.h"

#include "records/SoundEffects.h"

#include <QtTest>
#include <algorithm>

using namespace qz;
using qz::test::TestProgram;

namespace {

// What a life image shows: its picture number, or 0 while it is hidden.
int look(const platform::ImageControl& image)
{
    return image.isHidden() ? 0 : image.pictureNumber();
}

// Images 1 to 6 are player 1's lives and 7 to 12 are player 2's, so player 2's fourth life is
// image 10.
platform::ImageControl& life(TestProgram& p, int image)
{
    return *p.board().imgLives(static_cast<std::size_t>(image));
}

// A started program in a one-player game, nothing awarded yet.
struct Game {
    // The pump is declared before the program because members are built in this order and the
    // program takes a reference to it. It also outlives the program on destruction.
    platform::VirtualEventPump pump;
    TestProgram p{pump};

    Game()
    {
        // The program starts before the fields are set, so the values below are the ones the test
        // begins with.
        p->start();
        GameState& g = p.g();
        g.gGameType = GameTypeOnePlayer;
        g.gCurrentPlayer = 1;
        g.gLives1 = 3;
        g.gLives2 = 3;
    }

    // The look of `image` at every change while `seconds` pass, sampled
    // every 50 ms; the ticks come every 200 ms.
    std::vector<int> changesOf(int image, double seconds)
    {
        // The list opens with the look at the time of the call, and a sample is added only when it
        // differs from the last one. A picture that stays for four samples is therefore listed
        // once.
        std::vector<int> seen{look(life(p, image))};
        for (double t = 0.0; t < seconds; t += 0.05) {
            pump.runFor(0.05);
            const int now = look(life(p, image));
            if (now != seen.back())
                seen.push_back(now);
        }
        return seen;
    }
};

// One picture for each tick. Twelve ticks of 200 ms take 2.4 s, and 20 is the picture that stays.
const std::vector<int> kReviveFrames{19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 20};

} // namespace

class Lives : public QObject {
    Q_OBJECT
private slots:
    void extraLifeAward_data();
    void extraLifeAward();
    void owedBoundariesArePaidOnePerCall();
    void newLifeAnimatesTickByTick_data();
    void newLifeAnimatesTickByTick();
    void secondAwardCompletesFirstImageAtOnce_data();
    void secondAwardCompletesFirstImageAtOnce();
    void lifeLostAnimation_data();
    void lifeLostAnimation();
    void lifeWonThenLostEndsLost();
};

// An award needs fewer than six lives and more whole steps of 50,000 in the score than lives
// already awarded. The column "image" is the new number of lives, plus 6 for player 2: five lives
// becoming six gives image 12. It is 0 where nothing is awarded.
void Lives::extraLifeAward_data()
{
    QTest::addColumn<std::int16_t>("gameType");
    QTest::addColumn<std::int16_t>("player");
    QTest::addColumn<std::int16_t>("lives");
    QTest::addColumn<std::int16_t>("awarded");
    QTest::addColumn<std::int32_t>("score");
    QTest::addColumn<bool>("awards");
    QTest::addColumn<std::int16_t>("image");

    const std::int16_t one = GameTypeOnePlayer;
    QTest::newRow("exactly 50,000") << one << std::int16_t{1} << std::int16_t{3} << std::int16_t{0} << 50000 << true
                                    << std::int16_t{4};
    QTest::newRow("49,999") << one << std::int16_t{1} << std::int16_t{3} << std::int16_t{0} << 49999 << false
                            << std::int16_t{0};
    QTest::newRow("zero") << one << std::int16_t{1} << std::int16_t{3} << std::int16_t{0} << 0 << false
                          << std::int16_t{0};
    QTest::newRow("just below zero") << one << std::int16_t{1} << std::int16_t{3} << std::int16_t{0} << -75 << false
                                     << std::int16_t{0};
    // Three whole steps below zero must not count as boundaries reached.
    QTest::newRow("far below zero") << one << std::int16_t{1} << std::int16_t{3} << std::int16_t{0} << -150000
                                    << false << std::int16_t{0};
    QTest::newRow("six lives") << one << std::int16_t{1} << std::int16_t{6} << std::int16_t{3} << 200000 << false
                               << std::int16_t{0};
    // Two boundaries are owed, but at six lives neither is paid and the count of awards stays at
    // 0, so they remain owed.
    QTest::newRow("six lives, boundary owed") << one << std::int16_t{1} << std::int16_t{6} << std::int16_t{0}
                                              << 100000 << false << std::int16_t{0};
    // 200300 holds four boundaries and three are paid, so the fourth is paid as soon as there is
    // room for a sixth life.
    QTest::newRow("owed boundary paid at five") << one << std::int16_t{1} << std::int16_t{5} << std::int16_t{3}
                                                << 200300 << true << std::int16_t{6};
    QTest::newRow("boundary already paid") << one << std::int16_t{1} << std::int16_t{4} << std::int16_t{1} << 50300
                                           << false << std::int16_t{0};
    // The score went past 50,000, was paid, and then dropped. The count of awards does not go down
    // with it.
    QTest::newRow("fell back below a paid boundary") << one << std::int16_t{1} << std::int16_t{4} << std::int16_t{1}
                                                     << 49925 << false << std::int16_t{0};
    QTest::newRow("two owed, one paid") << one << std::int16_t{1} << std::int16_t{3} << std::int16_t{0} << 100000
                                        << true << std::int16_t{4};
    QTest::newRow("player 2, three to four") << one << std::int16_t{2} << std::int16_t{3} << std::int16_t{0} << 50000
                                             << true << std::int16_t{10};
    QTest::newRow("player 2, five to six") << one << std::int16_t{2} << std::int16_t{5} << std::int16_t{2} << 150000
                                           << true << std::int16_t{12};
    QTest::newRow("player 2 at six") << one << std::int16_t{2} << std::int16_t{6} << std::int16_t{0} << 300000
                                     << false << std::int16_t{0};
    QTest::newRow("player 1, five to six") << one << std::int16_t{1} << std::int16_t{5} << std::int16_t{2} << 150000
                                           << true << std::int16_t{6};
    // 2147483647 holds 42949 boundaries, more than a std::int16_t can count, although the counters
    // of lives and awards are of that type.
    QTest::newRow("near the top of the score range")
        << one << std::int16_t{1} << std::int16_t{3} << std::int16_t{3} << 2147483647 << true << std::int16_t{4};
    QTest::newRow("linked game") << GameTypeLinked << std::int16_t{2} << std::int16_t{1} << std::int16_t{0} << 50000
                                 << true << std::int16_t{8};
}

void Lives::extraLifeAward()
{
    QFETCH(std::int16_t, gameType);
    QFETCH(std::int16_t, player);
    QFETCH(std::int16_t, lives);
    QFETCH(std::int16_t, awarded);
    QFETCH(std::int32_t, score);
    QFETCH(bool, awards);
    QFETCH(std::int16_t, image);

    Game game;
    GameState& g = game.p.g();
    g.gGameType = gameType;
    g.gCurrentPlayer = player;
    // The other player holds values that must not move.
    g.gLives1 = g.gLives2 = 2;
    g.gExtraLives1 = g.gExtraLives2 = 0;
    // 400000 with no awards would owe the other player eight lives, so an award that looked at the
    // wrong player would show up in the checks below.
    g.gScore1 = g.gScore2 = 400000;
    (player == 1 ? g.gLives1 : g.gLives2) = lives;
    (player == 1 ? g.gExtraLives1 : g.gExtraLives2) = awarded;
    (player == 1 ? g.gScore1 : g.gScore2) = score;
    // A copy of the sounds played so far, so that whatever the start of the program played does
    // not count against the award.
    const auto played = game.p.sound.played;
    // Image 0 stands for no award and is not a life image, so it must not be looked up.
    const int lookBefore = awards ? look(life(game.p, image)) : 0;

    game.p->CheckExtraLife();

    const std::int16_t newLives = awards ? static_cast<std::int16_t>(lives + 1) : lives;
    const std::int16_t newAwarded = awards ? static_cast<std::int16_t>(awarded + 1) : awarded;
    QCOMPARE(player == 1 ? g.gLives1 : g.gLives2, newLives);
    QCOMPARE(player == 1 ? g.gExtraLives1 : g.gExtraLives2, newAwarded);
    QCOMPARE(player == 1 ? g.gScore1 : g.gScore2, score);
    QCOMPARE(player == 1 ? g.gLives2 : g.gLives1, std::int16_t{2});
    QCOMPARE(player == 1 ? g.gExtraLives2 : g.gExtraLives1, std::int16_t{0});
    QCOMPARE(game.p.board().tmrRevive.Enabled(), awards);
    QCOMPARE(g.gReviveCell, image);
    QCOMPARE(g.gReviveStep, std::int16_t{0});
    // The award itself shows nothing and plays nothing: the first tick does.
    QCOMPARE(game.p.sound.played, played);
    if (awards) {
        QCOMPARE(look(life(game.p, image)), lookBefore);
        // 0.25 s lies past the first tick at 0.2 s and before the second at 0.4 s, so exactly the
        // first picture is showing.
        game.pump.runFor(0.25);
        QCOMPARE(look(life(game.p, image)), 19);
        QCOMPARE(game.p.sound.played.back(), static_cast<int>(Sfx::Revive));
    }
}

// Boundaries missed at six lives stay owed, and each call pays at most one of them. The steps
// build on each other, so their order matters.
void Lives::owedBoundariesArePaidOnePerCall()
{
    Game game;
    GameState& g = game.p.g();
    g.gLives1 = 6;
    g.gExtraLives1 = 3;
    g.gScore1 = 260000; // five boundaries reached, three paid

    const auto check = [&](std::int16_t lives, std::int16_t awarded) {
        game.p->CheckExtraLife();
        QCOMPARE(g.gLives1, lives);
        QCOMPARE(g.gExtraLives1, awarded);
    };
    check(6, 3);
    // Losing a life makes room for one award: the fourth boundary is paid and the player is back
    // at six, where the next call pays nothing.
    g.gLives1 = 5;
    check(6, 4);
    check(6, 4);
    // There is room for two lives now, but only the fifth boundary is left to pay, so the player
    // stops at five.
    g.gLives1 = 4;
    check(5, 5);
    // Every boundary reached is paid now; none is paid twice.
    check(5, 5);
    // One point short of the sixth boundary still pays nothing; 300000 pays it.
    g.gScore1 = 299999;
    check(5, 5);
    g.gScore1 = 300000;
    check(6, 6);
}

void Lives::newLifeAnimatesTickByTick_data()
{
    QTest::addColumn<std::int16_t>("player");
    QTest::addColumn<std::int16_t>("livesBefore");
    QTest::addColumn<int>("image");

    QTest::newRow("player 1, five to six") << std::int16_t{1} << std::int16_t{5} << 6;
    QTest::newRow("player 2, three to four") << std::int16_t{2} << std::int16_t{3} << 10;
}

// Follows one award from the hidden image to its final picture, with one sample between every two
// ticks.
void Lives::newLifeAnimatesTickByTick()
{
    QFETCH(std::int16_t, player);
    QFETCH(std::int16_t, livesBefore);
    QFETCH(int, image);

    Game game;
    GameState& g = game.p.g();
    g.gCurrentPlayer = player;
    (player == 1 ? g.gLives1 : g.gLives2) = livesBefore;
    (player == 1 ? g.gScore1 : g.gScore2) = 50000;
    const auto played = game.p.sound.played;
    const double start = game.pump.nowSeconds();
    game.p->CheckExtraLife();

    // Sampled halfway between ticks: the image stays hidden until the first.
    game.pump.runFor(0.1);
    QCOMPARE(look(life(game.p, image)), 0);
    // Ticks fall at 0.2, 0.4 and so on to 2.4 s, samples at 0.3, 0.5 and so on to 2.5 s. Each
    // sample thus sees the picture of exactly one tick.
    for (std::size_t tick = 0; tick < kReviveFrames.size(); ++tick) {
        game.pump.runFor(0.2);
        QVERIFY(!life(game.p, image).isHidden());
        QCOMPARE(life(game.p, image).pictureNumber(), kReviveFrames[tick]);
        // The timer stops itself on the tick that sets the last picture, not one tick later.
        QCOMPARE(game.p.board().tmrRevive.Enabled(), tick + 1 < kReviveFrames.size());
    }
    QCOMPARE(g.gReviveStep, std::int16_t{0});
    QVERIFY(game.pump.nowSeconds() - start < 2.6);

    // The sound belongs to the first tick alone, so the whole animation adds a single entry.
    auto expected = played;
    expected.push_back(Sfx::Revive);
    QCOMPARE(game.p.sound.played, expected);
    // Another second, five ticks' worth, shows that the animation does not start over.
    game.pump.runFor(1.0);
    QCOMPARE(look(life(game.p, image)), 20);
    QCOMPARE(game.p.sound.played, expected);
}

void Lives::secondAwardCompletesFirstImageAtOnce_data()
{
    QTest::addColumn<double>("gap");
    QTest::addColumn<int>("firstImageLook");
    QTest::addColumn<int>("revives");

    // After 0.5 s two ticks have passed, at 0.2 and 0.4 s, so the first image shows the second
    // picture, 18.
    QTest::newRow("mid-animation") << 0.5 << 18 << 2;
    // The first image never reached its first step, so it never sounded.
    QTest::newRow("before the first tick") << 0.1 << 0 << 1;
}

// One timer, one cell and one step serve every new life, so only one image can be animated at a
// time. A second award has to finish the first image before it takes them over.
void Lives::secondAwardCompletesFirstImageAtOnce()
{
    QFETCH(double, gap);
    QFETCH(int, firstImageLook);
    QFETCH(int, revives);

    Game game;
    GameState& g = game.p.g();
    g.gLives1 = 4;
    g.gExtraLives1 = 2;
    // 200000 holds four boundaries and two are paid. Starting at four lives leaves room for both
    // awards.
    g.gScore1 = 200000; // two boundaries owed from a time at six lives

    game.p->CheckExtraLife();
    QCOMPARE(g.gLives1, std::int16_t{5});
    game.pump.runFor(gap);
    QCOMPARE(look(life(game.p, 5)), firstImageLook);

    game.p->CheckExtraLife();
    QCOMPARE(g.gLives1, std::int16_t{6});
    QCOMPARE(g.gExtraLives1, std::int16_t{4});
    // The first image jumps straight to its final picture, even if it was still hidden.
    QCOMPARE(look(life(game.p, 5)), 20);
    QCOMPARE(g.gReviveCell, std::int16_t{6});
    QCOMPARE(g.gReviveStep, std::int16_t{0});

    // The second image is hidden until its own first tick, then runs through the whole list. A
    // step carried over from the first image would leave pictures out.
    std::vector<int> expected{0};
    expected.insert(expected.end(), kReviveFrames.begin(), kReviveFrames.end());
    QCOMPARE(game.changesOf(6, 3.0), expected);
    QCOMPARE(look(life(game.p, 5)), 20);
    QVERIFY(!game.p.board().tmrRevive.Enabled());
    // An animation cut short before its first tick adds no sound, so the count is 1 in that case
    // and 2 otherwise.
    QCOMPARE(static_cast<int>(std::count(game.p.sound.played.begin(), game.p.sound.played.end(), Sfx::Revive)),
             revives);
}

void Lives::lifeLostAnimation_data()
{
    QTest::addColumn<int>("image");
    QTest::addColumn<bool>("hidden");

    QTest::newRow("player 1, third life") << 3 << false;
    QTest::newRow("player 2, first life") << 7 << false;
    // With three lives image 5 is hidden. The animation still goes through its pictures but must
    // not bring the image into view.
    QTest::newRow("hidden image stays hidden") << 5 << true;
}

// AnimateLifeLost returns only when the animation is over, having moved the pump's clock on
// itself. What happens in between can be seen only through callbacks set up beforehand.
void Lives::lifeLostAnimation()
{
    QFETCH(int, image);
    QFETCH(bool, hidden);

    Game game;
    const auto played = game.p.sound.played;
    platform::ImageControl& target = life(game.p, image);
    QCOMPARE(target.isHidden(), hidden);

    // The moments at which each of the first 17 pictures is set.
    const std::vector<std::pair<double, int>> frames{
        {0.00, 9},  {0.15, 10}, {0.30, 11}, {0.45, 12}, {0.57, 13}, {0.72, 14}, {0.87, 15}, {1.02, 16}, {1.17, 14},
        {1.32, 15}, {1.47, 16}, {1.62, 14}, {1.77, 15}, {1.92, 16}, {2.07, 14}, {2.22, 17}, {2.37, 18},
    };
    std::vector<int> seen;
    // Each sample comes 0.05 s after its picture is set. The shortest picture lasts 0.12 s, from
    // 0.45 to 0.57 s, so no sample slips into the next one.
    for (const auto& frame : frames)
        game.pump.after(frame.first + 0.05, [&] { seen.push_back(target.pictureNumber()); });
    const double start = game.pump.nowSeconds();
    game.p->AnimateLifeLost(static_cast<std::int16_t>(image)).nothingToCheck();
    const double took = game.pump.nowSeconds() - start;

    std::vector<int> expected;
    for (const auto& frame : frames)
        expected.push_back(frame.second);
    QCOMPARE(seen, expected);
    // Picture 19 closes the animation. It is checked here because the table holds only the
    // pictures before it.
    QCOMPARE(target.pictureNumber(), 19);
    QCOMPARE(target.isHidden(), hidden);
    // The small allowance below 2.52 s is for rounding in the sum of the waits; the upper bound
    // leaves less than a millisecond for extra delay.
    QVERIFY2(took >= 2.52 - 1e-9 && took < 2.521, qPrintable(QString::number(took, 'f', 6)));
    QCOMPARE(game.p.sound.played, played);
    // The animation changes pictures only; taking the life off the count is left to the caller.
    QCOMPARE(game.p.g().gLives1, std::int16_t{3});
    QCOMPARE(game.p.g().gLives2, std::int16_t{3});
}

void Lives::lifeWonThenLostEndsLost()
{
    // The life just won is the life then lost: the loss starts 1.19 s after the award.
    Game game;
    GameState& g = game.p.g();
    g.gScore1 = 50000;
    game.p->CheckExtraLife();
    QCOMPARE(g.gLives1, std::int16_t{4});
    // Five ticks have passed by 1.19 s and the sixth is due at 1.2 s, so the loss begins while the
    // new life is still being animated.
    game.pump.runFor(1.19);
    // The count is lowered by hand before the animation, which does not do it.
    g.gLives1 = 3;
    game.p->AnimateLifeLost(4).nothingToCheck();
    // The loss ends 3.71 s after the award, past the 2.4 s that the award's animation would take.
    // By then its timer must be off and the lost picture showing.
    QVERIFY(!game.p.board().tmrRevive.Enabled());
    QCOMPARE(look(life(game.p, 4)), 19);
    // A tick still to come could put another picture over the lost one, so the image is looked at
    // again a second later.
    game.pump.runFor(1.0);
    QCOMPARE(look(life(game.p, 4)), 19);
}

QTEST_MAIN(Lives)
#include "tst_lives.moc"
