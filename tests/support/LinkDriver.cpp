/*
 * Links two whole programs in one process and checks how a new game passes between them. Answers
 * are queued on the shared pump, then a click on the button bar opens the window that uses them.
 * LinkedPair owns the clock, the in-memory network and both programs. The two expect functions
 * compare game state and controls, and a failed check returns only from the function that made it,
 * so the calling test has to look for the failure itself.
 */
#include "support/LinkDriver.h"

#include "link/frmConnect.h"

#include <QMessageBox>
#include <QTest>

namespace qz::test {

namespace {

// Each step up the picker is one click on its upper arrow.
void pickPort(QScrollBar& picker, int port)
{
    // Port 3 takes two steps and port 1 none, so the picker must still stand at its first port.
    for (int number = 1; number < port; ++number)
        picker.triggerAction(QAbstractSlider::SliderSingleStepSub);
}

} // namespace

void answerSetup(platform::VirtualEventPump& pump, const SetupAnswer& answer)
{
    pump.expectModal(QStringLiteral("frmConnect"), [answer](QWidget& window) {
        auto& w = static_cast<frmConnect&>(window);
        using Choice = SetupAnswer::Choice;
        if (answer.choice == Choice::Cancel) {
            QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
            return;
        }
        // A local game keeps the window's own choices. A slave picks the linked game and its own
        // port, while a master also picks its role and the other side's port.
        if (answer.choice != Choice::Local) {
            QTest::mouseClick(w.optPlayGameOn(2), Qt::LeftButton);
            if (answer.choice == Choice::Master)
                QTest::mouseClick(w.optConnectAs(2), Qt::LeftButton);
            pickPort(*w.vsbConnect(1), answer.ownPort);
            if (answer.choice == Choice::Master)
                pickPort(*w.vsbConnect(2), answer.otherPort);
            if (!answer.address.isEmpty()) {
                w.txtIPAddress->selectAll();
                QTest::keyClicks(w.txtIPAddress, answer.address);
            }
        }
        if (answer.closeBox)
            w.close();
        else
            QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    });
}

void answerMessageBox(platform::VirtualEventPump& pump)
{
    pump.expectModal(QStringLiteral("MessageBox"), [](QWidget&) {});
}

// realSockets_ is set before the body runs, as startProgram needs it to choose the network.
LinkedPair::LinkedPair(bool realSockets) : realSockets_(realSockets)
{
    master = startProgram();
    slave = startProgram();
}

std::unique_ptr<TestProgram> LinkedPair::startProgram()
{
    auto program = std::make_unique<TestProgram>(pump, QString(), [this](Services& services) {
        if (!realSockets_)
            services.network = &network;
    });
    (*program)->start();
    return program;
}

void LinkedPair::masterLosesItsRound()
{
    masterDriver().clickBegin();
    // Comes to 29.81 seconds of virtual time, 1.9 less than loseRound runs, so the test regains
    // control while the turn is being handed over.
    run(2.0 + 24.0 + 1.19 + 2.52 + 0.1);
}

void LinkedPair::restartMaster()
{
    // Gone without its closing handler, so without a quit.
    master.reset();
    // The reset has to come first: assignment alone would start the new program before destroying
    // the old one, with both on the network.
    master = startProgram();
}

LinkedPair::~LinkedPair()
{
    // Every wait has returned by now; the programs go before the network they used.
    master.reset();
    slave.reset();
}

void expectSlaveAwaitsTheNewGamesDeal(TestProgram& slave)
{
    const GameState& g = slave.g();
    const frmGameBoard& board = slave.board();
    QVERIFY(!g.gGameOver);
    QCOMPARE(g.gCurrentPlayer, 1);
    QCOMPARE(QList<int>({g.gLives1, g.gLives2, g.gRound1, g.gRound2}), QList<int>({3, 3, 1, 1}));
    QCOMPARE(QList<int>({g.gScore1, g.gScore2, g.gHits1, g.gMisses1}), QList<int>({0, 0, 0, 0}));
    QCOMPARE(board.lblScore2->caption(), QStringLiteral("SCORE ---> 0"));
    QVERIFY(!g.gNameAsked2);
    QVERIFY(!slave->ownRoundUnderWay());
    QVERIFY(!g.gRoundRunning);
    QVERIFY(!g.gPickBusy);
    QVERIFY(!board.cmdBeginRound->isVisible());
    for (const platform::Timer* timer : {&board.tmrRound, &board.tmrFloaters, &board.tmrBeginButton})
        QVERIFY(!timer->Enabled());
    // Preferences and help, which a running round closes, are open again.
    QVERIFY(board.imgButtonBar(3)->isEnabled());
    QVERIFY(board.imgButtonBar(4)->isEnabled());
    for (std::size_t n = 1; n <= 25; ++n)
        QCOMPARE(g.gPieces(n).Kind, NoTile);
    // The new game's three lives on each side, drawn over whatever the old round animated.
    for (std::size_t n = 1; n <= 12; ++n) {
        // Each side has six pictures: 1 to 3 and 7 to 9 must show, 4 to 6 and 10 to 12 must not.
        const bool firstThree = (n - 1) % 6 < 3;
        QCOMPARE(board.imgLives(n)->isVisible(), firstThree);
        if (firstThree)
            QCOMPARE(board.imgLives(n)->pictureNumber(), 20);
    }
}

void LinkedPair::masterConnects(const QString& masterName, int masterPort, int slavePort)
{
    // Both answers must be waiting on the pump before the click, which leads to the setup window
    // and the name window.
    answerSetup(pump, SetupAnswer::master(masterPort, slavePort, QStringLiteral("127.0.0.1")));
    masterDriver().answerName(masterName);
    masterDriver().clickButtonBar(2);
}

// The slave is set up first so that it is there to answer the master's hello. The wait ends when
// the master's begin button shows, or after 5 virtual seconds at the latest.
void LinkedPair::link(const QString& masterName, int masterPort, int slavePort)
{
    answerSetup(pump, SetupAnswer::slave(slavePort));
    slaveDriver().clickButtonBar(2);
    masterConnects(masterName, masterPort, slavePort);
    // The reply, the master's two pauses of a second and its first deal.
    pump.runUntil([this] { return (*master)->board().cmdBeginRound->isVisible(); }, 5.0);
}

void expectSlaveDealsItsFirstRoundOfTheNewGame(LinkedPair& pair)
{
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    QCOMPARE(s.g().gCurrentPlayer, 1);
    for (std::size_t n = 1; n <= 25; ++n)
        QCOMPARE(s.g().gPieces(n).Kind, m.g().gPieces(n).Kind);
    QCOMPARE(s.board().lblButtonBar->text(), m.board().lblButtonBar->text());

    // Counted beforehand because name windows shown earlier are in the list too; the slave's new
    // one must raise the count by exactly one.
    const auto nameWindows = pair.pump.modalsShown().count(QStringLiteral("frmNameEntry"));
    pair.slaveDriver().answerName(QStringLiteral("Bob"));
    pair.masterLosesItsRound();
    QVERIFY(pair.pump.runUntil([&] { return s.board().cmdBeginRound->isVisible(); }, 10.0));
    pair.run(0.5);
    QCOMPARE(pair.pump.pendingExpectations(), 0);
    QCOMPARE(pair.pump.modalsShown().count(QStringLiteral("frmNameEntry")), nameWindows + 1);
    QVERIFY(!m.board().tmrEndRound.Enabled());
    QCOMPARE(s.g().gCurrentPlayer, 2);
    const GameState& g = s.g();
    // The lost round costs the master one life, from 3 to 2, and leaves the slave's three
    // untouched.
    QCOMPARE(QList<int>({g.gLives1, g.gLives2, g.gRound1, g.gRound2}), QList<int>({2, 3, 1, 1}));
    QCOMPARE(QList<int>({g.gScore1, g.gScore2, g.gHits2, g.gMisses2}), QList<int>({0, 0, 0, 0}));
    QVERIFY(g.gStatusText.startsWith(QStringLiteral("Bob--> Round-1 ")));
    for (std::size_t n = 1; n <= 25; ++n)
        QCOMPARE(m.g().gPieces(n).Kind, g.gPieces(n).Kind);
}

} // namespace qz::test
