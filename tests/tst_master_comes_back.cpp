// A master who leaves and comes back, and a player who leaves between two
// games: a master's program that ends without a word and links again, a
// master who links again while his old round is on the board, and a quit
// between two games. Each ends in one game on both screens or a clear way on.
#include "link/LinkControls.h"
#include "link/frmDeadPlayer.h"
#include "records/SoundEffects.h"
#include "records/frmHighScores.h"
#include "support/Checks.h"
#include "support/LinkDriver.h"
#include "support/NetworkFaults.h"
#include "support/ScriptedPeer.h"

#include <QtTest>

using namespace qz;
using qz::test::LinkedPair;
using qz::test::NetworkFaults;
using qz::test::ScriptedPeer;
using qz::test::SetupAnswer;
using qz::test::TestProgram;

namespace {

int countOf(const std::vector<int>& played, std::size_t from, int id)
{
    return static_cast<int>(std::count(played.begin() + static_cast<std::ptrdiff_t>(from), played.end(), id));
}

// On both computers: the slave lost his last life earlier, the master has one left.
void oneLifeLeftToTheMaster(LinkedPair& pair)
{
    for (TestProgram* p : {pair.master.get(), pair.slave.get()}) {
        p->g().gLives1 = 1;
        p->g().gLives2 = 0;
    }
}

// The linked game ends: the master loses his last round. Each player's score
// goes into his own table.
void playTheGameToItsEnd(LinkedPair& pair)
{
    oneLifeLeftToTheMaster(pair);
    pair.masterDriver().answerHighScoreEntry();
    pair.slaveDriver().answerHighScoreEntry();
    pair.masterLosesItsRound();
    pair.run(1.0);
    QCOMPARE(pair.pump.pendingExpectations(), 0);
    QVERIFY(pair.master->g().gGameOver);
    QVERIFY(pair.slave->g().gGameOver);
    // Only the master starts the next linked game.
    QVERIFY(!pair.slave->board().imgButtonBar(1)->isEnabled());
    QVERIFY(!pair.slave->board().imgButtonBar(2)->isEnabled());
}

// The master's acknowledgements are lost: 18 s after his round's request his
// window asks, and he drops the slave. He plays on alone, his next round dealt
// and its begin button blinking; the slave, still linked, has its own round
// dealt. The network is whole again.
void masterDropsTheSlave(LinkedPair& pair, NetworkFaults& faults)
{
    pair.link(QStringLiteral("Ann"));
    faults.lose("2122", NetworkFaults::kEvery);
    pair.slaveDriver().answerName(QStringLiteral("Bob"));
    pair.pump.expectModal(QStringLiteral("frmDeadPlayer"), [](QWidget& window) {
        QTest::mouseClick(static_cast<frmDeadPlayer&>(window).cmdDrop, Qt::LeftButton);
    });
    pair.masterLosesItsRound();
    pair.run(18.5);
    faults.heal();
    QCOMPARE(pair.pump.pendingExpectations(), 0);
    QCOMPARE(pair.master->g().gGameType, GameTypeLocal);
    QVERIFY(pair.master->board().cmdBeginRound->isVisible());
    QCOMPARE(pair.slave->g().gGameType, GameTypeLinked);
    QVERIFY(pair.slave->board().cmdBeginRound->isVisible());
}

// Everything a player could click on the master's window while he waits.
void clickEverything(LinkedPair& pair)
{
    frmGameBoard& f = pair.master->board();
    QTest::mouseClick(f.cmdBeginRound, Qt::LeftButton);
    QTest::mouseClick(f.cmdTestConnection, Qt::LeftButton);
    pair.masterDriver().clickButtonBar(1);
    pair.masterDriver().clickButtonBar(2);
    for (int n = 1; n <= 25; ++n)
        pair.masterDriver().clickPiece(n);
}

// The entries of `log` before the first that matches `end`.
QStringList before(const QStringList& log, const QString& end)
{
    const auto at = std::find_if(log.begin(), log.end(), [&](const QString& entry) { return entry.startsWith(end); });
    return QStringList(log.begin(), at);
}

} // namespace

class MasterComesBack : public QObject {
    Q_OBJECT
private slots:
    void restartedMasterStartsTheSlavesNextGame_data();
    void restartedMasterStartsTheSlavesNextGame();
    void freshSlaveKeepsTheGameOfItsSetup();
    void relinkRunsToItsEnd_data();
    void relinkRunsToItsEnd();
    void oldGameMessagesWhileTheMasterLinksAgain_data();
    void oldGameMessagesWhileTheMasterLinksAgain();
    void quitAfterTheGameIsOverLeavesTheSlaveAWayOn();
    void quitDuringTheMastersStartPausesLeavesHimHisButtons();
    void quitWhileTheMastersTableIsOpenEndsTheGameOnce();
};

void MasterComesBack::restartedMasterStartsTheSlavesNextGame_data()
{
    QTest::addColumn<QString>("when");
    // The master's program ends without its quit, then he starts it again and links.
    QTest::newRow("after a finished game") << "finished";
    QTest::newRow("the slave watching his round") << "watching";
    QTest::newRow("in the slave's own round") << "own round";
    QTest::newRow("with the slave's lost-player window open") << "window open";
}

void MasterComesBack::restartedMasterStartsTheSlavesNextGame()
{
    QFETCH(QString, when);
    LinkedPair pair;
    TestProgram& s = *pair.slave;
    NetworkFaults faults(pair.pump, pair.network);
    pair.link(QStringLiteral("Ann"));
    // The slave's lost-player window is nobody's to answer: it stays open.
    QStringList slaveWindows;
    pair.pump.setModalFallback([&](QWidget& window) { slaveWindows << window.objectName(); });
    const auto comesBack = [&] {
        faults.log.clear();
        pair.masterConnects(QStringLiteral("Cleo"));
    };

    if (when == QLatin1String("finished")) {
        CHECK(playTheGameToItsEnd(pair));
        pair.restartMaster();
        comesBack();
    } else if (when == QLatin1String("watching")) {
        pair.masterDriver().clickBegin();
        pair.run(5.0);
        QVERIFY(pair.master->g().gRoundRunning);
        pair.restartMaster();
        comesBack();
    } else {
        pair.slaveDriver().answerName(QStringLiteral("Bob"));
        pair.masterLosesItsRound();
        QVERIFY(pair.pump.runUntil([&] { return s.board().cmdBeginRound->isVisible(); }, 10.0));
        if (when == QLatin1String("own round")) {
            pair.slaveDriver().clickBegin();
            pair.run(5.0);
            QVERIFY(s.g().gRoundRunning);
            pair.restartMaster();
            comesBack();
        } else {
            // Gone before the slave's round ends: its request goes unanswered, and 18 s later its window asks.
            pair.restartMaster();
            pair.slaveDriver().winRound();
            QVERIFY(pair.pump.runUntil([&] { return s.board().tmrEndRound.Enabled(); }, 30.0));
            pair.pump.after(20.0, [&] {
                QVERIFY(s->link().deadPlayer && s->link().deadPlayer->isOpen());
                comesBack();
            });
        }
    }
    QVERIFY(pair.pump.runUntil([&] { return pair.master->board().cmdBeginRound->isVisible(); }, 30.0));
    pair.run(0.1);

    // One new-game message, before the new master's first deal.
    QCOMPARE(faults.log.filter(QRegularExpression(QStringLiteral("^29 "))), QStringList{QStringLiteral("29 sent")});
    QVERIFY(before(faults.log, QStringLiteral("11")).contains(QStringLiteral("29 sent")));
    // Nothing of the old game is left on the slave, and the link stands.
    QCOMPARE(slaveWindows, when == QLatin1String("window open") ? QStringList{"frmDeadPlayer"} : QStringList{});
    QVERIFY(!s->link().deadPlayer || !s->link().deadPlayer->isOpen());
    QVERIFY(!s.g().gGameOver);
    QVERIFY(!s.board().lblStatistics->isVisible());
    QVERIFY(!s.board().tmrEndRound.Enabled());
    QCOMPARE(s.g().gGameType, GameTypeLinked);
    QVERIFY(s->link().udpConnect.Active());
    QCOMPARE(s.board().lblPlayer1->caption(), QStringLiteral("PLAYER1 ---> Cleo"));
    CHECK(qz::test::expectSlaveDealsItsFirstRoundOfTheNewGame(pair));
}

void MasterComesBack::freshSlaveKeepsTheGameOfItsSetup()
{
    LinkedPair pair;
    TestProgram& s = *pair.slave;
    NetworkFaults faults(pair.pump, pair.network); // none: it only keeps the log
    qz::test::answerSetup(pair.pump, SetupAnswer::slave(2));
    pair.slaveDriver().clickButtonBar(2);
    const std::size_t sounds = s.sound.played.size();
    const double began = pair.pump.nowSeconds();
    pair.masterConnects(QStringLiteral("Ann"));
    QVERIFY(pair.pump.runUntil([&] { return pair.master->board().cmdBeginRound->isVisible(); }, 10.0));

    // The first start of the master's program says "new game" and keeps the
    // pace of a fresh pair: its deal comes two seconds after the reply.
    QCOMPARE(faults.log.filter(QRegularExpression(QStringLiteral("^29 "))), QStringList{QStringLiteral("29 sent")});
    QVERIFY(std::abs(pair.pump.nowSeconds() - began - 2.0) < 1e-3);
    // The slave began its game at its setup window: the message sets nothing up again.
    QCOMPARE(countOf(s.sound.played, sounds, Sfx::Connection), 1); // the hello's
    QCOMPARE(countOf(s.sound.played, sounds, Sfx::SoftPop), 0);    // no second click of button 2
    pair.run(0.1);
    CHECK(qz::test::expectSlaveDealsItsFirstRoundOfTheNewGame(pair));
}

void MasterComesBack::relinkRunsToItsEnd_data()
{
    QTest::addColumn<QString>("round");     // the master's own round as he links again
    QTest::addColumn<int>("helloesLost");   // how many of his hellos the network loses
    QTest::addColumn<bool>("oldRequest");   // the slave's old request is resent meanwhile
    QTest::newRow("his round dealt, answered") << "dealt" << 3 << false;
    QTest::newRow("his round dealt, never answered") << "dealt" << 8 << false;
    // His clock would run out 10 s into the wait.
    QTest::newRow("his round running, answered") << "running" << 3 << false;
    QTest::newRow("at once, the slave's old request resent") << "dealt" << 2 << true;
}

void MasterComesBack::relinkRunsToItsEnd()
{
    QFETCH(QString, round);
    QFETCH(int, helloesLost);
    QFETCH(bool, oldRequest);
    LinkedPair pair;
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    NetworkFaults faults(pair.pump, pair.network);
    CHECK(masterDropsTheSlave(pair, faults));
    if (round == QLatin1String("running")) {
        pair.masterDriver().clickBegin();
        pair.run(2.0 + 14.0);
        QVERIFY(m.g().gRoundRunning);
    }
    if (oldRequest) {
        // The slave plays its round out; its request finds nobody, and is resent 6 s later.
        pair.slaveDriver().winRound();
        QVERIFY(pair.pump.runUntil([&] { return s.board().tmrEndRound.Enabled(); }, 30.0));
        pair.run(1.0);
    }

    faults.log.clear();
    faults.lose("231101", helloesLost);
    pair.masterConnects(QStringLiteral("Ann"));
    const double began = pair.pump.nowSeconds();
    // His old round is over for him.
    QVERIFY(!m.g().gRoundRunning);
    QVERIFY(!m.board().cmdBeginRound->isVisible());
    QVERIFY(!m.board().cmdBeginRound->isEnabled());
    QVERIFY(!m.board().tmrRound.Enabled());
    QVERIFY(!m.board().tmrBeginButton.Enabled());
    // Nothing he clicks stops the set-up.
    bool clicked = false;
    pair.pump.after(2.0, [&] {
        clickEverything(pair);
        clicked = true;
        QVERIFY(m.board().tmrButtonBar.Enabled());
        QVERIFY(!m.g().gRoundRunning);
    });

    const bool answered = helloesLost < 8;
    if (answered) {
        QVERIFY(pair.pump.runUntil([&] { return m.board().cmdBeginRound->isVisible(); }, 30.0));
        pair.run(0.1);
    } else {
        pair.run(41.0);
    }
    QVERIFY(clicked);
    // Until the reply only hellos went out, and at most an acknowledgement of the old request: nothing was dealt.
    const QStringList untilReply = before(faults.log, QStringLiteral("232101"));
    QCOMPARE(untilReply.filter(QRegularExpression(QStringLiteral("^231101 lost$"))).size(), helloesLost);
    QCOMPARE(untilReply.filter(QRegularExpression(QStringLiteral("^(?!231101 |21131 sent$|2112 sent$)"))),
             QStringList{});
    QCOMPARE(untilReply.filter(QRegularExpression(QStringLiteral("^2112 "))).size(), oldRequest ? 1 : 0);
    if (!answered) {
        // The time-out: its message, his buttons back, nothing of either game left running.
        QCOMPARE(untilReply.size(), faults.log.size());
        QVERIFY(std::abs(pair.pump.nowSeconds() - began) > 39.5);
        QCOMPARE(m.board().lblButtonBar->text(), QStringLiteral("Connection Timed Out, Remote Not Ready"));
        QVERIFY(!m->link().udpConnect.Active());
        QVERIFY(m.board().imgButtonBar(1)->isEnabled());
        QVERIFY(m.board().imgButtonBar(2)->isEnabled());
        QVERIFY(!m.board().cmdBeginRound->isVisible());
        QVERIFY(!m.board().tmrRound.Enabled());
        return;
    }
    // The reply, then one game on both screens.
    QCOMPARE(faults.log.filter(QRegularExpression(QStringLiteral("^29 "))), QStringList{QStringLiteral("29 sent")});
    QCOMPARE(QList<int>({m.g().gLives1, m.g().gLives2, m.g().gScore1}), QList<int>({3, 3, 0}));
    QVERIFY(!s.board().tmrEndRound.Enabled());
    CHECK(qz::test::expectSlaveDealsItsFirstRoundOfTheNewGame(pair));
}

void MasterComesBack::oldGameMessagesWhileTheMasterLinksAgain_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("answer");
    // What a slave still in the old game, or the network holding back its datagrams, may send.
    QTest::newRow("turn-over request") << "21131" << QStringList{"2112"};
    QTest::newRow("turn-over acknowledgement") << "2112" << QStringList{};
    QTest::newRow("connection test") << "241" << QStringList{"242"};
    QTest::newRow("connection test reply") << "242" << QStringList{};
    QTest::newRow("game over") << "22" << QStringList{};
    QTest::newRow("quit") << "25" << QStringList{};
    QTest::newRow("new game") << "29" << QStringList{};
    QTest::newRow("deal") << "110101020103020402" << QStringList{};
    QTest::newRow("lost life") << "18072" << QStringList{};
    QTest::newRow("time cell") << "1512" << QStringList{};
    QTest::newRow("round title") << "19Bob--> Round-2 " << QStringList{};
}

void MasterComesBack::oldGameMessagesWhileTheMasterLinksAgain()
{
    QFETCH(QString, message);
    QFETCH(QStringList, answer);
    ScriptedPeer fx;
    // The peer quits in the master's first round; he drops it and plays on alone, that round dealt.
    QVERIFY(fx.linkAsMaster());
    qz::test::LostWindowSeen seen;
    fx.expectLostWindow(seen, [](frmDeadPlayer& w) { QTest::mouseClick(w.cmdDrop, Qt::LeftButton); });
    fx.send(QStringLiteral("25"));
    fx.settle();
    QCOMPARE(seen.opened, 1);
    QCOMPARE(fx.g().gGameType, GameTypeLocal);
    QVERIFY(fx.board().cmdBeginRound->isVisible());
    const QByteArray table = qz::test::readFile(fx.p.iniPath());

    // He links again; his hello is out.
    qz::test::answerSetup(fx.pump, SetupAnswer::master(ScriptedPeer::kProgramPort, ScriptedPeer::kPeerPort,
                                                      QStringLiteral("127.0.0.1")));
    fx.driver().clickButtonBar(2);
    const double began = fx.pump.nowSeconds();
    QCOMPARE(fx.takeSent(), QStringList{QStringLiteral("231101")});
    QVERIFY(fx.p->masterAwaitsReply());
    const QStringList waiting = fx.snapshot();
    QStringList windows;
    fx.pump.setModalFallback([&](QWidget& window) {
        windows << window.objectName();
        window.close();
    });

    fx.send(message);
    QCOMPARE(fx.takeSent(), answer);
    QCOMPARE(windows, QStringList{});
    QCOMPARE(fx.snapshot(), waiting);
    QCOMPARE(qz::test::readFile(fx.p.iniPath()), table);
    // The hellos go on, and the reply starts the new game.
    fx.runUntilTime(began, 4.6);
    QCOMPARE(fx.takeSent(), QStringList{QStringLiteral("231101")});
    fx.driver().answerName(QStringLiteral("Ann"));
    fx.send(QStringLiteral("232101"));
    QVERIFY(fx.pump.runUntil([&] { return fx.board().cmdBeginRound->isVisible(); }, 5.0));
    const QStringList started = fx.takeSent();
    QCOMPARE(started.value(0), QStringLiteral("29"));
    QCOMPARE(started.filter(QRegularExpression(QStringLiteral("^11"))).size(), 1);
    QCOMPARE(QList<int>({fx.g().gLives1, fx.g().gLives2, fx.g().gCurrentPlayer}), QList<int>({3, 3, 1}));
    QCOMPARE(fx.g().gGameType, GameTypeLinked);
    QCOMPARE(fx.pump.pendingExpectations(), 0);
}

void MasterComesBack::quitAfterTheGameIsOverLeavesTheSlaveAWayOn()
{
    LinkedPair pair;
    TestProgram& s = *pair.slave;
    pair.link(QStringLiteral("Ann"));
    CHECK(playTheGameToItsEnd(pair));
    const QByteArray table = qz::test::readFile(s.iniPath());
    const std::size_t sounds = s.sound.played.size();
    const auto windows = pair.pump.modalsShown().size();

    pair.master->board().close();
    QCOMPARE(pair.master->endCount, 1);
    pair.run(1.0);
    // No window, no sound: the link has ended, the finished game stays as it ended.
    QCOMPARE(pair.pump.modalsShown().size(), windows);
    QCOMPARE(s.sound.played.size(), sounds);
    QVERIFY(!s->link().udpConnect.Active());
    QCOMPARE(s.g().gGameType, GameTypeLocal);
    QVERIFY(s.g().gGameOver);
    QVERIFY(s.board().lblStatistics->isVisible());
    QCOMPARE(qz::test::readFile(s.iniPath()), table);
    QVERIFY(s.board().imgButtonBar(1)->isEnabled());
    QVERIFY(s.board().imgButtonBar(2)->isEnabled());

    // Button 2 opens the setup window, and a new link plays.
    qz::test::answerSetup(pair.pump, SetupAnswer::slave(2));
    pair.slaveDriver().clickButtonBar(2);
    QCOMPARE(pair.pump.pendingExpectations(), 0);
    QVERIFY(s->link().udpConnect.Active());
    pair.restartMaster();
    pair.masterConnects(QStringLiteral("Cleo"));
    QVERIFY(pair.pump.runUntil([&] { return pair.master->board().cmdBeginRound->isVisible(); }, 10.0));
    pair.run(0.1);
    CHECK(qz::test::expectSlaveDealsItsFirstRoundOfTheNewGame(pair));
}

void MasterComesBack::quitDuringTheMastersStartPausesLeavesHimHisButtons()
{
    LinkedPair pair;
    TestProgram& m = *pair.master;
    NetworkFaults faults(pair.pump, pair.network);
    pair.link(QStringLiteral("Ann"));
    CHECK(playTheGameToItsEnd(pair));
    const QByteArray table = qz::test::readFile(m.iniPath());
    QVERIFY(table.contains("Ann"));
    const auto windows = pair.pump.modalsShown().size();
    pair.pump.setModalFallback([](QWidget& window) { window.close(); });
    faults.log.clear();

    // His next game: the slave's player closes his program a second into its pauses.
    pair.pump.after(1.0, [&] { pair.slave->board().close(); });
    pair.masterDriver().clickButtonBar(2);
    pair.run(5.0);
    QCOMPARE(faults.log.filter(QRegularExpression(QStringLiteral("^(29|25) "))),
             (QStringList{QStringLiteral("29 sent"), QStringLiteral("25 sent")}));
    QCOMPARE(faults.log.filter(QRegularExpression(QStringLiteral("^11"))), QStringList{});
    // No window, nothing written again: the finished game stays as it ended, his buttons are back.
    QCOMPARE(pair.pump.modalsShown().size(), windows);
    QCOMPARE(qz::test::readFile(m.iniPath()), table);
    QVERIFY(m.board().lblStatistics->isVisible());
    QVERIFY(!m->link().udpConnect.Active());
    QCOMPARE(m.g().gGameType, GameTypeLocal);
    for (std::size_t i = 1; i <= 4; ++i)
        QVERIFY(m.board().imgButtonBar(i)->isEnabled());

    // He plays alone at once.
    pair.masterDriver().answerName(QStringLiteral("Ann"));
    pair.masterDriver().clickButtonBar(1);
    QVERIFY(m.board().cmdBeginRound->isVisible());
    QCOMPARE(m.g().gGameType, GameTypeOnePlayer);
}

void MasterComesBack::quitWhileTheMastersTableIsOpenEndsTheGameOnce()
{
    LinkedPair pair;
    TestProgram& m = *pair.master;
    pair.link(QStringLiteral("Ann"));
    oneLifeLeftToTheMaster(pair);
    // The master loses the last life; while his entry window is open, the
    // slave's player closes his program, and the master drops him.
    pair.pump.expectModal(QStringLiteral("frmHighScores"), [&pair](QWidget& window) {
        pair.pump.after(0.5, [&pair] { pair.slave->board().close(); });
        pair.pump.after(3.0, [w = QPointer<frmHighScores>(static_cast<frmHighScores*>(&window))] {
            if (!w)
                return;
            QTest::mouseClick(w->btnNewScore, Qt::LeftButton);
            QTest::mouseClick(w->btnOK, Qt::LeftButton);
        });
    });
    pair.pump.expectModal(QStringLiteral("frmDeadPlayer"), [](QWidget& window) {
        QTest::mouseClick(static_cast<frmDeadPlayer&>(window).cmdDrop, Qt::LeftButton);
    });
    QStringList unexpected;
    pair.pump.setModalFallback([&](QWidget& window) {
        unexpected << window.objectName();
        window.close();
    });
    pair.masterLosesItsRound();
    pair.run(5.0);

    QCOMPARE(pair.pump.pendingExpectations(), 0);
    QCOMPARE(unexpected, QStringList{});
    QVERIFY(m.g().gGameOver);
    QCOMPARE(m.g().gGameType, GameTypeLocal);
    QCOMPARE(qz::test::readFile(m.iniPath()).count(";Ann"), 1);
    QVERIFY(m.board().lblStatistics->isVisible());
    for (std::size_t i = 1; i <= 4; ++i)
        QVERIFY(m.board().imgButtonBar(i)->isEnabled());
}

QTEST_MAIN(MasterComesBack)
#include "tst_master_comes_back.moc"
