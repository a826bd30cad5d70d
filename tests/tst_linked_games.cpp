// Two programs linked through their setup windows play whole games; the
// watching board follows the playing one.
#include "support/LinkDriver.h"
#include "link/LinkControls.h"

#include <QtTest>

using namespace qz;
using qz::test::LinkedPair;

class LinkedGames : public QObject {
    Q_OBJECT
private slots:
    void handshakeStartsTheMastersFirstRound();
};

void LinkedGames::handshakeStartsTheMastersFirstRound()
{
    LinkedPair pair;
    pair.link(QStringLiteral("Ann"));
    GameState& m = pair.master->g();
    GameState& s = pair.slave->g();
    QVERIFY(m.SlaveConnectFlag);
    QVERIFY(s.SlaveConnectFlag);
    QCOMPARE(m.gGameType, GameTypeLinked);
    QCOMPARE(s.gGameType, GameTypeLinked);
    QVERIFY(m.gIsMaster);
    QVERIFY(!s.gIsMaster);
    pair.run(0.1);
    QCOMPARE(s.gName1, QStringLiteral("Ann"));
    for (std::size_t n = 1; n <= 25; ++n)
        QCOMPARE(s.gPieces(n).Kind, m.gPieces(n).Kind);
    QCOMPARE(pair.slave->board().lblButtonBar->text(), QStringLiteral("Ann--> Round-1 "));
}

QTEST_MAIN(LinkedGames)
#include "tst_linked_games.moc"
