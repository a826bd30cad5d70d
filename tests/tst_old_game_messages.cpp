// What of a game that has ended still arrives, late, repeated or held back
// while a player typed his name, acts in no later game: the slave's turn-over
// request and its game-over answer on the master, a copy of the master's
// new-game message on the slave.
#include "link/LinkControls.h"
#include "records/SoundEffects.h"
#include "support/Checks.h"
#include "support/LinkDriver.h"
#include "support/NetworkFaults.h"
#include "support/ScriptedPeer.h"

#include <QtTest>

using namespace qz;
using qz::test::ScriptedPeer;
using qz::test::TestProgram;

namespace {

// The program as master loses the last life of a linked game: the slave ran
// out of lives in an earlier round. His score goes into the table and his
// game-over goes out; the slave's answer to it has not come yet.
void masterEndsTheGame(ScriptedPeer& fx)
{
    QVERIFY(fx.linkAsMaster());
    GameState& g = fx.g();
    g.gLives1 = 1;
    g.gLives2 = 0;
    fx.driver().answerHighScoreEntry();
    fx.driver().clickBegin();
    QVERIFY(fx.pump.runUntil([&] { return g.gGameOver; }, 40.0));
    QCOMPARE(fx.takeSent().last(), QStringLiteral("22"));
    QCOMPARE(fx.pump.pendingExpectations(), 0);
}

// At once his player starts the next game with button 2: the new-game
// message, the pauses, his name, his first deal. As far as `when` says: with
// "pauses", `message` comes a second into the pauses before the deal; with
// "running", the first round is begun and `seconds` into its clock.
void masterStartsTheNextGame(ScriptedPeer& fx, const QString& when, const QString& message = {}, double seconds = 0)
{
    fx.driver().answerName(QStringLiteral("Ann"));
    if (when == QLatin1String("pauses"))
        fx.pump.after(1.0, [&fx, message] { fx.send(message); });
    fx.driver().clickButtonBar(2);
    QVERIFY(fx.board().cmdBeginRound->isVisible());
    QVERIFY(fx.p->ownRoundUnderWay());
    QCOMPARE(fx.sent.value(0), QStringLiteral("29"));
    QCOMPARE(QList<int>({fx.g().gLives1, fx.g().gLives2, fx.g().gCurrentPlayer}), QList<int>({3, 3, 1}));
    if (when == QLatin1String("running")) {
        fx.driver().clickBegin();
        fx.run(seconds);
        QVERIFY(fx.g().gRoundRunning);
    }
}

// The new game plays on: the master's first round ends, and the turn goes to
// the slave, who has the new game's 3 lives.
void turnGoesToTheSlaveWithItsThreeLives(ScriptedPeer& fx)
{
    if (fx.g().gRoundRunning)
        QVERIFY(fx.pump.runUntil([&] { return fx.board().tmrEndRound.Enabled(); }, 40.0));
    else
        QVERIFY(fx.loseOwnRound());
    QCOMPARE(fx.takeSent().last(), QStringLiteral("21221"));
    QCOMPARE(QList<int>({fx.g().gLives1, fx.g().gLives2, fx.g().gCurrentPlayer}), QList<int>({2, 3, 2}));
}

// The program as slave some rounds into a game: it won its first round, and
// its turn-over request has just gone out. `acknowledged`: the master took
// the turn and dealt his round 2, which the slave now watches.
void slaveAfterItsFirstRound(ScriptedPeer& fx, bool acknowledged)
{
    QVERIFY(fx.linkAsSlave());
    fx.driver().answerName(QStringLiteral("Bob"));
    fx.send(QStringLiteral("21231"));
    fx.settle();
    fx.driver().clickBegin();
    fx.run(2.1);
    fx.findAllPairs();
    QVERIFY(fx.pump.runUntil([&] { return fx.board().tmrEndRound.Enabled(); }, 20.0));
    QCOMPARE(fx.takeSent().last(), QStringLiteral("21131"));
    QVERIFY(fx.g().gScore2 > 0);
    QCOMPARE(fx.g().gRound2, 2);
    if (!acknowledged)
        return;
    fx.send(QStringLiteral("2112"));
    fx.send(QStringLiteral("110101020103020402"));
    fx.send(QStringLiteral("19Ann--> Round-2 "));
    fx.settle();
    QVERIFY(!fx.board().tmrEndRound.Enabled());
    QCOMPARE(fx.g().gPieces(3).Kind, 2);
    fx.takeSent();
}

} // namespace

class OldGameMessages : public QObject {
    Q_OBJECT
private slots:
    void oldRequestLeavesTheMastersNewGameAlone_data();
    void oldRequestLeavesTheMastersNewGameAlone();
    void lateGameOverAnswerLeavesTheMastersNewGameAlone_data();
    void lateGameOverAnswerLeavesTheMastersNewGameAlone();
    void loneNewGameOutsideTheSlavesOwnRound_data();
    void loneNewGameOutsideTheSlavesOwnRound();
    void freshSlaveTakesTheMastersLaterStartAsItsFirstGame();
};

void OldGameMessages::oldRequestLeavesTheMastersNewGameAlone_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("request");
    // A request of the slave's from before the new game, with the slave's
    // lives of the old game: naming the master, or the slave itself when the
    // master had run out of lives.
    for (const char* when : {"pauses", "dealt", "running"})
        for (const char* request : {"21101", "21121", "21221"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(when, request))) << when << request;
}

void OldGameMessages::oldRequestLeavesTheMastersNewGameAlone()
{
    QFETCH(QString, when);
    QFETCH(QString, request);
    ScriptedPeer fx;
    CHECK(masterEndsTheGame(fx));
    fx.send(QStringLiteral("22"));
    fx.settle();
    const QString acknowledgement = QStringLiteral("21") + request.at(2) + u'2';

    // In the pauses it reaches the master between his new-game message and his first deal.
    CHECK(masterStartsTheNextGame(fx, when, request, 2.5));
    if (when == QLatin1String("pauses")) {
        const QStringList sent = fx.takeSent();
        QVERIFY(sent.contains(acknowledgement));
        QCOMPARE(sent.filter(QRegularExpression(QStringLiteral("^11"))).size(), 1); // the new game's deal only
    } else {
        fx.takeSent();
        const QStringList before = fx.snapshot();
        fx.send(request);
        // Acknowledged, and nothing else changes.
        QCOMPARE(fx.takeSent(), QStringList{acknowledgement});
        QCOMPARE(fx.snapshot(), before);
    }
    CHECK(turnGoesToTheSlaveWithItsThreeLives(fx));
}

void OldGameMessages::lateGameOverAnswerLeavesTheMastersNewGameAlone_data()
{
    QTest::addColumn<QString>("when");
    // The slave's player was still typing his name when the master began his next game.
    QTest::newRow("during the new game's pauses") << "pauses";
    QTest::newRow("in the dealt first round") << "dealt";
    QTest::newRow("14 s into the running first round") << "running";
}

void OldGameMessages::lateGameOverAnswerLeavesTheMastersNewGameAlone()
{
    QFETCH(QString, when);
    ScriptedPeer fx;
    CHECK(masterEndsTheGame(fx));
    const QByteArray table = qz::test::readFile(fx.p.iniPath());
    QVERIFY(table.contains("Ann"));
    QStringList windows;
    fx.pump.setModalFallback([&](QWidget& window) {
        windows << window.objectName();
        window.close();
    });
    const QString gameOver = QStringLiteral("22");

    CHECK(masterStartsTheNextGame(fx, when, gameOver, 14.0));
    QStringList before;
    if (when != QLatin1String("pauses")) {
        before = fx.snapshot();
        fx.send(gameOver);
        fx.settle();
    }
    // No entry window over the new game, nothing written to the table.
    QCOMPARE(windows, QStringList{});
    QCOMPARE(qz::test::readFile(fx.p.iniPath()), table);
    const GameState& g = fx.g();
    QVERIFY(!g.gGameOver);
    QCOMPARE(QList<int>({g.gLives1, g.gLives2, g.gScore1, g.gCurrentPlayer}), QList<int>({3, 3, 0, 1}));
    if (!before.isEmpty())
        QCOMPARE(fx.snapshot(), before);
    CHECK(turnGoesToTheSlaveWithItsThreeLives(fx));
    QCOMPARE(windows, QStringList{});
}

void OldGameMessages::loneNewGameOutsideTheSlavesOwnRound_data()
{
    QTest::addColumn<bool>("watching");
    QTest::addColumn<bool>("helloFirst");
    QTest::newRow("watching the master's round 2") << true << false;
    QTest::newRow("in its turn-over wait") << false << false;
    QTest::newRow("after a hello in its turn-over wait") << false << true;
    QTest::newRow("after a hello while watching the master's round 2") << true << true;
}

void OldGameMessages::loneNewGameOutsideTheSlavesOwnRound()
{
    QFETCH(bool, watching);
    QFETCH(bool, helloFirst);
    ScriptedPeer fx;
    CHECK(slaveAfterItsFirstRound(fx, watching));
    QStringList windows;
    fx.pump.setModalFallback([&](QWidget& window) {
        windows << window.objectName();
        window.close();
    });
    const double requestAt = fx.pump.nowSeconds();
    if (helloFirst) {
        // The master links again.
        fx.send(QStringLiteral("231101"));
        fx.settle();
        QCOMPARE(fx.takeSent(), QStringList{QStringLiteral("232101")});
    }
    const QStringList before = fx.snapshot();

    fx.send(QStringLiteral("29"));
    fx.settle();
    if (helloFirst) {
        // The relink's new game: the old game is over here as well.
        CHECK(qz::test::expectSlaveAwaitsTheNewGamesDeal(fx.p));
        QVERIFY(!fx.board().tmrEndRound.Enabled());
        QCOMPARE(fx.g().gTurnTries, 0);
        // Acted on once: a second copy changes nothing.
        const QStringList started = fx.snapshot();
        fx.send(QStringLiteral("29"));
        fx.settle();
        QCOMPARE(fx.snapshot(), started);
        fx.run(30.0);
        QCOMPARE(fx.takeSent(), QStringList{});
        QCOMPARE(windows, QStringList{});
        return;
    }

    // A late copy: the game it began plays on untouched.
    QCOMPARE(fx.snapshot(), before);
    QCOMPARE(fx.takeSent(), QStringList{});
    if (watching) {
        // At its next turn the slave deals its round 2 of the same game, its name long known.
        fx.send(QStringLiteral("21231"));
        fx.settle();
        QVERIFY(fx.board().cmdBeginRound->isVisible());
        QVERIFY(fx.g().gStatusText.startsWith(QStringLiteral("Bob--> Round-2 ")));
        QVERIFY(fx.g().gScore2 > 0);
    } else {
        // Its wait goes on: the request goes out again 6 s after it first went.
        fx.runUntilTime(requestAt, 6.1);
        QCOMPARE(fx.takeSent(), QStringList{QStringLiteral("21131")});
    }
    QCOMPARE(windows, QStringList{});
}

void OldGameMessages::freshSlaveTakesTheMastersLaterStartAsItsFirstGame()
{
    qz::test::LinkedPair pair;
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    qz::test::NetworkFaults traffic(pair.pump, pair.network); // none: it only keeps the log
    // The master's program has played a game already: a one-player game, played out.
    pair.masterDriver().answerName(QStringLiteral("Ann"));
    pair.masterDriver().clickButtonBar(1);
    pair.masterDriver().loseRound();
    pair.masterDriver().loseRound();
    pair.masterDriver().answerHighScoreEntry();
    pair.masterDriver().loseRound();
    QVERIFY(m.g().gGameOver);

    // So his linked start sends the new-game message; the slave, set up afresh,
    // has begun no game to end, and takes the master's deal as its first.
    pair.link(QStringLiteral("Ann"));
    QVERIFY(pair.pump.runUntil([&] { return m.board().cmdBeginRound->isVisible(); }, 10.0));
    pair.run(0.1);
    QCOMPARE(pair.pump.pendingExpectations(), 0);
    QCOMPARE(traffic.log.filter(QRegularExpression(QStringLiteral("^29 "))), QStringList{QStringLiteral("29 sent")});
    QCOMPARE(std::count(s.sound.played.begin(), s.sound.played.end(), Sfx::Connection), 1); // the hello's only
    for (std::size_t n = 1; n <= 25; ++n)
        QCOMPARE(s.g().gPieces(n).Kind, m.g().gPieces(n).Kind);
    QCOMPARE(s.board().lblButtonBar->text(), QStringLiteral("Ann--> Round-1 "));
    QCOMPARE(QList<int>({s.g().gLives1, s.g().gLives2, s.g().gCurrentPlayer}), QList<int>({3, 3, 1}));
}

QTEST_MAIN(OldGameMessages)
#include "tst_old_game_messages.moc"
