// Whole games on the virtual clock, played through the real windows.
#include "records/frmHighScores.h"
#include "support/GameDriver.h"
#include "support/LinkDriver.h"

#include <QtTest>
#include <algorithm>

using namespace qz;
using qz::test::GameDriver;
using qz::test::readFile;
using qz::test::TestProgram;

namespace {
int countOf(const std::vector<int>& played, int id)
{
    return static_cast<int>(std::count(played.begin(), played.end(), id));
}

} // namespace

// Qt Test runs each private slot as a separate test. Each one builds its own pump and TestProgram,
// so no score, life or queued answer carries over to the next.
class FullGames : public QObject {
    Q_OBJECT
private slots:
    void onePlayerLosesThreeRoundsOnTime();
    void onePlayerWinsRoundsAndEarnsAnExtraLife();
    void twoPlayersTakeTurnsOnOneComputer();
};

void FullGames::onePlayerLosesThreeRoundsOnTime()
{
    // Declared before the program and the driver, which are built on it, so it is destroyed after
    // both.
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    GameDriver driver(pump, p);
    // Queued before the click, because the name window opens while the click is being handled.
    driver.answerName(QStringLiteral("Zed"));
    driver.clickButtonBar(1);
    QCOMPARE(p.g().gGameType, GameTypeOnePlayer);
    QVERIFY(p.board().lblPlayer2->isHidden());
    QCOMPARE(p.board().lblPlayer1->text(), QStringLiteral("PLAYER1 ---> Zed"));
    QCOMPARE(p.g().gStatusText, QStringLiteral("Zed--> Round-1 "));

    driver.loseRound();
    QCOMPARE(p.g().gLives1, 2);
    // The third life's picture changes to 19 once that life is lost; a life still held shows 20,
    // as the fourth does in the next test.
    QCOMPARE(p.board().imgLives(3)->pictureNumber(), 19);
    QCOMPARE(p.g().gRound1, 1); // a lost round is played again
    QVERIFY(p.board().cmdBeginRound->isVisible());
    driver.loseRound();
    // Two lives are gone by now, so the next loss ends the game and opens the high score entry
    // inside loseRound(). The answer has to be waiting already.
    driver.answerHighScoreEntry();
    driver.loseRound();

    QCOMPARE(p.g().gLives1, 0);
    QVERIFY(p.g().gGameOver);
    QCOMPARE(pump.pendingExpectations(), 0);
    QVERIFY(p.board().lblStatistics->isVisible());
    QVERIFY(p.board().lblStatistics->text().contains(QStringLiteral("Zed's Performance:")));
    QVERIFY(p.board().imgButtonBar(1)->isEnabled());
    QVERIFY(p.board().imgButtonBar(2)->isEnabled());
    for (std::size_t n = 1; n <= 25; ++n)
        QVERIFY(p.board().imgPiece(n)->isHidden());
    QCOMPARE(countOf(p.sound.played, 8), 3);
    QCOMPARE(countOf(p.sound.played, 5), 3);
    // 36 is 12 for each of the three lost rounds, as many as there are time cells.
    QCOMPARE(countOf(p.sound.played, 7), 36);
    // A score of 0 still gets its entry in the ini file, the score in front of the name.
    QVERIFY(readFile(p.iniPath()).contains(",0;Zed"));
    QVERIFY(p.board().windowTitle().endsWith(QStringLiteral("HighScore: 0")));
}

void FullGames::onePlayerWinsRoundsAndEarnsAnExtraLife()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    GameDriver driver(pump, p);
    driver.answerName(QStringLiteral("Ace"));
    driver.clickButtonBar(1);

    driver.winRound();
    QCOMPARE(p.g().gRound1, 2);
    // 6 pairs and all 12 time cells: no tick came during the quick picks.
    QCOMPARE(p.g().gScore1, 6 * 300 + 12 * 700);
    QCOMPARE(p.board().lblScore1->text(), QStringLiteral("SCORE ---> 10200"));
    QCOMPARE(p.g().gHits1, 6);
    for (std::size_t cell = 1; cell <= 12; ++cell)
        QVERIFY(p.board().imgTimeCell(cell)->isHidden());
    QVERIFY(p.g().gStatusText.startsWith(QStringLiteral("Ace--> Round-2  [Mirrors]")));

    // Four more wins after the first take the round number from 2 to 6.
    for (int round = 2; round <= 5; ++round)
        driver.winRound();
    QCOMPARE(p.g().gRound1, 6);
    QVERIFY(p.g().gScore1 >= 50000);
    QCOMPARE(p.g().gExtraLives1, 1);
    QCOMPARE(p.g().gLives1, 4);
    // The life is counted by the end of the round, but its picture is checked only after more
    // virtual time has passed.
    pump.runFor(2.5);
    QVERIFY(p.board().imgLives(4)->isVisible());
    QCOMPARE(p.board().imgLives(4)->pictureNumber(), 20);
    QCOMPARE(countOf(p.sound.played, 19), 1);
    QCOMPARE(p.g().gMisses1, 0);
}

void FullGames::twoPlayersTakeTurnsOnOneComputer()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    GameDriver driver(pump, p);
    qz::test::answerSetup(pump, qz::test::SetupAnswer::local());
    driver.answerName(QStringLiteral("One"));
    driver.clickButtonBar(2);
    QCOMPARE(p.g().gGameType, GameTypeLocal);
    QVERIFY(p.board().lblPlayer2->isVisible());
    // Pictures 7 to 12 belong to player 2, so number 9 is his third life.
    QVERIFY(p.board().imgLives(9)->isVisible());
    QCOMPARE(p.board().heightTwips(), 6350);
    QCOMPARE(p.g().gCurrentPlayer, 1);

    QStringList order;
    const auto play = [&](bool win) {
        // Noted before the round is played, because its end can pass the turn on.
        order << QString::number(p.g().gCurrentPlayer);
        if (win)
            driver.winRound();
        else
            driver.loseRound();
    };
    driver.answerName(QStringLiteral("Two")); // player 2's first deal asks his name
    play(false);                              // player 1: 2 lives left
    QCOMPARE(p.g().gCurrentPlayer, 2);
    QVERIFY(p.g().gStatusText.startsWith(QStringLiteral("Two--> Round-1")));
    play(true);                           // player 2 wins round 1
    play(false);                          // player 1: 1 left
    play(false);                          // player 2: 2 left
    driver.answerHighScoreEntry();           // player 1 runs out and gets the table at once
    play(false);
    QCOMPARE(p.g().gLives1, 0);
    QVERIFY(!p.g().gGameOver);
    QCOMPARE(p.g().gCurrentPlayer, 2); // player 2 plays on alone
    // Player 2 goes from 2 lives to 1, wins his round 2 next, then loses his last life.
    play(false);
    play(true);
    driver.answerHighScoreEntry();
    play(false);
    QCOMPARE(order, (QStringList{"1", "2", "1", "2", "1", "2", "2", "2"}));
    QVERIFY(p.g().gGameOver);
    // Only wins advance the round: player 2 won twice, so 1 becomes 3 despite his three losses.
    QCOMPARE(p.g().gRound2, 3);
    // Both names and both high score entries were asked for, so no queued answer is left over.
    QCOMPARE(pump.pendingExpectations(), 0);
    const QStringList lines = p.board().lblStatistics->text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 10);
}

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// here too.
QTEST_MAIN(FullGames)
#include "tst_full_games.moc"
