// Two programs linked through their setup windows play whole games; the
// watching board follows the playing one.
#include "link/LinkControls.h"
#include "support/Checks.h"
#include "support/LinkDriver.h"

#include <QtTest>

using namespace qz;
using qz::test::GameDriver;
using qz::test::LinkedPair;
using qz::test::TestProgram;

namespace {

struct Sides {
    TestProgram& player;
    TestProgram& watcher;
    int number; // the player's number: 1 on the master, 2 on the slave
};

platform::Label& scoreLabel(TestProgram& p, int player)
{
    return player == 1 ? *p.board().lblScore1 : *p.board().lblScore2;
}

void expectSameKinds(const Sides& s)
{
    for (std::size_t n = 1; n <= 25; ++n)
        QCOMPARE(s.watcher.g().gPieces(n).Kind, s.player.g().gPieces(n).Kind);
}

// The board in play and the board that replays it show the same.
void expectSameBoard(const Sides& s, bool blackout = false)
{
    for (std::size_t n = 1; n <= 25; ++n) {
        const auto* played = s.player.board().imgPiece(n);
        const auto* watched = s.watcher.board().imgPiece(n);
        QCOMPARE(s.watcher.g().gPieces(n).Kind, s.player.g().gPieces(n).Kind);
        // Found pairs stay face down in Blackout on the player's board only.
        if (blackout && !played->isEnabled() && !played->isHidden())
            QVERIFY(watched->isHidden());
        else
            QCOMPARE(watched->isHidden(), played->isHidden());
        if (!played->isHidden() && !watched->isHidden())
            QCOMPARE(watched->pictureNumber(), played->pictureNumber());
    }
    for (std::size_t cell = 1; cell <= 12; ++cell)
        QCOMPARE(s.watcher.board().imgTimeCell(cell)->isHidden(), s.player.board().imgTimeCell(cell)->isHidden());
    QCOMPARE(scoreLabel(s.watcher, s.number).text(), scoreLabel(s.player, s.number).text());
}

// What the watching computer knows of the player once his round has ended.
void expectSamePlayer(const Sides& s)
{
    const GameState& p = s.player.g();
    const GameState& w = s.watcher.g();
    const bool one = s.number == 1;
    QCOMPARE(one ? w.gName1 : w.gName2, one ? p.gName1 : p.gName2);
    QCOMPARE(one ? w.gScore1 : w.gScore2, one ? p.gScore1 : p.gScore2);
    QCOMPARE(one ? w.gHits1 : w.gHits2, one ? p.gHits1 : p.gHits2);
    QCOMPARE(one ? w.gMisses1 : w.gMisses2, one ? p.gMisses1 : p.gMisses2);
    QCOMPARE(one ? w.gLives1 : w.gLives2, one ? p.gLives1 : p.gLives2);
    QCOMPARE(one ? w.gRound1 : w.gRound2, one ? p.gRound1 : p.gRound2);
    QCOMPARE(scoreLabel(s.watcher, s.number).text(), scoreLabel(s.player, s.number).text());
    const std::size_t first = one ? 1 : 7;
    for (std::size_t n = first; n < first + 6; ++n) {
        QCOMPARE(s.watcher.board().imgLives(n)->isHidden(), s.player.board().imgLives(n)->isHidden());
        if (!s.player.board().imgLives(n)->isHidden())
            QCOMPARE(s.watcher.board().imgLives(n)->pictureNumber(), s.player.board().imgLives(n)->pictureNumber());
    }
}

// Plays a won round on the player's side: a miss first, every pair but the
// last compared on both boards, then the last pair.
void winRound(LinkedPair& pair, const Sides& s, const std::function<void()>& beforeLastPair = {})
{
    GameDriver driver(pair.pump, s.player);
    driver.clickBegin();
    pair.run(2.1);
    QVERIFY(s.player.g().gRoundRunning);
    QVERIFY(!s.watcher.g().gRoundRunning);
    auto open = driver.pairs();
    QVERIFY(open.size() >= 2);
    driver.clickPiece(open[0].first);
    driver.clickPiece(open[1].first);
    pair.run(0.3);
    CHECK(expectSameBoard(s, s.player.g().gBlackout));
    while ((open = driver.pairs()).size() > 1) {
        driver.clickPiece(open.front().first);
        driver.clickPiece(open.front().second);
        pair.run(0.3);
        CHECK(expectSameBoard(s, s.player.g().gBlackout));
    }
    if (beforeLastPair)
        beforeLastPair();
    QCOMPARE(open.size(), std::size_t{1});
    driver.clickPiece(open.front().first);
    driver.clickPiece(open.front().second);
}

void loseRound(LinkedPair& pair, const Sides& s)
{
    GameDriver(pair.pump, s.player).clickBegin();
    pair.run(12.1);
    CHECK(expectSameBoard(s));
    pair.run(12.0 + 1.19 + 2.52 + 3.5);
}

} // namespace

class LinkedGames : public QObject {
    Q_OBJECT
private slots:
    void wholeGameThenTheMastersNextGame_data();
    void wholeGameThenTheMastersNextGame();
};

void LinkedGames::wholeGameThenTheMastersNextGame_data()
{
    QTest::addColumn<bool>("realSockets");
    QTest::newRow("in-memory network") << false;
    QTest::newRow("UDP ports 1 and 2 on loopback") << true;
}

void LinkedGames::wholeGameThenTheMastersNextGame()
{
    QFETCH(bool, realSockets);
    LinkedPair pair(realSockets);
    pair.link(QStringLiteral("Ann"));
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    const Sides masterPlays{m, s, 1};
    const Sides slavePlays{s, m, 2};
    QVERIFY(m.g().SlaveConnectFlag && s.g().SlaveConnectFlag);
    QCOMPARE(m.board().lblButtonBar->text(), QStringLiteral("Ann--> Round-1 "));
    QCOMPARE(m.board().heightTwips(), 7000);
    QCOMPARE(s.board().heightTwips(), 7000);
    QVERIFY(m.board().cmdTestConnection->isEnabled());
    QVERIFY(s.board().cmdTestConnection->isEnabled());
    pair.run(0.1);
    QCOMPARE(s.board().lblPlayer1->text(), QStringLiteral("PLAYER1 ---> Ann"));
    QCOMPARE(s.board().lblButtonBar->text(), QStringLiteral("Ann--> Round-1 "));
    CHECK(expectSameKinds(masterPlays));

    // Round 1 of the master, won; the turn passes and the slave asks its player's name.
    pair.slaveDriver().answerName(QStringLiteral("Bob"));
    CHECK(winRound(pair, masterPlays));
    QVERIFY(pair.pump.runUntil([&] { return s.board().cmdBeginRound->isVisible(); }, 30.0));
    QVERIFY(!m.board().tmrEndRound.Enabled()); // acknowledged
    QCOMPARE(m.g().gCurrentPlayer, 2);
    QCOMPARE(s.g().gCurrentPlayer, 2);
    CHECK(expectSamePlayer(masterPlays));
    QCOMPARE(m.g().gRound1, 2);
    pair.run(0.1);
    QCOMPARE(m.board().lblPlayer2->text(), QStringLiteral("PLAYER2 ---> Bob"));
    QCOMPARE(m.board().lblButtonBar->text(), QStringLiteral("Bob--> Round-1 "));
    CHECK(expectSameKinds(slavePlays));

    // The slave loses its round; the master's round 2 (Mirrors) follows.
    CHECK(loseRound(pair, slavePlays));
    QVERIFY(pair.pump.runUntil([&] { return m.board().cmdBeginRound->isVisible(); }, 10.0));
    CHECK(expectSamePlayer(slavePlays));
    QCOMPARE(s.g().gLives2, 2);
    QCOMPARE(m.board().imgLives(9)->pictureNumber(), 19);
    QVERIFY(m.g().gStatusText.endsWith(QStringLiteral("[Mirrors]")));
    CHECK(winRound(pair, masterPlays));
    QVERIFY(pair.pump.runUntil([&] { return s.board().cmdBeginRound->isVisible(); }, 30.0));
    CHECK(expectSamePlayer(masterPlays));

    // Slave again, then the master's Floaters round with an extra life on its last pair.
    CHECK(loseRound(pair, slavePlays));
    QVERIFY(pair.pump.runUntil([&] { return m.board().cmdBeginRound->isVisible(); }, 10.0));
    QVERIFY(m.g().gStatusText.endsWith(QStringLiteral("[Floaters]")));
    CHECK(winRound(pair, masterPlays, [&] {
        QVERIFY(m.g().gFloaters);
        m.g().gScore1 = 49800; // the last pair reaches 50,000
    }));
    QVERIFY(pair.pump.runUntil([&] { return s.board().cmdBeginRound->isVisible(); }, 30.0));
    QCOMPARE(m.g().gLives1, 4);
    CHECK(expectSamePlayer(masterPlays));
    QVERIFY(m.board().imgLives(4)->isVisible());

    // The slave's player runs out; the master plays on alone and deals at once.
    CHECK(loseRound(pair, slavePlays));
    QVERIFY(pair.pump.runUntil([&] { return m.board().cmdBeginRound->isVisible(); }, 10.0));
    QCOMPARE(s.g().gLives2, 0);
    QCOMPARE(m.g().gLives2, 0);
    QVERIFY(!m.g().gGameOver);
    QVERIFY(m.g().gStatusText.endsWith(QStringLiteral("[Blackout]")));
    CHECK(winRound(pair, masterPlays));
    QVERIFY(pair.pump.runUntil([&] { return m.board().cmdBeginRound->isVisible(); }, 30.0));
    QCOMPARE(m.g().gCurrentPlayer, 1);
    CHECK(expectSamePlayer(masterPlays));

    // Four lost rounds end the game: the master's table first, the slave's on the game-over message.
    for (int round = 0; round < 3; ++round) {
        CHECK(loseRound(pair, masterPlays));
        QVERIFY(pair.pump.runUntil([&] { return m.board().cmdBeginRound->isVisible(); }, 10.0));
    }
    pair.masterDriver().answerHighScoreEntry();
    pair.slaveDriver().answerHighScoreEntry();
    CHECK(loseRound(pair, masterPlays));
    QVERIFY(pair.pump.runUntil([&] { return s.g().gGameOver; }, 10.0));
    QVERIFY(m.g().gGameOver);
    QCOMPARE(pair.pump.pendingExpectations(), 0);
    QCOMPARE(pair.pump.modalsShown().count(QStringLiteral("frmHighScores")), 2);
    QVERIFY(m.board().lblStatistics->isVisible());
    QVERIFY(s.board().lblStatistics->isVisible());
    QVERIFY(m.board().imgButtonBar(2)->isEnabled());
    QVERIFY(!s.board().imgButtonBar(2)->isEnabled()); // only the master starts the next game
    QVERIFY(qz::test::readFile(m.iniPath()).contains(";Ann"));
    QVERIFY(qz::test::readFile(s.iniPath()).contains(";Bob"));

    // The master's button 2 starts the next game on both.
    pair.masterDriver().answerName(QStringLiteral("Ann"));
    pair.masterDriver().clickButtonBar(2);
    QVERIFY(pair.pump.runUntil([&] { return m.board().cmdBeginRound->isVisible(); }, 10.0));
    pair.run(0.1);
    QVERIFY(!m.g().gGameOver);
    QVERIFY(!s.g().gGameOver);
    QCOMPARE(s.g().gLives1, 3);
    QCOMPARE(s.g().gLives2, 3);
    QCOMPARE(s.g().gRound1, 1);
    QVERIFY(s.board().lblStatistics->isHidden());
    CHECK(expectSameKinds(masterPlays));
}

QTEST_MAIN(LinkedGames)
#include "tst_linked_games.moc"
