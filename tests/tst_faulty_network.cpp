// Linked games over a network that loses, repeats, holds back and changes
// datagrams: what each fault does to the two programs, and how they recover.
#include "link/LinkControls.h"
#include "link/frmDeadPlayer.h"
#include "records/SoundEffects.h"
#include "support/Checks.h"
#include "support/LinkDriver.h"
#include "support/NetworkFaults.h"

#include <QtTest>

using namespace qz;
using qz::test::GameDriver;
using qz::test::LinkedPair;
using qz::test::NetworkFaults;
using qz::test::TestProgram;

namespace {

int countOf(const std::vector<int>& played, int id)
{
    return static_cast<int>(std::count(played.begin(), played.end(), id));
}

// Answers the next lost-player window with one of its buttons.
void answerLostPlayer(platform::VirtualEventPump& pump, bool drop, QString* shownText = nullptr)
{
    pump.expectModal(QStringLiteral("frmDeadPlayer"), [drop, shownText](QWidget& window) {
        auto& w = static_cast<frmDeadPlayer&>(window);
        if (shownText)
            *shownText = w.lblDeadPlayer->caption();
        QTest::mouseClick(drop ? w.cmdDrop : w.cmdRestore, Qt::LeftButton);
    });
}

// Some rounds of a game: each side wins one, then the master loses one and
// the slave's round 2 is dealt, its name long asked. Then the slave's network
// drops: the master's test fails and he drops the slave, his lives left; his
// own next round is dealt. The network stays cut.
void masterDropsTheSlaveCutOffInItsRound(LinkedPair& pair, NetworkFaults& faults)
{
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    pair.link(QStringLiteral("Ann"));
    pair.slaveDriver().answerName(QStringLiteral("Bob"));
    pair.masterDriver().winRound();
    QVERIFY(pair.pump.runUntil([&] { return s.board().cmdBeginRound->isVisible(); }, 30.0));
    pair.slaveDriver().winRound();
    QVERIFY(pair.pump.runUntil([&] { return m.board().cmdBeginRound->isVisible(); }, 30.0));
    pair.masterLosesItsRound();
    QVERIFY(pair.pump.runUntil([&] { return s.board().cmdBeginRound->isVisible(); }, 10.0));
    QVERIFY(s->ownRoundUnderWay());
    QCOMPARE(s.g().gRound2, 2);
    QVERIFY(s.g().gScore2 > 0);
    QCOMPARE(pair.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 2);

    faults.lose("*", NetworkFaults::kEvery);
    answerLostPlayer(pair.pump, true);
    QTest::mouseClick(m.board().cmdTestConnection, Qt::LeftButton);
    pair.run(18.5);
    QCOMPARE(pair.pump.pendingExpectations(), 0);
    QCOMPARE(m.g().gGameType, GameTypeLocal);
    QCOMPARE(m.g().gLives1, 2);
    QVERIFY(m.board().cmdBeginRound->isVisible());
    QVERIFY(!m.g().gGameOver);
}

// The slave cut off as above; the master plays out his part alone to the end of his game.
void masterPlaysOutAloneAfterTheSlaveIsCutOff(LinkedPair& pair, NetworkFaults& faults)
{
    TestProgram& m = *pair.master;
    CHECK(masterDropsTheSlaveCutOffInItsRound(pair, faults));
    pair.masterDriver().loseRound();
    pair.masterDriver().answerHighScoreEntry();
    pair.masterDriver().loseRound();
    QVERIFY(m.g().gGameOver);
    QCOMPARE(pair.pump.pendingExpectations(), 0);
}

// The network is back, and the master's player starts a new linked game with
// the same slave: the setup window, then the wait for the slave's reply. The
// log holds what goes over the network from here on.
void masterStartsLinkingAgain(LinkedPair& pair, NetworkFaults& faults)
{
    faults.heal();
    faults.log.clear();
    pair.masterConnects(QStringLiteral("Ann"));
}

// Once the master's first deal of the new game is out: his 29 went once,
// before it, and only his name went between them: nothing of his old game.
void expectNewGameSentBeforeTheDeal(LinkedPair& pair, NetworkFaults& faults)
{
    QVERIFY(pair.master->board().cmdBeginRound->isVisible());
    QCOMPARE(faults.log.filter(QRegularExpression("^29 sent")).size(), 1);
    const QStringList afterNewGame = faults.log.mid(faults.log.indexOf(QStringLiteral("29 sent")) + 1);
    const auto deal = std::find_if(afterNewGame.begin(), afterNewGame.end(),
                                   [](const QString& entry) { return entry.startsWith(QStringLiteral("11")); });
    QVERIFY(deal != afterNewGame.end());
    const QStringList between(afterNewGame.begin(), deal);
    QCOMPARE(between.filter(QRegularExpression("^(?!12Ann sent$)")), QStringList{});
}

// The master links again; returns once his first deal of the new game is out.
void masterLinksAgain(LinkedPair& pair, NetworkFaults& faults)
{
    masterStartsLinkingAgain(pair, faults);
    QVERIFY(pair.pump.runUntil([&] { return pair.master->board().cmdBeginRound->isVisible(); }, 10.0));
    pair.run(0.1);
    CHECK(expectNewGameSentBeforeTheDeal(pair, faults));
}

QStringList statusTexts(TestProgram& p, LinkedPair& pair, double seconds, double step)
{
    QStringList seen;
    for (double t = 0; t < seconds; t += step) {
        pair.run(step);
        const QString text = p.board().lblButtonBar->text();
        if (seen.isEmpty() || seen.back() != text)
            seen << text;
    }
    return seen;
}

} // namespace

class FaultyNetwork : public QObject {
    Q_OBJECT
private slots:
    void lostAcknowledgementsThenReconnect();
    void lostAcknowledgementsThenDrop();
    void failedTestInTheOwnRoundThenReconnectTestsAgain();
    void slaveCutOffInItsOwnRoundTakesTheMastersNextGame();
    void slaveCutOffInItsTurnOverWaitTakesTheMastersNextGame_data();
    void slaveCutOffInItsTurnOverWaitTakesTheMastersNextGame();
    void masterLinksAgainBeforeHisGameIsOver_data();
    void masterLinksAgainBeforeHisGameIsOver();
    void repeatedRequestDealsOnce();
    void repeatedAndLateHellosStartOneGame();
    void lostDealDegradesTheWatchingBoardUntilTheNextDeal();
    void lostFirstPickLeavesNothingToCompare();
    void quitDuringTheWatchedRound();
    void quitDuringTheOwnRound();
    void versionMismatchEndsBothPrograms();
    void masterWithoutSlaveTimesOut();
};

void FaultyNetwork::lostAcknowledgementsThenReconnect()
{
    LinkedPair pair;
    pair.link(QStringLiteral("Ann"));
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    NetworkFaults faults(pair.pump, pair.network);
    faults.lose("2122", NetworkFaults::kEvery);
    pair.slaveDriver().answerName(QStringLiteral("Bob"));
    pair.masterLosesItsRound();
    QVERIFY(m.board().tmrEndRound.Enabled());
    const auto soundsBefore = m.sound.played.size();

    // Resends at 6 and 12 s; the opponent counts as lost at 18 s.
    QString reason;
    answerLostPlayer(pair.pump, false, &reason);
    const QStringList texts = statusTexts(m, pair, 17.0, 0.5);
    QVERIFY(texts.contains(QStringLiteral("Opponent Isn't Responding, Trying Again")));
    QVERIFY(texts.contains(QStringLiteral("Still No Reply, Trying 1 More Time")));
    QCOMPARE(faults.log.filter(QRegularExpression("^21221 ")).size(), 3);
    faults.heal();
    pair.run(1.5);
    QVERIFY(reason.startsWith(QStringLiteral("After several attempts")));
    QCOMPARE(pair.pump.pendingExpectations(), 0);
    const std::vector<int> later(m.sound.played.begin() + static_cast<std::ptrdiff_t>(soundsBefore), m.sound.played.end());
    QCOMPARE(countOf(later, Sfx::UhOh), 2);
    QCOMPARE(countOf(later, Sfx::NotConnected), 1);

    // The reconnect's request is answered: the wait ends, the slave plays the round it was dealt once.
    pair.run(0.5);
    QVERIFY(!m.board().tmrEndRound.Enabled());
    QVERIFY(m.board().cmdTestConnection->isEnabled());
    QCOMPARE(pair.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 2);
    QVERIFY(s.board().cmdBeginRound->isVisible());
    QCOMPARE(s.g().gCurrentPlayer, 2);
}

void FaultyNetwork::lostAcknowledgementsThenDrop()
{
    LinkedPair pair;
    pair.link(QStringLiteral("Ann"));
    TestProgram& m = *pair.master;
    NetworkFaults faults(pair.pump, pair.network);
    faults.lose("2122", NetworkFaults::kEvery);
    pair.slaveDriver().answerName(QStringLiteral("Bob"));
    pair.masterLosesItsRound();
    answerLostPlayer(pair.pump, true);
    pair.run(18.5);
    QCOMPARE(pair.pump.pendingExpectations(), 0);

    // The master plays on alone: a game on one computer, its own round dealt at once.
    QCOMPARE(m.g().gGameType, GameTypeLocal);
    QVERIFY(!m.g().SlaveConnectFlag);
    QVERIFY(!m->link().udpConnect.Active());
    QVERIFY(!m.board().tmrEndRound.Enabled());
    QCOMPARE(m.board().heightTwips(), 6350);
    QCOMPARE(m.g().gLives2, 0);
    for (std::size_t n = 7; n <= 12; ++n)
        QVERIFY(m.board().imgLives(n)->isHidden());
    QCOMPARE(m.g().gCurrentPlayer, 1);
    QVERIFY(m.board().cmdBeginRound->isVisible());
    for (std::size_t i = 1; i <= 4; ++i)
        QVERIFY(m.board().imgButtonBar(i)->isEnabled());
    const int sent = pair.network.sent();
    pair.run(30.0);
    QCOMPARE(pair.network.sent(), sent); // nothing more goes out
}

void FaultyNetwork::failedTestInTheOwnRoundThenReconnectTestsAgain()
{
    LinkedPair pair;
    pair.link(QStringLiteral("Ann"));
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    pair.masterDriver().clickBegin();
    pair.run(2.5);
    const auto pair1 = pair.masterDriver().pairs().front();
    pair.masterDriver().clickPiece(pair1.first);
    pair.masterDriver().clickPiece(pair1.second);
    pair.run(0.5);

    // The slave's replies are lost until the player chooses to reconnect.
    NetworkFaults faults(pair.pump, pair.network);
    faults.lose("242", NetworkFaults::kEvery);
    pair.pump.expectModal(QStringLiteral("frmDeadPlayer"), [&faults](QWidget& window) {
        faults.heal();
        QTest::mouseClick(static_cast<frmDeadPlayer&>(window).cmdRestore, Qt::LeftButton);
    });
    QTest::mouseClick(m.board().cmdTestConnection, Qt::LeftButton);
    pair.run(18.2);
    QCOMPARE(pair.pump.pendingExpectations(), 0);
    QCOMPARE(m.board().lblButtonBar->text(), QStringLiteral("Your Are Connected To Your Opponent"));
    QVERIFY(!m.board().tmrTestConnection.Enabled());
    QVERIFY(!m.board().tmrEndRound.Enabled());
    QVERIFY(m.g().gRoundRunning);

    // No turn was handed over: the slave still watches the same board.
    QCOMPARE(faults.log.filter(QRegularExpression("^21")), QStringList());
    QCOMPARE(s.g().gCurrentPlayer, 1);
    QVERIFY(!s.board().cmdBeginRound->isVisible());
    for (std::size_t n = 1; n <= 25; ++n) {
        QCOMPARE(s.g().gPieces(n).Kind, m.g().gPieces(n).Kind);
        QCOMPARE(s.board().imgPiece(n)->isHidden(), m.board().imgPiece(n)->isHidden());
    }

    // The round ends and hands over as usual.
    pair.slaveDriver().answerName(QStringLiteral("Bob"));
    for (auto open = pair.masterDriver().pairs(); !open.empty() && m.g().gRoundRunning;
         open = pair.masterDriver().pairs()) {
        pair.masterDriver().clickPiece(open.front().first);
        pair.masterDriver().clickPiece(open.front().second);
    }
    pair.run(15.0);
    QCOMPARE(s.g().gCurrentPlayer, 2);
    QVERIFY(s.board().cmdBeginRound->isVisible());
    QVERIFY(!m.board().tmrEndRound.Enabled());
    QCOMPARE(faults.log.filter(QRegularExpression("^212[0-6]1 ")).size(), 1);
}

void FaultyNetwork::slaveCutOffInItsOwnRoundTakesTheMastersNextGame()
{
    LinkedPair pair;
    TestProgram& s = *pair.slave;
    NetworkFaults faults(pair.pump, pair.network);
    CHECK(masterPlaysOutAloneAfterTheSlaveIsCutOff(pair, faults));
    QVERIFY(s.board().cmdBeginRound->isVisible());
    CHECK(masterLinksAgain(pair, faults));

    // The slave's old round is gone; it watches the master's first deal of the new game.
    QVERIFY(!s.board().cmdBeginRound->isVisible());
    QVERIFY(!s->ownRoundUnderWay());
    CHECK(qz::test::expectSlaveDealsItsFirstRoundOfTheNewGame(pair));
}

void FaultyNetwork::slaveCutOffInItsTurnOverWaitTakesTheMastersNextGame_data()
{
    QTest::addColumn<double>("newGameAt");
    // Seconds after the slave's turn-over request first went out.
    QTest::newRow("before the second send") << 2.0;
    QTest::newRow("between the third send and 18 s") << 14.0;
    QTest::newRow("with the lost-player window open") << 20.0;
}

void FaultyNetwork::slaveCutOffInItsTurnOverWaitTakesTheMastersNextGame()
{
    QFETCH(double, newGameAt);
    LinkedPair pair;
    TestProgram& s = *pair.slave;
    NetworkFaults faults(pair.pump, pair.network);
    CHECK(masterPlaysOutAloneAfterTheSlaveIsCutOff(pair, faults));
    // The slave's lost-player window is nobody's to answer: it stays open a while, then its close box drops.
    QStringList slaveWindows;
    pair.pump.setModalFallback([&](QWidget& window) {
        slaveWindows << window.objectName();
        pair.pump.after(60.0, [w = QPointer<QWidget>(&window)] {
            if (w)
                w->close();
        });
    });

    // The slave plays its round out; its turn-over request goes unanswered.
    pair.slaveDriver().winRound();
    QVERIFY(pair.pump.runUntil([&] { return s.board().tmrEndRound.Enabled(); }, 30.0));
    QCOMPARE(faults.log.filter(QRegularExpression("^21131 lost")).size(), 1);
    // The master is back: his 29 ends what the slave still waited for of the old game.
    const bool windowOpen = newGameAt > 18.0;
    pair.pump.after(newGameAt, [&] {
        QCOMPARE(s->link().deadPlayer && s->link().deadPlayer->isOpen(), windowOpen);
        QCOMPARE(faults.log.filter(QRegularExpression("^21131 lost")).size(), newGameAt > 12.0 ? 3 : 1);
        masterStartsLinkingAgain(pair, faults);
    });
    // A second later, while the master pauses before his deal.
    bool looked = false;
    pair.pump.after(newGameAt + 1.0, [&] {
        looked = true;
        QCOMPARE(faults.log.filter(QRegularExpression("^29 sent")).size(), 1);
        CHECK(qz::test::expectSlaveAwaitsTheNewGamesDeal(s));
        QVERIFY(!s.board().tmrEndRound.Enabled());
        QVERIFY(!s.board().tmrTestConnection.Enabled());
        QCOMPARE(QList<int>({s.g().gTurnTries, s.g().gTestTries}), QList<int>({0, 0}));
        // A window still open closed by itself, with neither choice carried out: the link stands.
        QVERIFY(!s->link().deadPlayer || !s->link().deadPlayer->isOpen());
        QCOMPARE(s.g().gGameType, GameTypeLinked);
        QVERIFY(s->link().udpConnect.Active());
    });
    QVERIFY(pair.pump.runUntil([&] { return pair.master->board().cmdBeginRound->isVisible(); }, newGameAt + 10.0));
    QVERIFY(looked);
    if (QTest::currentTestFailed())
        return;
    pair.run(0.1);
    CHECK(qz::test::expectSlaveDealsItsFirstRoundOfTheNewGame(pair));
    // Nothing of the old request went out after the 29, and no window asked about the master again.
    const QStringList afterNewGame = faults.log.mid(faults.log.indexOf(QStringLiteral("29 sent")));
    QCOMPARE(afterNewGame.filter(QRegularExpression("^21131 ")), QStringList{});
    QCOMPARE(slaveWindows, windowOpen ? QStringList{"frmDeadPlayer"} : QStringList{});
}

void FaultyNetwork::masterLinksAgainBeforeHisGameIsOver_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("at once, the slave's round dealt") << "at once";
    QTest::newRow("with the slave's lost-player window open") << "window open";
    QTest::newRow("after a hello time-out") << "after a time-out";
    // His clock would run out in the new game's pauses.
    QTest::newRow("in his own running round") << "own round";
}

void FaultyNetwork::masterLinksAgainBeforeHisGameIsOver()
{
    QFETCH(QString, when);
    LinkedPair pair;
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    NetworkFaults faults(pair.pump, pair.network);
    CHECK(masterDropsTheSlaveCutOffInItsRound(pair, faults));
    // The slave's lost-player window is nobody's to answer: it stays open.
    QStringList slaveWindows;
    pair.pump.setModalFallback([&](QWidget& window) { slaveWindows << window.objectName(); });

    if (when == QLatin1String("window open")) {
        // The slave plays its round out; its turn-over request goes unanswered,
        // and 18 s later its window asks what to do. The master links again then.
        pair.slaveDriver().winRound();
        QVERIFY(pair.pump.runUntil([&] { return s.board().tmrEndRound.Enabled(); }, 30.0));
        pair.pump.after(20.0, [&] {
            QVERIFY(s->link().deadPlayer && s->link().deadPlayer->isOpen());
            masterStartsLinkingAgain(pair, faults);
        });
        QVERIFY(pair.pump.runUntil([&] { return m.board().cmdBeginRound->isVisible() && m.g().gLives2 == 3; }, 30.0));
        pair.run(0.1);
        CHECK(expectNewGameSentBeforeTheDeal(pair, faults));
    } else {
        if (when == QLatin1String("own round")) {
            pair.masterDriver().clickBegin();
            pair.run(2.0 + 20.0);
            QVERIFY(m.g().gRoundRunning);
        } else if (when == QLatin1String("after a time-out")) {
            // The network is still cut: the master's hellos go unanswered.
            qz::test::answerSetup(pair.pump, qz::test::SetupAnswer::master(1, 2, QStringLiteral("127.0.0.1")));
            pair.masterDriver().clickButtonBar(2);
            pair.run(40.0);
            QCOMPARE(m.board().lblButtonBar->text(), QStringLiteral("Connection Timed Out, Remote Not Ready"));
            QVERIFY(!m->link().udpConnect.Active());
        }
        QVERIFY(!m.g().gGameOver);
        CHECK(masterLinksAgain(pair, faults));
    }

    // The slave took the master's new game: its old round and any window of it are gone, the link stands.
    QVERIFY(!s->link().deadPlayer || !s->link().deadPlayer->isOpen());
    QCOMPARE(slaveWindows, when == QLatin1String("window open") ? QStringList{"frmDeadPlayer"} : QStringList{});
    QCOMPARE(s.g().gGameType, GameTypeLinked);
    QVERIFY(s->link().udpConnect.Active());
    QVERIFY(!s.board().tmrEndRound.Enabled());
    QCOMPARE(QList<int>({m.g().gLives1, m.g().gLives2, m.g().gScore1}), QList<int>({3, 3, 0}));
    CHECK(qz::test::expectSlaveDealsItsFirstRoundOfTheNewGame(pair));
}

void FaultyNetwork::repeatedRequestDealsOnce()
{
    LinkedPair pair;
    pair.link(QStringLiteral("Ann"));
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    NetworkFaults faults(pair.pump, pair.network);
    faults.repeat("21221");
    pair.slaveDriver().answerName(QStringLiteral("Bob"));
    pair.masterLosesItsRound();
    pair.run(1.0);
    // Both copies acknowledged and set the master's lives; only the first dealt.
    QCOMPARE(faults.log.filter(QRegularExpression("^2122 ")).size(), 2);
    QCOMPARE(faults.log.filter(QRegularExpression("^11")).size(), 1); // the slave's deal
    QCOMPARE(s.g().gLives1, 2);
    QVERIFY(s.board().cmdBeginRound->isVisible());
    QVERIFY(!m.board().tmrEndRound.Enabled());
}

void FaultyNetwork::repeatedAndLateHellosStartOneGame()
{
    LinkedPair pair;
    NetworkFaults faults(pair.pump, pair.network);
    faults.repeat("231101", NetworkFaults::kEvery);
    faults.holdBack("232101", 6.0, NetworkFaults::kEvery);
    qz::test::answerSetup(pair.pump, qz::test::SetupAnswer::slave(3));
    pair.slaveDriver().clickButtonBar(2);
    qz::test::answerSetup(pair.pump, qz::test::SetupAnswer::master(4, 3, QStringLiteral("127.0.0.1")));
    pair.masterDriver().answerName(QStringLiteral("Ann"));
    pair.masterDriver().clickButtonBar(2);
    pair.run(15.0);
    // Every hello was answered, but the master started one game.
    QVERIFY(faults.log.filter(QRegularExpression("^232101 ")).size() >= 3);
    QCOMPARE(pair.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 1);
    QCOMPARE(faults.log.filter(QRegularExpression("^11")).size(), 1);
    QVERIFY(pair.master->board().cmdBeginRound->isVisible());
    QVERIFY(!pair.master->board().tmrButtonBar.Enabled());
}

void FaultyNetwork::lostDealDegradesTheWatchingBoardUntilTheNextDeal()
{
    LinkedPair pair;
    NetworkFaults faults(pair.pump, pair.network);
    faults.lose("11*");
    pair.link(QStringLiteral("Ann"));
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    pair.run(0.1);
    // The watching board holds 25 face-down pieces and no tiles.
    for (std::size_t n = 1; n <= 25; ++n) {
        QCOMPARE(s.g().gPieces(n).Kind, NoTile);
        QVERIFY(s.board().imgPiece(n)->isVisible());
    }
    QCOMPARE(s.board().lblButtonBar->text(), m.board().lblButtonBar->text());

    // The slave's own round and the master's next deal lay the boards anew.
    pair.slaveDriver().answerName(QStringLiteral("Bob"));
    pair.masterLosesItsRound();
    QVERIFY(pair.pump.runUntil([&] { return s.board().cmdBeginRound->isVisible(); }, 5.0));
    pair.slaveDriver().clickBegin();
    pair.run(24.0 + 1.19 + 2.52 + 1.0);
    QVERIFY(pair.pump.runUntil([&] { return m.board().cmdBeginRound->isVisible(); }, 5.0));
    pair.run(0.1);
    for (std::size_t n = 1; n <= 25; ++n)
        QCOMPARE(s.g().gPieces(n).Kind, m.g().gPieces(n).Kind);
}

void FaultyNetwork::lostFirstPickLeavesNothingToCompare()
{
    LinkedPair pair;
    pair.link(QStringLiteral("Ann"));
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    NetworkFaults faults(pair.pump, pair.network);
    GameDriver driver = pair.masterDriver();
    driver.clickBegin();
    pair.run(2.1);
    const auto open = driver.pairs();
    faults.lose("14*");
    driver.clickPiece(open[0].first);
    driver.clickPiece(open[0].second);
    pair.run(0.5);
    // The second pick was shown and turned face down again; nothing was hidden or scored.
    QCOMPARE(s.g().gFirstPick, 0);
    const auto* second = s.board().imgPiece(static_cast<std::size_t>(open[0].second));
    QVERIFY(second->isVisible());
    QCOMPARE(second->pictureNumber(), NoTile);
    QVERIFY(s.board().imgPiece(static_cast<std::size_t>(open[0].first))->isVisible());
    QCOMPARE(countOf(s.sound.played, Sfx::Error), 1);
    // The next pair is replayed whole again.
    driver.clickPiece(open[1].first);
    driver.clickPiece(open[1].second);
    pair.run(0.5);
    QVERIFY(s.board().imgPiece(static_cast<std::size_t>(open[1].first))->isHidden());
    QVERIFY(s.board().imgPiece(static_cast<std::size_t>(open[1].second))->isHidden());
    QCOMPARE(s.board().lblScore1->text(), m.board().lblScore1->text());
}

void FaultyNetwork::quitDuringTheWatchedRound()
{
    LinkedPair pair;
    pair.link(QStringLiteral("Ann"));
    TestProgram& s = *pair.slave;
    pair.masterDriver().clickBegin();
    pair.run(3.0);
    QString reason;
    answerLostPlayer(pair.pump, true, &reason);
    pair.slaveDriver().answerName(QStringLiteral("Bob"));
    pair.master->board().close();
    QCOMPARE(pair.master->endCount, 1);
    pair.run(0.5);
    QVERIFY(reason.startsWith(QStringLiteral("Your opponent has just quit the game,")));
    // Dropped: the slave's own player is dealt a round at once.
    QCOMPARE(s.g().gGameType, GameTypeLocal);
    QCOMPARE(s.g().gCurrentPlayer, 2);
    QCOMPARE(s.g().gLives1, 0);
    QVERIFY(s.board().cmdBeginRound->isVisible());
    for (std::size_t n = 1; n <= 6; ++n)
        QVERIFY(s.board().imgLives(n)->isHidden());
}

void FaultyNetwork::quitDuringTheOwnRound()
{
    LinkedPair pair;
    pair.link(QStringLiteral("Ann"));
    TestProgram& m = *pair.master;
    GameDriver driver = pair.masterDriver();
    driver.clickBegin();
    pair.run(3.0);
    answerLostPlayer(pair.pump, true);
    pair.slave->board().close();
    pair.run(0.5);
    // Dropped in the middle of the master's own round: no second deal under its clock.
    QCOMPARE(m.g().gGameType, GameTypeLocal);
    QVERIFY(m.g().gRoundRunning);
    QVERIFY(m.board().tmrRound.Enabled());
    QVERIFY(m.board().cmdBeginRound->isHidden());
    const auto open = driver.pairs();
    QVERIFY(!open.empty());
    // The round plays on and ends; the turn stays with the master.
    driver.clickPiece(open.front().first);
    driver.clickPiece(open.front().second);
    pair.run(24.0 + 1.19 + 2.52 + 1.0);
    QCOMPARE(m.g().gLives1, 2);
    QCOMPARE(m.g().gCurrentPlayer, 1);
    QVERIFY(m.board().cmdBeginRound->isVisible());
    QCOMPARE(pair.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 1);
}

void FaultyNetwork::versionMismatchEndsBothPrograms()
{
    LinkedPair pair;
    NetworkFaults faults(pair.pump, pair.network);
    faults.rewrite("232101", "232102");
    qz::test::answerMessageBox(pair.pump);
    qz::test::answerMessageBox(pair.pump);
    pair.link(QStringLiteral("Ann"));
    pair.run(1.0);
    QCOMPARE(pair.master->endCount, 1);
    QCOMPARE(pair.slave->endCount, 1);
    const auto& boxes = pair.pump.messageBoxes();
    QCOMPARE(boxes.size(), std::size_t{2});
    const QString mismatch = QStringList{
        QStringLiteral("You and your opponent are using different"),
        QStringLiteral("versions of this game which are incompatable."),
        QStringLiteral("Player1 is using version 101"),
        QStringLiteral("Player2 is using version %1"),
        QStringLiteral("The game must be shut down, sorry."),
    }.join(QStringLiteral("\r\n"));
    QCOMPARE(boxes[0].title, QStringLiteral("DIFFERENT GAME VERSIONS!"));
    QCOMPARE(boxes[0].text, mismatch.arg(102)); // the master's, with the number it was told
    QCOMPARE(boxes[1].text, mismatch.arg(101)); // the slave's, with its own two numbers
    QVERIFY(faults.log.contains(QStringLiteral("28 sent")));
    // No round was dealt, and the ended programs hear nothing more.
    QCOMPARE(faults.log.filter(QRegularExpression("^11")).size(), 0);
    QVERIFY(!pair.master->program->link().udpConnect.Active());
    QVERIFY(!pair.slave->program->link().udpConnect.Active());
}

void FaultyNetwork::masterWithoutSlaveTimesOut()
{
    LinkedPair pair;
    TestProgram& m = *pair.master;
    m.g().gSoundOn = false;
    m.g().gRingerOff = true;
    qz::test::answerSetup(pair.pump, qz::test::SetupAnswer::master(1, 2, QStringLiteral("127.0.0.1")));
    pair.masterDriver().clickButtonBar(2);
    pair.run(39.4);
    QVERIFY(m->link().udpConnect.Active());
    QCOMPARE(pair.network.sent(), 8); // the hello and seven resends
    pair.run(0.2);
    QVERIFY(!m->link().udpConnect.Active());
    QCOMPARE(m.board().lblButtonBar->text(), QStringLiteral("Connection Timed Out, Remote Not Ready"));
    QVERIFY(m.board().imgButtonBar(1)->isEnabled());
    QVERIFY(m.board().imgButtonBar(2)->isEnabled());
    QVERIFY(m.g().gSoundOn);
    QVERIFY(!m.g().gRingerOff);
    QCOMPARE(m.g().gGameType, GameTypeLinked);
    QCOMPARE(m.g().gPieceCount, 25);
    // A one-player game deals normally afterwards.
    pair.masterDriver().answerName(QStringLiteral("Ann"));
    pair.masterDriver().clickButtonBar(1);
    int tiles = 0;
    for (std::size_t n = 1; n <= 25; ++n)
        tiles += m.g().gPieces(n).Kind != NoTile ? 1 : 0;
    QCOMPARE(tiles, 12);
    QCOMPARE(m.g().gGameType, GameTypeOnePlayer);
}

QTEST_MAIN(FaultyNetwork)
#include "tst_faulty_network.moc"
