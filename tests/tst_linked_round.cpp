// A linked round seen from outside: every message the playing computer sends, in order.
#include "link/LinkControls.h"
#include "support/GameDriver.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

using namespace qz;
using qz::test::GameDriver;
using qz::test::TestProgram;

namespace {

// A peer that only records what reaches it.
struct RecordingPeer {
    QUdpSocket socket;
    QStringList received;

    // Port 0 lets the system choose a free port, so the caller must bind before reading
    // socket.localPort().
    bool bind() { return socket.bind(QHostAddress::LocalHost, 0); }
    // Takes the datagrams that have already arrived and does not wait for more, so the pump has to
    // run first. The list keeps the order of arrival, which the tests compare.
    void drain()
    {
        while (socket.hasPendingDatagrams())
            received << QString::fromLatin1(socket.receiveDatagram().data());
    }
};

} // namespace

class LinkedRound : public QObject {
    Q_OBJECT
private slots:
    void wonRoundSendsEveryStepInOrder();
    void lostRoundSendsLifeStatsAndTurnOver();

private:
    // A master whose link points at `peer`, dealt its first round.
    static void startLinkedMaster(platform::VirtualEventPump& pump, TestProgram& p, RecordingPeer& peer);
};

// The peer is bound first because its port becomes the program's remote port. The name answer is
// set up before DealRound, which sends the name ahead of the deal.
void LinkedRound::startLinkedMaster(platform::VirtualEventPump& pump, TestProgram& p, RecordingPeer& peer)
{
    p->start();
    QVERIFY(peer.bind());
    platform::UdpPort& udp = p->link().udpConnect;
    QUdpSocket probe; // a free port for the program's own end
    QVERIFY(probe.bind(QHostAddress::LocalHost, 0));
    const int ownPort = probe.localPort();
    // The probe must let go of the port before the program opens its own end there.
    probe.close();
    udp.setLocalPort(ownPort);
    udp.setRemoteHost(QStringLiteral("127.0.0.1"));
    udp.setRemotePort(peer.socket.localPort());
    udp.setActive(true);

    p.g().gGameType = GameTypeLinked;
    p.g().gIsMaster = true;
    p.g().gCurrentPlayer = 1;
    p.g().gLives1 = 3;
    p.g().gLives2 = 3;
    p->NewGame();
    GameDriver driver(pump, p);
    driver.answerName(QStringLiteral("Ann"));
    p->DealRound().nothingToCheck();
    // Gives the datagrams of the deal a moment to reach the peer's socket before they are drained.
    pump.runFor(0.01);
    peer.drain();
}

void LinkedRound::wonRoundSendsEveryStepInOrder()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    RecordingPeer peer;
    startLinkedMaster(pump, p, peer);
    QCOMPARE(peer.received, (QStringList{"12Ann", "11" + p.g().gDealText, "19Ann--> Round-1 "}));
    // Drops the messages of the deal, so that the expected list can start with the click on Begin.
    peer.received.clear();

    GameDriver driver(pump, p);
    driver.clickBegin();
    const auto pairs = driver.pairs();
    QCOMPARE(pairs.size(), std::size_t{6});
    // A miss first: the first piece of pair 1 with the first piece of pair 2.
    driver.clickPiece(pairs[0].first);
    driver.clickPiece(pairs[1].first);
    // Piece numbers are padded to two digits, and the last digit tells the first from the second
    // piece turned: piece 7 turned first gives "14071".
    QStringList expected = {
        "13",
        QStringLiteral("14%1").arg(pairs[0].first, 2, 10, QLatin1Char('0')) + "1",
        QStringLiteral("14%1").arg(pairs[1].first, 2, 10, QLatin1Char('0')) + "2",
        "16SCORE ---> -75",
    };
    int score = -75;
    // Each pair adds 300 to the -75 left by the miss: 225 after the first pair, 1725 after the
    // sixth.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        driver.clickPiece(pairs[i].first);
        driver.clickPiece(pairs[i].second);
        expected << QStringLiteral("14%1").arg(pairs[i].first, 2, 10, QLatin1Char('0')) + "1"
                 << QStringLiteral("14%1").arg(pairs[i].second, 2, 10, QLatin1Char('0')) + "2";
        // The last pair announces the completed round before its own score message, so the order
        // of these two appends matters.
        if (i + 1 == pairs.size())
            expected << "19Ann Congrats  --> Round-1 Completed !";
        score += 300;
        expected << "16SCORE ---> " + QString::number(score);
    }
    // The end of the round: round number, each bonus cell from 12 down, stats, turn over to player 2.
    expected << "2002";
    pump.runFor(0.01);
    peer.drain();
    // The number of bonus cells left is read from the messages themselves, since one of the twelve
    // may have run out during play.
    const int cellsLeft = static_cast<int>(std::count_if(peer.received.begin(), peer.received.end(),
                                                         [](const QString& m) { return m.startsWith("15"); }));
    QVERIFY(cellsLeft >= 11);
    // Each cell message is followed by its score, 700 higher. Twelve cells take 1725 to 10125,
    // eleven take it to 9425.
    for (int cell = 12; cell > 12 - cellsLeft; --cell) {
        score += 700;
        expected << QStringLiteral("15%1").arg(cell, 2, 10, QLatin1Char('0')) << "16SCORE ---> " + QString::number(score);
    }
    expected << QStringLiteral("17006001%1").arg(score) << "21231";
    QCOMPARE(peer.received, expected);
    QCOMPARE(p.g().gCurrentPlayer, 2);
    // The peer records but never answers, so the timer that an acknowledgement would stop is still
    // running.
    QVERIFY(p.board().tmrEndRound.Enabled());
    QVERIFY(!p.board().cmdTestConnection->isEnabled());
}

// No piece is turned in this round, so no "14" message is expected. All twelve cells run out, and
// unlike the bonus cells of a won round they bring no score messages.
void LinkedRound::lostRoundSendsLifeStatsAndTurnOver()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    RecordingPeer peer;
    startLinkedMaster(pump, p, peer);
    peer.received.clear();
    GameDriver driver(pump, p);
    driver.loseRound();
    peer.drain();
    QStringList expected = {"13"};
    for (int cell = 12; cell >= 1; --cell)
        expected << QStringLiteral("15%1").arg(cell, 2, 10, QLatin1Char('0'));
    expected << "18032" << "170000000" << "21221";
    QCOMPARE(peer.received, expected);
    // The board waits cleared for the other computer's round.
    for (std::size_t n = 1; n <= 25; ++n)
        QCOMPARE(p.g().gPieces(n).Kind, NoTile);
    QVERIFY(p.board().cmdBeginRound->isHidden());
}

QTEST_MAIN(LinkedRound)
#include "tst_linked_round.moc"
