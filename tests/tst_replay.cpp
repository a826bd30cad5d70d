// The receiver of a linked program: whom it listens to, and how the watching
// board replays the other player's round, message by message.
#include "link/LinkControls.h"
#include "link/WireMessages.h"
#include "link/frmDeadPlayer.h"
#include "platform/Cp1252.h"
#include "records/frmHighScores.h"
#include "support/Checks.h"
#include "support/LinkDriver.h"

#include <QtTest>
#include <algorithm>
#include <functional>
#include <optional>

using namespace qz;
using qz::test::GameDriver;
using qz::test::SetupAnswer;
using qz::test::TestProgram;

namespace {

constexpr quint16 kOwnPort = 1;
// The other computer's port: any of the ten, the slave learns it.
constexpr quint16 kPeerPort = 3;
// One number serves as the picture of a covered tile and as the kind of an empty slot. The tests
// tell the two apart by isHidden().
constexpr int kFaceDown = NoTile;
// Pictures from `imlButtonBar`: the icon of a life still held and, below, the one a lost life ends
// on.
constexpr int kLifeIcon = 20;
constexpr int kLostLife = 19;

// The state in which Watcher's constructor leaves the program. roleOf() uses Slave and Master, the
// two that watch the other player's round; the tests of whom the receiver listens to also use the
// earlier states.
enum class Role {
    // Only the UDP control is on, aimed nowhere.
    Bare,
    // Set up as slave in the setup window; no hello has come yet.
    WaitingSlave,
    // A slave that has answered the master's hello: the master plays first.
    Slave,
    // A master whose player has played his round: the slave plays now.
    Master,
};

// Pads with zeros to at least two places: 5 becomes "05". A value over 99 would come out longer
// and shift the fields behind it; the callers pass at most 25.
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A deal of six pairs: slot, kind.
const QList<QPair<int, int>> kDealt = {
    {1, 3}, {9, 7}, {14, 1}, {20, 11}, {5, 2}, {12, 10}, {22, 3}, {2, 7}, {25, 1}, {17, 11}, {8, 2}, {11, 10},
};

// Each group takes four characters with nothing between them: {1, 3} and {9, 7} give "01030907".
// The twelve groups of `kDealt` make 48 characters.
QString dealPayload(const QList<QPair<int, int>>& groups)
{
    QString text;
    for (const auto& [slot, kind] : groups)
        text += twoDigits(slot) + twoDigits(kind);
    return text;
}

// One linked program on the virtual clock and, in place of the other
// computer, a bare port that sends what a test tells it and keeps what it hears.
class Watcher {
public:
    // The order matters: the route stands before anything is sent, the peer listens before the
    // program starts, and only then is the role set up. At the end the constructor empties the
    // records, so a test finds only what it caused itself.
    explicit Watcher(Role role, quint16 peerPort = kPeerPort) : role_(role)
    {
        // Every datagram passes through here, in both directions. The copy lets the sender be
        // changed for one delivery while the text and the port it goes to stay the same.
        network.setRoute([this](const platform::Datagram& datagram, quint16 toPort,
                                const platform::MemoryNetwork::Carry& carry) {
            platform::Datagram copy = datagram;
            if (disguise_) {
                copy.source = disguise_->first;
                copy.sourcePort = disguise_->second;
            }
            carry(copy, toPort);
        });
        peer = network.bind(peerPort);
        // Kept as text, so the tests can compare answers such as "232101" directly.
        peer->setReceiver(
            [this](const platform::Datagram& datagram) { heard << platform::fromCp1252(datagram.bytes); });
        // The hook hands the program this network in place of its own, so no real port is opened.
        program = std::make_unique<TestProgram>(pump, QString(), [this](Services& s) { s.network = &network; });
        (*program)->start();
        switch (role) {
        case Role::Bare:
            udp().setLocalPort(kOwnPort);
            udp().setActive(true);
            break;
        case Role::WaitingSlave:
        case Role::Slave:
            qz::test::answerSetup(pump, SetupAnswer::slave(kOwnPort));
            GameDriver(pump, *program).clickButtonBar(2);
            // The hello makes the program answer and play a sound. Both records are emptied below,
            // so tests of a Slave do not see them.
            if (role == Role::Slave)
                receive(wire::msgHello(false));
            break;
        case Role::Master:
            // As the link and the player's first round leave it once the turn has passed.
            udp().setLocalPort(kOwnPort);
            udp().setRemoteHost(QStringLiteral("127.0.0.1"));
            udp().setRemotePort(peerPort);
            udp().setActive(true);
            g().gGameType = GameTypeLinked;
            g().gIsMaster = true;
            g().SlaveConnectFlag = true;
            g().gLives1 = 3;
            g().gLives2 = 3;
            (*program)->NewGame();
            g().gName1 = QStringLiteral("Ann");
            g().gNameAsked1 = true;
            // The master is player 1, so with player 2 at play this board is the watching one.
            g().gCurrentPlayer = 2;
            // The tests that lose the peer click this button with the mouse, and a disabled button
            // takes no clicks.
            board().cmdTestConnection->setEnabled(true);
            break;
        }
        program->sound.played.clear();
        heard.clear();
    }

    // Done here rather than left to the members: `heard` and `disguise_` are declared after
    // `program` and would be destroyed before it, while the route and the peer's receiver use them
    // whenever the program sends.
    ~Watcher()
    {
        // The program goes before the network it uses.
        program.reset();
    }

    // The lambdas given to the network and the peer hold `this`, so a copied or moved Watcher
    // would leave them pointing at the old object.
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    TestProgram& p() { return *program; }
    GameState& g() { return program->g(); }
    frmGameBoard& board() { return program->board(); }
    platform::UdpPort& udp() { return (*program)->link().udpConnect; }
    GameDriver driver() { return GameDriver(pump, *program); }

    // The other computer sends; nothing is handled yet.
    void post(const QString& text)
    {
        // The text travels as code page bytes, so "é" is one byte on the way.
        peer->send(platform::toCp1252(text), platform::MemoryNetwork::kAddress, kOwnPort);
    }
    // A datagram that reaches the program from `address`:`port`.
    void postFrom(const QString& text, const QString& address, quint16 port)
    {
        // The disguise is needed only while send() runs, as the route is called from within it. It
        // is taken off at once, so the program's answers keep their true source.
        disguise_.emplace(QHostAddress(address), port);
        post(text);
        disguise_.reset();
    }
    // Handles what is pending without letting time pass; a handler's own pauses still take their time.
    void handle() { pump.runUntil([] { return false; }, 0.0); }
    // For messages whose effect is complete when the call returns. To look into a handler's pause,
    // a test sets pump.after() first, then calls post() and runFor().
    void receive(const QString& text)
    {
        post(text);
        handle();
    }

    QList<int> sounds() const { return QList<int>(program->sound.played.begin(), program->sound.played.end()); }

    // --- The opponent as this computer keeps him: player 2 on the master, player 1 on the slave ---
    bool master() const { return role_ == Role::Master; }
    // The master is player 1 and the slave player 2. The helpers below choose by role, so one test
    // body serves both computers.
    int ownNumber() const { return master() ? 1 : 2; }
    int opponentNumber() const { return master() ? 2 : 1; }
    QString& opponentName() { return master() ? g().gName2 : g().gName1; }
    bool& opponentNameAsked() { return master() ? g().gNameAsked2 : g().gNameAsked1; }
    platform::Label& opponentNameLabel() { return master() ? *board().lblPlayer2 : *board().lblPlayer1; }
    QString opponentPrefix() const
    {
        return master() ? QStringLiteral("PLAYER2 ---> ") : QStringLiteral("PLAYER1 ---> ");
    }
    platform::Label& opponentScoreLabel() { return master() ? *board().lblScore2 : *board().lblScore1; }
    platform::Label& ownScoreLabel() { return master() ? *board().lblScore1 : *board().lblScore2; }
    // The helpers return references, so a test can set up the state through them as well as read
    // it.
    std::int32_t& opponentScore() { return master() ? g().gScore2 : g().gScore1; }
    std::int32_t& ownScore() { return master() ? g().gScore1 : g().gScore2; }
    std::int32_t& opponentHits() { return master() ? g().gHits2 : g().gHits1; }
    std::int32_t& opponentMisses() { return master() ? g().gMisses2 : g().gMisses1; }
    std::int16_t& opponentLives() { return master() ? g().gLives2 : g().gLives1; }
    std::int16_t& ownLives() { return master() ? g().gLives1 : g().gLives2; }
    std::int16_t& opponentRound() { return master() ? g().gRound2 : g().gRound1; }
    std::int16_t& opponentExtraLives() { return master() ? g().gExtraLives2 : g().gExtraLives1; }

    // Slots count from 1 to 25, as they do in the messages.
    platform::ImageControl& piece(int slot) { return *board().imgPiece(static_cast<std::size_t>(slot)); }
    std::int16_t kind(int slot) { return g().gPieces(static_cast<std::size_t>(slot)).Kind; }
    platform::ImageControl& cell(int n) { return *board().imgTimeCell(static_cast<std::size_t>(n)); }

    // The other player's deal of `kDealt` and the begin of his round.
    void dealAndBegin()
    {
        // The deal must come before the begin, as on the wire. The sounds are emptied afterwards,
        // so a test's list starts with its own message.
        receive(QStringLiteral("11") + dealPayload(kDealt));
        receive(QStringLiteral("13"));
        program->sound.played.clear();
    }

    // Everything a datagram could change, line by line.
    QStringList describe()
    {
        // A snapshot as text: two of them compared with QCOMPARE show at which line the state
        // changed. The first words "piece" and "cell" are also used as filters by piecesExcept()
        // and linksOwnMessagesStillActInAnOwnRound(), so they have to stay.
        const GameState& s = g();
        QStringList lines;
        const auto flag = [](bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); };
        lines << QStringLiteral("type %1 master %2 linked %3 current %4 over %5")
                     .arg(s.gGameType).arg(flag(s.gIsMaster), flag(s.SlaveConnectFlag)).arg(s.gCurrentPlayer)
                     .arg(flag(s.gGameOver));
        lines << QStringLiteral("names [%1] [%2] asked %3 %4")
                     .arg(s.gName1, s.gName2, flag(s.gNameAsked1), flag(s.gNameAsked2));
        lines << QStringLiteral("scores %1 %2 hits %3 %4 misses %5 %6")
                     .arg(s.gScore1).arg(s.gScore2).arg(s.gHits1).arg(s.gHits2).arg(s.gMisses1).arg(s.gMisses2);
        lines << QStringLiteral("lives %1 %2 extra %3 %4 rounds %5 %6")
                     .arg(s.gLives1).arg(s.gLives2).arg(s.gExtraLives1).arg(s.gExtraLives2)
                     .arg(s.gRound1).arg(s.gRound2);
        lines << QStringLiteral("running %1 picks %2 %3 count %4 pairs left %5 status [%6] pending [%7]")
                     .arg(flag(s.gRoundRunning)).arg(s.gFirstPick).arg(s.gSecondPick).arg(s.gPickCount)
                     .arg(s.gPairsLeft).arg(s.gStatusText, s.gPendingMessage);
        for (int n = 1; n <= 25; ++n)
            lines << QStringLiteral("piece %1 kind %2 picture %3 shown %4 enabled %5")
                         .arg(n).arg(kind(n)).arg(piece(n).pictureNumber())
                         .arg(flag(!piece(n).isHidden()), flag(piece(n).isEnabled()));
        for (int n = 1; n <= 12; ++n)
            lines << QStringLiteral("cell %1 shown %2").arg(n).arg(flag(!cell(n).isHidden()));
        for (std::size_t n = 1; n <= 12; ++n)
            lines << QStringLiteral("life %1 picture %2 shown %3")
                         .arg(n).arg(board().imgLives(n)->pictureNumber()).arg(flag(!board().imgLives(n)->isHidden()));
        const frmGameBoard& f = board();
        lines << QStringLiteral("labels [%1] [%2] [%3] [%4] [%5] statistics %6 read [%7]")
                     .arg(f.lblButtonBar->caption(), f.lblPlayer1->caption(), f.lblScore1->caption(),
                          f.lblPlayer2->caption(), f.lblScore2->caption())
                     .arg(flag(!f.lblStatistics->isHidden()), f.cmdReadMessage->text());
        // One digit for each timer, in the order of this list, so a datagram that starts or stops
        // one shows up even before the timer fires.
        QString timers;
        for (const platform::Timer* timer : {&f.tmrRound, &f.tmrBeginButton, &f.tmrFloaters, &f.tmrRevive,
                                             &f.tmrButtonBar, &f.tmrReadMessage, &f.tmrEndRound, &f.tmrTestConnection})
            timers += timer->Enabled() ? u'1' : u'0';
        lines << QStringLiteral("timers ") + timers;
        lines << QStringLiteral("peer %1:%2 active %3")
                     .arg(udp().RemoteHost()).arg(udp().RemotePort()).arg(flag(udp().Active()));
        // Sounds, answers, windows and ends leave no mark in the game state, so they are recorded
        // here. Without this line a message that only made a noise would pass as ignored.
        lines << QStringLiteral("sounds %1 heard [%2] modals %3 ended %4")
                     .arg(program->sound.played.size()).arg(heard.join(u'|')).arg(pump.modalsShown().size())
                     .arg(program->endCount);
        return lines;
    }

    // The lines of describe() for every piece but those of `left`.
    QStringList piecesExcept(std::initializer_list<int> left)
    {
        QStringList lines;
        for (const QString& line : describe().filter(QStringLiteral("piece "))) {
            // The second word is the slot: "piece 9 kind 7 ..." gives 9.
            const int slot = line.section(u' ', 1, 1).toInt();
            if (std::find(left.begin(), left.end(), slot) == left.end())
                lines << line;
        }
        return lines;
    }

    // The network stands before the peer and the program that use it, so it is destroyed after
    // both.
    platform::VirtualEventPump pump;
    platform::MemoryNetwork network;
    std::unique_ptr<platform::DatagramEndpoint> peer;
    std::unique_ptr<TestProgram> program;
    QStringList heard;

private:
    Role role_;
    // The sender the next datagram is to show instead of its own; empty outside postFrom().
    std::optional<std::pair<QHostAddress, quint16>> disguise_;
};

void addRoles()
{
    // This has to be the first column, because rowForBoth() puts the role into the row before
    // `fill` adds the rest.
    QTest::addColumn<bool>("master");
}

Role roleOf(bool master)
{
    return master ? Role::Master : Role::Slave;
}

// One row on the master, one on the slave.
void bothRoles()
{
    addRoles();
    QTest::newRow("on the master") << true;
    QTest::newRow("on the slave") << false;
}

// "name on the master", "name on the slave".
void rowForBoth(const QString& name, const std::function<void(QTestData&)>& fill)
{
    // The role goes into the row's name as well, which keeps the two names apart and tells from a
    // failure which computer was meant.
    for (bool master : {true, false}) {
        const QString where = master ? QStringLiteral(" on the master") : QStringLiteral(" on the slave");
        QTestData& row = QTest::newRow(qPrintable(name + where));
        row << master;
        fill(row);
    }
}

} // namespace

// Each test and each row builds its own Watcher, with its own clock, network and program, so the
// order of the tests does not matter. Time is virtual: waits such as 40 seconds pass without being
// waited for.
class Replay : public QObject {
    Q_OBJECT
private slots:
    // Whom the receiver listens to.
    void peerFillIn_data();
    void peerFillIn();
    void waitingSlaveTakesOnlyTheMastersHello_data();
    void waitingSlaveTakesOnlyTheMastersHello();
    void datagramsFromElsewhereAreIgnored_data();
    void datagramsFromElsewhereAreIgnored();
    void illFormedDatagramsFromThePeerAreIgnored_data();
    void illFormedDatagramsFromThePeerAreIgnored();
    void sourcePortAboveSignedRangeIsMatchedByLowBits_data();
    void sourcePortAboveSignedRangeIsMatchedByLowBits();
    void slaveLinkingAgainKeepsTheFirstMastersAddress();
    void linkCodesReachTheirReceivingSides_data();
    void linkCodesReachTheirReceivingSides();
    void watchersMessagesLeaveAnOwnRoundAlone_data();
    void watchersMessagesLeaveAnOwnRoundAlone();
    void linksOwnMessagesStillActInAnOwnRound_data();
    void linksOwnMessagesStillActInAnOwnRound();

    // The replay, message by message.
    void dealSetsNamedSlotsAndCoversTheBoard_data();
    void dealSetsNamedSlotsAndCoversTheBoard();
    void playerNameShowsOnTheOpponentsLabel_data();
    void playerNameShowsOnTheOpponentsLabel();
    void roundBegunShowsCellsAndRefusesClicks_data();
    void roundBegunShowsCellsAndRefusesClicks();
    void pickShowsFacesThenComparesKinds_data();
    void pickShowsFacesThenComparesKinds();
    void secondPickWithoutFirstPickTurnsBackFaceDown_data();
    void secondPickWithoutFirstPickTurnsBackFaceDown();
    void timeCellSoundsAndHides_data();
    void timeCellSoundsAndHides();
    void scoreTextChangesTheLabelOnly_data();
    void scoreTextChangesTheLabelOnly();
    void turnStatsSetHitsMissesAndScore_data();
    void turnStatsSetHitsMissesAndScore();
    void lifeLostAnimatesThenSetsLives_data();
    void lifeLostAnimatesThenSetsLives();
    void statusTextChangesTheStatusLineOnly_data();
    void statusTextChangesTheStatusLineOnly();
    void roundNumberSetsTheOpponentsRound_data();
    void roundNumberSetsTheOpponentsRound();
    void gameOverGivesThisPlayerHisTable_data();
    void gameOverGivesThisPlayerHisTable();
    void gameOverOnAGameAlreadyOverOnlySetsThePlayer_data();
    void gameOverOnAGameAlreadyOverOnlySetsThePlayer();
    void floaterMoveCarriesTheTile_data();
    void floaterMoveCarriesTheTile();
    void extraLifeShowsTheIconAtOnce_data();
    void extraLifeShowsTheIconAtOnce();

    // One datagram at a time, and what stops a replay.
    void laterDatagramsWaitForThePickPause_data();
    void laterDatagramsWaitForThePickPause();
    void laterDatagramsWaitForTheLifeLostAnimationWhileTimersTick_data();
    void laterDatagramsWaitForTheLifeLostAnimationWhileTimersTick();
    void dropDuringTheLifeLostAnimationLeavesTheLives();
    void dropDuringThePickPauseLeavesTheNewBoard();
    void closeDuringAReplayPauseEndsEverything_data();
    void closeDuringAReplayPauseEndsEverything();
    void closeInTheGameOverTableEndsEverything_data();
    void closeInTheGameOverTableEndsEverything();
    void stormOfMessagesKeepsTheBoardWhole_data();
    void stormOfMessagesKeepsTheBoardWhole();
};

// ---------------------------------------------------------------------------
// Whom the receiver listens to

void Replay::peerFillIn_data()
{
    // The first two columns are what the program knows of its peer beforehand, an empty host or
    // port 0 meaning nothing. `host` and `port` are what it must know afterwards.
    QTest::addColumn<QString>("knownHost");
    QTest::addColumn<int>("knownPort");
    QTest::addColumn<QString>("datagram");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("handled");
    // The datagram comes from 127.0.0.1, port 3. Only the master's hello teaches.
    const QString hello = QStringLiteral("231101");
    const QString seen = QStringLiteral("19Seen");
    QTest::newRow("nothing known, the hello: both learned") << QString() << 0 << hello << "127.0.0.1" << 3 << true;
    QTest::newRow("nothing known, a status text: nothing learned") << QString() << 0 << seen << QString() << 0 << false;
    // 232101 is the slave's answer to a hello and differs from it in one digit, yet it must not
    // teach an address.
    QTest::newRow("nothing known, a reply: nothing learned") << QString() << 0 << "232101" << QString() << 0 << false;
    QTest::newRow("address known, the hello: port learned") << "127.0.0.1" << 0 << hello << "127.0.0.1" << 3 << true;
    QTest::newRow("address known, a status text: nothing learned")
        << "127.0.0.1" << 0 << seen << "127.0.0.1" << 0 << false;
    // A known part has to match even when the other is missing: port 5 is expected and the hello
    // comes from 3, so the host is not learned either.
    QTest::newRow("port known, the hello from another port: nothing learned")
        << QString() << 5 << hello << QString() << 5 << false;
    QTest::newRow("both known") << "127.0.0.1" << 3 << seen << "127.0.0.1" << 3 << true;
    QTest::newRow("both known, other port") << "127.0.0.1" << 5 << seen << "127.0.0.1" << 5 << false;
    QTest::newRow("other address known, the hello: nothing learned")
        << "10.1.2.3" << 0 << hello << "10.1.2.3" << 0 << false;
}

void Replay::peerFillIn()
{
    QFETCH(QString, knownHost);
    QFETCH(int, knownPort);
    QFETCH(QString, datagram);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(bool, handled);
    Watcher w(Role::Bare);
    // Left alone when nothing is known, so the row runs with the control's own initial value.
    if (!knownHost.isEmpty())
        w.udp().setRemoteHost(knownHost);
    w.udp().setRemotePort(knownPort);
    const QString before = w.board().lblButtonBar->caption();

    w.receive(datagram);
    QCOMPARE(w.udp().RemoteHost(), host);
    QCOMPARE(w.udp().RemotePort(), port);
    // Both the hello and the status text write to this line, so a changed caption is the sign that
    // the datagram was let through.
    QCOMPARE(w.board().lblButtonBar->caption() != before, handled);
}

void Replay::waitingSlaveTakesOnlyTheMastersHello_data()
{
    QTest::addColumn<QString>("datagram");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    const QString stranger = QStringLiteral("192.168.7.9");
    // One sample for many codes, besides the empty datagram and the ill-formed 5x. Any of them
    // could do harm if a stranger were taken for the master before the hello has come.
    for (const char* text : {"", "5x", "19Hi", "10Hi", "241", "242", "28", "29", "22", "25", "232101", "14011"})
        QTest::newRow(qPrintable(QStringLiteral("a stranger's [%1]").arg(QLatin1String(text))))
            << QString::fromLatin1(text) << stranger << 9;
    // Port 0 is the value for "not learned yet" and no port an answer could go to, so even a
    // proper hello from there must not count.
    QTest::newRow("a stranger's hello from port 0") << "231101" << stranger << 0;
    // The address will turn out to be the right one, but before the hello that makes no
    // difference.
    QTest::newRow("a link test from the master's own port") << "241" << "127.0.0.1" << int{kPeerPort};
}

void Replay::waitingSlaveTakesOnlyTheMastersHello()
{
    QFETCH(QString, datagram);
    QFETCH(QString, address);
    QFETCH(int, port);
    Watcher w(Role::WaitingSlave);
    QVERIFY(w.udp().Active());
    QCOMPARE(w.udp().RemoteHost(), QString());
    QCOMPARE(w.udp().RemotePort(), 0);
    // A window that opens here would be the fault itself: noted, then closed.
    w.pump.setModalFallback([](QWidget& window) { window.close(); });
    const QStringList before = w.describe();

    w.postFrom(datagram, address, static_cast<quint16>(port));
    w.handle();
    // The three seconds let a timer go off that a wrongly accepted datagram might have started.
    // The snapshot below would show it.
    w.pump.runFor(3.0);
    QCOMPARE(w.describe(), before);

    // The master's hello that follows is answered, and the link comes up.
    w.receive(wire::msgHello(false));
    QCOMPARE(w.udp().RemoteHost(), QStringLiteral("127.0.0.1"));
    QCOMPARE(w.udp().RemotePort(), int{kPeerPort});
    // A single answer in the whole test: the earlier datagram got none.
    QCOMPARE(w.heard, QStringList{"232101"});
    QVERIFY(w.g().SlaveConnectFlag);
    QCOMPARE(w.board().lblButtonBar->caption(), QStringLiteral("You Are Connected To The Master Player"));
}

void Replay::datagramsFromElsewhereAreIgnored_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    // In the first two rows one half of the sender is right, which shows that address and port
    // both have to match.
    QTest::newRow("the peer's address, another port") << "127.0.0.1" << 4;
    QTest::newRow("another address, the peer's port") << "192.168.7.9" << int{kPeerPort};
    QTest::newRow("another address and port") << "192.168.7.9" << 9;
}

void Replay::datagramsFromElsewhereAreIgnored()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    Watcher w(Role::Slave);
    // With tiles on the board, the pick 14011 and the time cell 1505 would have something to
    // change.
    w.receive(QStringLiteral("11") + dealPayload(kDealt));
    const QStringList before = w.describe();

    // Well-formed messages with sounds, texts and state behind them.
    for (const QString& text : {QStringLiteral("1505"), QStringLiteral("19Intruder"), QStringLiteral("14011"),
                                QStringLiteral("18032"), QStringLiteral("241"), QStringLiteral("21131")})
        w.postFrom(text, address, static_cast<quint16>(port));
    w.handle();
    w.pump.runFor(3.0);
    QCOMPARE(w.describe(), before);

    // The same from the peer is heard.
    w.receive(QStringLiteral("19Peer"));
    // The same kind of message from the right sender gets through, so the others failed on their
    // sender alone.
    QCOMPARE(w.board().lblButtonBar->caption(), QStringLiteral("Peer"));
}

void Replay::illFormedDatagramsFromThePeerAreIgnored_data()
{
    QTest::addColumn<QString>("datagram");
    // Many rows lie one step outside a limit: slot 00 or 26, pick 3, time cell 0 or 13, life icon
    // 13, round 0 or 32768, 1 or 7 lives after a gain. "17000000-" has a sign without digits, and
    // in "179999992147483648" the score is one above the largest 32-bit number.
    for (const char* text : {"", "1", "5x", "30", "09", "Hello", "1 3", "110001", "112601", "14261", "14013", "1513",
                             "150", "17000000-", "179999992147483648", "18016", "18132", "2032768", "200", "21232",
                             "2132", "233101", "243", "260026", "277", "271"})
        QTest::newRow(*text ? text : "empty") << QString::fromLatin1(text);
    // Unicode gives this character the digit value 2, but it is none of the digits 0 to 9. A
    // reader that asks for the digit value would hide cell 2.
    QTest::newRow("superscript time cell") << QStringLiteral("15\u00B2");
}

void Replay::illFormedDatagramsFromThePeerAreIgnored()
{
    QFETCH(QString, datagram);
    Watcher w(Role::Slave);
    // A round is under way, so a message wrongly let through would find tiles and time cells to
    // change.
    w.dealAndBegin();
    const QStringList before = w.describe();
    w.receive(datagram);
    w.pump.runFor(3.0);
    QCOMPARE(w.describe(), before);
}

void Replay::sourcePortAboveSignedRangeIsMatchedByLowBits_data()
{
    // From 32768 on a port no longer fits a signed 16-bit number: 40000 would read as -25536. It
    // still has to come back from RemotePort() as 40000.
    QTest::addColumn<int>("port");
    QTest::newRow("32768") << 32768;
    QTest::newRow("40000") << 40000;
    QTest::newRow("65535") << 65535;
}

void Replay::sourcePortAboveSignedRangeIsMatchedByLowBits()
{
    QFETCH(int, port);
    // The peer itself sits on this port, so the hello really comes from there and the answer
    // really gets back to it.
    Watcher w(Role::WaitingSlave, static_cast<quint16>(port));
    w.receive(wire::msgHello(false));
    QCOMPARE(w.udp().RemotePort(), port);
    QVERIFY(w.g().SlaveConnectFlag);
    QCOMPARE(w.heard, QStringList{"232101"});

    w.receive(QStringLiteral("19Again"));
    QCOMPARE(w.board().lblButtonBar->caption(), QStringLiteral("Again"));
    // Another port that shares its lower fifteen bits is another port.
    w.postFrom(QStringLiteral("19Other"), QStringLiteral("127.0.0.1"), static_cast<quint16>(port ^ 0x8000));
    w.handle();
    QCOMPARE(w.board().lblButtonBar->caption(), QStringLiteral("Again"));
}

void Replay::slaveLinkingAgainKeepsTheFirstMastersAddress()
{
    const QString firstMaster = QStringLiteral("10.0.0.7");
    Watcher w(Role::WaitingSlave);
    w.postFrom(wire::msgHello(false), firstMaster, kPeerPort);
    w.handle();
    QVERIFY(w.g().SlaveConnectFlag);
    QCOMPARE(w.udp().RemoteHost(), firstMaster);

    // The first master quits; the player drops him and plays on alone.
    w.pump.expectModal(QStringLiteral("frmDeadPlayer"), [](QWidget& window) {
        // The click has to be registered before handle() runs: the window opens while the quit is
        // being handled, and the call returns only after the window has closed.
        QTest::mouseClick(static_cast<frmDeadPlayer&>(window).cmdDrop, Qt::LeftButton);
    });
    w.driver().answerName(QStringLiteral("Bob"));
    w.postFrom(wire::msgQuit(), firstMaster, kPeerPort);
    w.handle();
    // Dropping the peer switches the link off and turns the game into a local one, which is where
    // the second setup starts from.
    QVERIFY(!w.udp().Active());
    QCOMPARE(w.g().gGameType, GameTypeLocal);

    // Linked again as slave: the port is learned anew, the address stays.
    qz::test::answerSetup(w.pump, SetupAnswer::slave(kOwnPort));
    w.driver().clickButtonBar(2);
    QVERIFY(w.udp().Active());
    // Port 0 again means "to be learned", while the host is still that of the first master. The
    // next two hellos show what follows from that.
    QCOMPARE(w.udp().RemotePort(), 0);
    // Another master, at another address, port 5, is not heard.
    const quint16 newPort = 5;
    w.postFrom(wire::msgHello(false), QStringLiteral("127.0.0.1"), newPort);
    w.handle();
    QCOMPARE(w.udp().RemoteHost(), firstMaster);
    QCOMPARE(w.udp().RemotePort(), 0);
    QVERIFY(!w.g().SlaveConnectFlag);

    // Only the address has changed from the hello above; port 5 is the same. So the address
    // decided there.
    w.postFrom(wire::msgHello(false), firstMaster, newPort);
    w.handle();
    QVERIFY(w.g().SlaveConnectFlag);
    QCOMPARE(w.board().lblButtonBar->caption(), QStringLiteral("You Are Connected To The Master Player"));
}

void Replay::linkCodesReachTheirReceivingSides_data()
{
    QTest::addColumn<bool>("master");
    QTest::addColumn<QString>("datagram");
    QTest::addColumn<QList<int>>("sounds");  // the first ones played
    QTest::addColumn<QStringList>("answers"); // the first ones sent back
    QTest::addColumn<QString>("modal");
    // Received first, its sounds and answers aside.
    QTest::addColumn<QString>("before");
    QTest::newRow("10 chat") << false << "10hi" << QList<int>{12} << QStringList{} << QString() << QString();
    // A request on the master is answered to the other side, here with 2112.
    QTest::newRow("21 request") << true << "21131" << QList<int>{} << QStringList{"2112"} << QString()
                                << QString();
    QTest::newRow("23 hello") << false << "231101" << QList<int>{13} << QStringList{"232101"} << QString()
                              << QString();
    QTest::newRow("24 test") << false << "241" << QList<int>{} << QStringList{"242"} << QString() << QString();
    QTest::newRow("24 reply") << false << "242" << QList<int>{14} << QStringList{} << QString() << QString();
    QTest::newRow("25 quit") << true << "25" << QList<int>{} << QStringList{} << "frmDeadPlayer" << QString();
    // The mismatch makes the slave say goodbye with 25 and tell its own player in a message box.
    QTest::newRow("28 version mismatch") << false << "28" << QList<int>{} << QStringList{"25"} << "MessageBox"
                                         << QString();
    // The master's new game follows his hello when he links again.
    QTest::newRow("29 new game") << false << "29" << QList<int>{13, 2} << QStringList{} << QString()
                                 << wire::msgHello(false);
}

void Replay::linkCodesReachTheirReceivingSides()
{
    QFETCH(bool, master);
    QFETCH(QString, datagram);
    QFETCH(QList<int>, sounds);
    QFETCH(QStringList, answers);
    QFETCH(QString, modal);
    QFETCH(QString, before);
    Watcher w(roleOf(master));
    if (!before.isEmpty()) {
        w.receive(before);
        // The hello has its own sound 13 and its own answer. Without emptying both records, the
        // sounds 13 and 2 expected for the 29 would be looked for in the wrong place.
        w.program->sound.played.clear();
        w.heard.clear();
    }
    // Setting up the slave has already shown a window, so only those added from here on are
    // compared.
    const qsizetype modalsBefore = w.pump.modalsShown().size();
    if (modal == QStringLiteral("frmDeadPlayer"))
        w.pump.expectModal(modal, [](QWidget& window) {
            QTest::mouseClick(static_cast<frmDeadPlayer&>(window).cmdDrop, Qt::LeftButton);
        });
    else if (!modal.isEmpty())
        w.pump.expectModal(modal, [](QWidget&) {});

    w.receive(datagram);
    // Only the beginning of each list is compared, as the columns name the first ones. An empty
    // column therefore demands nothing here; the windows below are compared in full.
    QCOMPARE(w.sounds().mid(0, sounds.size()), sounds);
    QCOMPARE(w.heard.mid(0, answers.size()), answers);
    const QStringList shown = w.pump.modalsShown().mid(modalsBefore);
    QCOMPARE(shown, modal.isEmpty() ? QStringList{} : QStringList{modal});
}

void Replay::watchersMessagesLeaveAnOwnRoundAlone_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QString>("datagram");
    // What only the playing computer sends: late from the other player's last round, or forged.
    const QStringList messages{QStringLiteral("11") + dealPayload(kDealt), "12Eve", "13", "14011", "14012",
                               "1505", "16SCORE ---> 9999", "170050021500", "18072", "19Forged", "2007",
                               "260102", "274"};
    // Each message is tried twice: while the dealt round waits for the Begin button and while it
    // runs.
    for (const bool running : {false, true})
        for (const QString& message : messages)
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(running ? "running" : "dealt", message.left(12))))
                << running << message;
}

void Replay::watchersMessagesLeaveAnOwnRoundAlone()
{
    QFETCH(bool, running);
    QFETCH(QString, datagram);
    Watcher w(Role::Master);
    // The slave hands the turn back: the master's own round is dealt.
    w.receive(QStringLiteral("21131"));
    // The visible Begin button shows that the master now has a round of its own, which is the
    // state the messages must leave alone.
    QVERIFY(w.board().cmdBeginRound->isVisible());
    if (running) {
        w.driver().clickBegin();
        // Pressing Begin does not start the round in the same instant, so the clock runs until
        // gRoundRunning is set.
        w.pump.runFor(2.5);
        QVERIFY(w.g().gRoundRunning);
    }
    const QStringList before = w.describe();

    w.receive(datagram);
    // receive() lets no time pass on its own, so the round's own timers cannot have changed
    // anything between the two snapshots.
    QCOMPARE(w.describe(), before);
}

void Replay::linksOwnMessagesStillActInAnOwnRound_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<QStringList>("datagrams");
    QTest::addColumn<QList<int>>("sounds");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QString>("modal");
    QTest::addColumn<QString>("outcome");
    // "plays on" asks for unchanged tiles and time cells only, "ignored" for an unchanged program,
    // and "new game" for the old round to be gone.
    const QString playsOn = QStringLiteral("plays on");
    const QString ignored = QStringLiteral("ignored");
    const QString newGame = QStringLiteral("new game");
    for (const bool running : {false, true}) {
        // Starts a row and fills its first column, so the lines below add the remaining five.
        const auto row = [running](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(running ? "running" : "dealt", name)))
                << running;
        };
        row("10 chat rings") << QStringList{"10hi"} << QList<int>{12} << QStringList{} << QString() << playsOn;
        row("24 link test is answered") << QStringList{"241"} << QList<int>{} << QStringList{"242"} << QString()
                                        << playsOn;
        row("25 quit asks what to do") << QStringList{"25"} << QList<int>{} << QStringList{} << "frmDeadPlayer"
                                       << playsOn;
        // A copy of the 29 that began this game, late or repeated: no hello came in this round.
        row("29 without a hello is ignored") << QStringList{"29"} << QList<int>{} << QStringList{} << QString()
                                             << ignored;
        // The first 13 belongs to the hello; 13 and 2 belong to the 29, as in
        // linkCodesReachTheirReceivingSides_data().
        row("23 hello then 29 starts the new game") << QStringList{"231101", "29"} << QList<int>{13, 13, 2}
                                                    << QStringList{"232101"} << QString() << newGame;
    }
}

void Replay::linksOwnMessagesStillActInAnOwnRound()
{
    QFETCH(bool, running);
    QFETCH(QStringList, datagrams);
    QFETCH(QList<int>, sounds);
    QFETCH(QStringList, answers);
    QFETCH(QString, modal);
    QFETCH(QString, outcome);
    Watcher w(Role::Slave);
    // A game some rounds old: the master hands the turn over, and the slave's own round is dealt.
    w.receive(QStringLiteral("170050021500"));
    w.receive(QStringLiteral("2003"));
    w.g().gScore2 = 2100;
    w.g().gRound2 = 2;
    w.driver().answerName(QStringLiteral("Bob"));
    w.receive(QStringLiteral("21221"));
    QVERIFY(w.board().cmdBeginRound->isVisible());
    // The round counts as the player's own from the deal on, before he has pressed Begin.
    QVERIFY(w.p()->ownRoundUnderWay());
    if (running) {
        w.driver().clickBegin();
        w.pump.runFor(2.5);
        QVERIFY(w.g().gRoundRunning);
    }
    w.program->sound.played.clear();
    w.heard.clear();
    const QStringList before = w.describe();
    // Only tiles and time cells, because a chat or a dropped peer rightly changes other lines,
    // such as the text of the read button or the state of the link.
    const QStringList board = before.filter(QRegularExpression(QStringLiteral("^(piece|cell) ")));
    const qsizetype modalsBefore = w.pump.modalsShown().size();
    if (!modal.isEmpty())
        w.pump.expectModal(modal, [](QWidget& window) {
            // The player chooses to go on without the other; his round must survive that.
            QTest::mouseClick(static_cast<frmDeadPlayer&>(window).cmdDrop, Qt::LeftButton);
        });

    for (const QString& datagram : datagrams)
        w.receive(datagram);
    QCOMPARE(w.sounds().mid(0, sounds.size()), sounds);
    QCOMPARE(w.heard.mid(0, answers.size()), answers);
    QCOMPARE(w.pump.modalsShown().mid(modalsBefore), modal.isEmpty() ? QStringList{} : QStringList{modal});

    if (outcome == QLatin1String("ignored")) {
        QCOMPARE(w.describe(), before);
        return;
    }
    if (outcome == QLatin1String("plays on")) {
        // The round plays on as it was.
        QCOMPARE(w.describe().filter(QRegularExpression(QStringLiteral("^(piece|cell) "))), board);
        // The round is also in the same phase as before: either its timer runs, or the Begin
        // button still waits.
        QCOMPARE(w.g().gRoundRunning, running);
        QCOMPARE(w.board().tmrRound.Enabled(), running);
        QCOMPARE(w.board().cmdBeginRound->isVisible(), !running);
        QVERIFY(w.p()->ownRoundUnderWay());
        return;
    }
    CHECK(qz::test::expectSlaveAwaitsTheNewGamesDeal(w.p()));
    // Nothing of the old round goes on: no tick, no end, no turn handed over.
    w.heard.clear();
    const qsizetype soundsAfter = w.sounds().size();
    // Long enough for leftover timers of the old round to show themselves: a tick would be heard,
    // a turn handed over would reach `heard`, and an end could open a window.
    w.pump.runFor(40.0);
    QCOMPARE(w.heard, QStringList{});
    QCOMPARE(w.sounds().size(), soundsAfter);
    QCOMPARE(w.pump.modalsShown().size(), modalsBefore);

    // The master's first round then arrives as in any new game.
    w.receive(QStringLiteral("11") + dealPayload(kDealt));
    // The deal is accepted although the slave had a round of his own a moment ago, so the new game
    // has made him a watcher again.
    for (const auto& [slot, kind] : kDealt)
        QCOMPARE(w.kind(slot), kind);
}

// ---------------------------------------------------------------------------
// The replay, message by message

void Replay::dealSetsNamedSlotsAndCoversTheBoard_data()
{
    addRoles();
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QList<int>>("kinds"); // slot 1 to 25 afterwards; slot 24 held kind 6 before
    // The board as it must look afterwards: empty but for slot 24, which stands at index 23, and
    // then the groups in their order, so a later group wins over an earlier one.
    const auto board = [](const QList<QPair<int, int>>& groups) {
        QList<int> kinds(25, NoTile);
        kinds[23] = 6;
        for (const auto& [slot, kind] : groups)
            kinds[slot - 1] = kind;
        return kinds;
    };
    QList<QPair<int, int>> twenty;
    // Slots 1 to 20 get the kinds 20 down to 1. Slot and kind always differ, so a reader that
    // swaps them would be noticed.
    for (int slot = 1; slot <= 20; ++slot)
        twenty.append({slot, 21 - slot});
    rowForBoth(QStringLiteral("48 characters"), [&](QTestData& row) { row << dealPayload(kDealt) << board(kDealt); });
    // The "04" at the end is half a group, a slot without a kind. It is passed over and slot 4
    // stays empty.
    rowForBoth(QStringLiteral("50 characters"),
               [&](QTestData& row) { row << dealPayload(kDealt) + QStringLiteral("04") << board(kDealt); });
    rowForBoth(QStringLiteral("80 characters"), [&](QTestData& row) { row << dealPayload(twenty) << board(twenty); });
    // Slot 3 first gets kind 5 and then kind 10; the 10 has to stay.
    rowForBoth(QStringLiteral("slot named twice: the later group"), [&](QTestData& row) {
        row << QStringLiteral("03050310") << board({{3, 10}});
    });
}

void Replay::dealSetsNamedSlotsAndCoversTheBoard()
{
    QFETCH(bool, master);
    QFETCH(QString, payload);
    QFETCH(QList<int>, kinds);
    Watcher w(roleOf(master));
    // A tile that no group names keeps its kind, face up as it was left.
    w.g().gPieces(24).Kind = 6;
    // Slot 24 lies open, so the covered picture expected of it below can only come from the deal.
    frmGameBoard::showPicture(w.piece(24), w.board().imlTiles, 6);
    // Beforehand every slot is shown and disabled. Hidden empty slots and enabled tiles afterwards
    // are therefore the work of the deal.
    for (int slot = 1; slot <= 25; ++slot)
        QVERIFY(!w.piece(slot).isHidden() && !w.piece(slot).isEnabled());

    w.receive(QStringLiteral("11") + payload);
    for (int slot = 1; slot <= 25; ++slot) {
        const int expected = kinds[slot - 1];
        QCOMPARE(w.kind(slot), expected);
        if (expected == NoTile) {
            QVERIFY2(w.piece(slot).isHidden(), qPrintable(QString::number(slot)));
        } else {
            QVERIFY2(!w.piece(slot).isHidden(), qPrintable(QString::number(slot)));
            // The tiles are enabled although nobody may click them here. What refuses the click is
            // tested in roundBegunShowsCellsAndRefusesClicks().
            QVERIFY(w.piece(slot).isEnabled());
            QCOMPARE(w.piece(slot).pictureNumber(), kFaceDown);
        }
    }
    QCOMPARE(w.sounds(), QList<int>{});
}

void Replay::playerNameShowsOnTheOpponentsLabel_data()
{
    addRoles();
    QTest::addColumn<QString>("name");
    // The empty name is a complete message, just "12". The last one holds a letter beyond ASCII
    // and an "&", which must arrive in the caption as it was sent.
    for (const QString& name :
         {QStringLiteral("Ann"), QString(), QStringLiteral("Bartholomew"), QStringLiteral("Zoë &Co")})
        rowForBoth(name.isEmpty() ? QStringLiteral("empty") : name, [&](QTestData& row) { row << name; });
}

void Replay::playerNameShowsOnTheOpponentsLabel()
{
    QFETCH(bool, master);
    QFETCH(QString, name);
    Watcher w(roleOf(master));
    platform::Label& ownLabel = master ? *w.board().lblPlayer1 : *w.board().lblPlayer2;
    const QString ownCaption = ownLabel.caption();
    const bool ownAsked = master ? w.g().gNameAsked1 : w.g().gNameAsked2;

    w.receive(QStringLiteral("12") + name);
    QCOMPARE(w.opponentName(), name);
    QCOMPARE(w.opponentNameLabel().caption(), w.opponentPrefix() + name);
    // The name came over the link, so this computer has not asked for it, and the flag has to say
    // so.
    QVERIFY(!w.opponentNameAsked());
    QCOMPARE(ownLabel.caption(), ownCaption);
    QCOMPARE(master ? w.g().gNameAsked1 : w.g().gNameAsked2, ownAsked);
    QCOMPARE(w.sounds(), QList<int>{});
}

void Replay::roundBegunShowsCellsAndRefusesClicks_data()
{
    bothRoles();
}

void Replay::roundBegunShowsCellsAndRefusesClicks()
{
    QFETCH(bool, master);
    Watcher w(roleOf(master));
    w.receive(QStringLiteral("11") + dealPayload(kDealt));
    // Left from this computer's own round.
    w.g().gRoundRunning = true;
    w.cell(3).hide();
    w.cell(12).hide();

    w.receive(QStringLiteral("13"));
    // The flag speaks of this computer's own round only, so the other player's begin clears it.
    QVERIFY(!w.g().gRoundRunning);
    for (int n = 1; n <= 12; ++n)
        QVERIFY(!w.cell(n).isHidden());
    QCOMPARE(w.sounds(), QList<int>{});

    // The watching board takes no picks.
    QVERIFY(w.piece(1).isEnabled());
    w.driver().clickPiece(1);
    w.pump.runFor(1.0);
    QCOMPARE(w.piece(1).pictureNumber(), kFaceDown);
    QCOMPARE(w.g().gPickCount, 0);
    QCOMPARE(w.sounds(), QList<int>{});
    // Nor may the click be passed on to the computer that is playing.
    QVERIFY(w.heard.isEmpty());
}

void Replay::pickShowsFacesThenComparesKinds_data()
{
    addRoles();
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<bool>("blackout");
    QTest::addColumn<bool>("pair");
    // By `kDealt`, slots 1 and 22 both hold kind 3, and 25 and 14 both hold kind 1. For the
    // misses, 1 and 9 hold 3 and 7, and 5 and 12 hold 2 and 10.
    rowForBoth(QStringLiteral("pair"), [](QTestData& row) { row << 1 << 22 << false << true; });
    rowForBoth(QStringLiteral("pair in a Blackout round"), [](QTestData& row) { row << 25 << 14 << true << true; });
    rowForBoth(QStringLiteral("miss"), [](QTestData& row) { row << 1 << 9 << false << false; });
    rowForBoth(QStringLiteral("miss in a Blackout round"), [](QTestData& row) { row << 5 << 12 << true << false; });
    // Slot 14 holds kind 1 and slot 20 kind 11. The kinds are compared, not the likeness, so these
    // two are a miss.
    rowForBoth(QStringLiteral("mirror image against its picture"),
               [](QTestData& row) { row << 14 << 20 << false << false; });
}

void Replay::pickShowsFacesThenComparesKinds()
{
    QFETCH(bool, master);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(bool, blackout);
    QFETCH(bool, pair);
    Watcher w(roleOf(master));
    w.dealAndBegin();
    w.g().gBlackout = blackout;
    // Enabled states are the replay's to leave alone.
    w.piece(second).setEnabled(false);
    const std::int32_t opponentScore = w.opponentScore();
    const std::int16_t pairsLeft = w.g().gPairsLeft;

    // The payload is the slot in two digits and then 1 or 2 for the first or second pick: slot 1
    // as the first gives 14011.
    w.receive(QStringLiteral("14") + twoDigits(first) + u'1');
    QCOMPARE(w.piece(first).pictureNumber(), int{w.kind(first)});
    QCOMPARE(w.g().gFirstPick, first);
    QCOMPARE(w.sounds(), QList<int>{2});

    // The sound for the outcome: 6 for a pair, 3 for a miss.
    const int outcome = pair ? 6 : 3;
    bool checkedDuringPause = false;
    // The faces stay up for 0.15 s, so this looks one millisecond before the end and the test goes
    // on one millisecond after it. It is set up before the post, because the pause runs inside the
    // handler.
    w.pump.after(0.149, [&] {
        checkedDuringPause = true;
        QCOMPARE(w.piece(first).pictureNumber(), int{w.kind(first)});
        QCOMPARE(w.piece(second).pictureNumber(), int{w.kind(second)});
        QVERIFY(!w.piece(first).isHidden() && !w.piece(second).isHidden());
        QCOMPARE(w.sounds(), (QList<int>{2, outcome}));
    });
    w.post(QStringLiteral("14") + twoDigits(second) + u'2');
    w.pump.runFor(0.151);
    QVERIFY(checkedDuringPause);
    // A failed QCOMPARE in the lambda leaves only the lambda, so the test has to stop itself here.
    if (QTest::currentTestFailed())
        return;

    for (int slot : {first, second}) {
        // A pair disappears; a miss stays on the board and is covered again.
        QCOMPARE(w.piece(slot).isHidden(), pair);
        if (!pair)
            QCOMPARE(w.piece(slot).pictureNumber(), kFaceDown);
    }
    QCOMPARE(w.sounds(), (QList<int>{2, outcome}));
    QVERIFY(w.piece(first).isEnabled());
    QVERIFY(!w.piece(second).isEnabled());
    // Both picks remain noted after the comparison, while the count of picks is back at 0 and
    // ready for the next turn.
    QCOMPARE(w.g().gFirstPick, first);
    QCOMPARE(w.g().gSecondPick, second);
    QCOMPARE(w.g().gPickCount, 0);
    // The watcher counts nothing himself, neither pairs nor points. Those figures come from the
    // playing computer in messages of their own, so a pair counted here would be counted twice.
    QCOMPARE(w.g().gPairsLeft, pairsLeft);
    QCOMPARE(w.opponentScore(), opponentScore);
    QCOMPARE(w.g().gBlackout, blackout);
    QVERIFY(w.heard.isEmpty());
}

void Replay::secondPickWithoutFirstPickTurnsBackFaceDown_data()
{
    bothRoles();
}

void Replay::secondPickWithoutFirstPickTurnsBackFaceDown()
{
    QFETCH(bool, master);
    Watcher w(roleOf(master));
    w.dealAndBegin();
    // 0 stands for no pick, as the slots start at 1. This is what a lost first message leaves
    // behind.
    QCOMPARE(w.g().gFirstPick, 0);
    const QStringList others = w.piecesExcept({9});

    bool faceShown = false;
    // The face has to be seen during the pause, because by the end the tile is covered again.
    w.pump.after(0.149, [&] { faceShown = w.piece(9).pictureNumber() == w.kind(9); });
    w.post(QStringLiteral("14092"));
    w.pump.runFor(0.151);
    QVERIFY(faceShown);
    QCOMPARE(w.piece(9).pictureNumber(), kFaceDown);
    QVERIFY(!w.piece(9).isHidden());
    QVERIFY(w.piece(9).isEnabled());
    // Without a first pick there is nothing to match, so the turn sounds like a miss and the tile
    // stays on the board.
    QCOMPARE(w.sounds(), QList<int>{3});
    QCOMPARE(w.g().gFirstPick, 0);
    QCOMPARE(w.piecesExcept({9}), others);
}

void Replay::timeCellSoundsAndHides_data()
{
    addRoles();
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("cell");
    rowForBoth(QStringLiteral("05"), [](QTestData& row) { row << "05" << 5; });
    rowForBoth(QStringLiteral("12"), [](QTestData& row) { row << "12" << 12; });
    // The number may be written with one digit or with any zeros in front; only its value has to
    // lie between 1 and 12.
    rowForBoth(QStringLiteral("one digit"), [](QTestData& row) { row << "1" << 1; });
    rowForBoth(QStringLiteral("leading zeros"), [](QTestData& row) { row << "0000000012" << 12; });
}

void Replay::timeCellSoundsAndHides()
{
    QFETCH(bool, master);
    QFETCH(QString, payload);
    QFETCH(int, cell);
    Watcher w(roleOf(master));
    w.dealAndBegin();
    w.receive(QStringLiteral("15") + payload);
    // Exactly the named cell goes; the other eleven stay.
    for (int n = 1; n <= 12; ++n)
        QCOMPARE(w.cell(n).isHidden(), n == cell);
    QCOMPARE(w.sounds(), QList<int>{7});
}

void Replay::scoreTextChangesTheLabelOnly_data()
{
    bothRoles();
}

void Replay::scoreTextChangesTheLabelOnly()
{
    QFETCH(bool, master);
    Watcher w(roleOf(master));
    const QString ownCaption = w.ownScoreLabel().caption();
    // The text after the 16 goes to the label as it is and is not read as a number.
    w.receive(QStringLiteral("16SCORE ---> -75"));
    QCOMPARE(w.opponentScoreLabel().caption(), QStringLiteral("SCORE ---> -75"));
    // The score itself stays 0 here: it arrives as a number with code 17.
    QCOMPARE(w.opponentScore(), 0);
    QCOMPARE(w.ownScoreLabel().caption(), ownCaption);
}

void Replay::turnStatsSetHitsMissesAndScore_data()
{
    addRoles();
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("hits");
    QTest::addColumn<int>("misses");
    QTest::addColumn<int>("score");
    const auto add = [](const char* name, const char* payload, int hits, int misses, qint32 score) {
        rowForBoth(QString::fromLatin1(name), [&](QTestData& row) { row << payload << hits << misses << score; });
    };
    // The payload is three digits of hits, three of misses, and the rest is the score: 012, 003
    // and 2850.
    add("example", "0120032850", 12, 3, 2850);
    add("minus 75", "000001-75", 0, 1, -75);
    // The smallest and the largest 32-bit number still count, while one more than the largest is
    // refused in illFormedDatagramsFromThePeerAreIgnored().
    add("INT32_MIN", "999999-2147483648", 999, 999, std::numeric_limits<qint32>::min());
    add("INT32_MAX", "0070082147483647", 7, 8, std::numeric_limits<qint32>::max());
    add("leading zeros in the score", "005040000000000300", 5, 40, 300);
    // With the code, the counts, the sign and the last two digits the datagram is 2011 bytes long.
    // The value is still -75, so the length of the digits must not be taken for its size.
    const QString zeros(2000, u'0'); // near the datagram's 2048 bytes
    rowForBoth(QStringLiteral("two thousand leading zeros"), [&](QTestData& row) {
        row << QStringLiteral("000001-") + zeros + QStringLiteral("75") << 0 << 1 << -75;
    });
}

void Replay::turnStatsSetHitsMissesAndScore()
{
    QFETCH(bool, master);
    QFETCH(QString, payload);
    QFETCH(int, hits);
    QFETCH(int, misses);
    QFETCH(int, score);
    Watcher w(roleOf(master));
    const QString labelBefore = w.opponentScoreLabel().caption();
    w.receive(QStringLiteral("17") + payload);
    QCOMPARE(w.opponentHits(), hits);
    QCOMPARE(w.opponentMisses(), misses);
    QCOMPARE(w.opponentScore(), score);
    QCOMPARE(w.ownScore(), 0);
    // The playing computer reports its own player, so the watcher's hits stay at 0, as does his
    // score.
    QCOMPARE(master ? w.g().gHits1 : w.g().gHits2, 0);
    // The label has its own message, code 16, and does not follow the number.
    QCOMPARE(w.opponentScoreLabel().caption(), labelBefore);
}

void Replay::lifeLostAnimatesThenSetsLives_data()
{
    QTest::addColumn<bool>("master");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("lives");
    // The payload is the icon in two digits and the lives that remain. Icons 1 to 6 belong to
    // player 1 and 7 to 12 to player 2, so the master loses the third life of player 2 at icon 9
    // and keeps 2.
    QTest::newRow("092 on the master") << true << "092" << 9 << 2;
    QTest::newRow("070 on the master") << true << "070" << 7 << 0;
    QTest::newRow("032 on the slave") << false << "032" << 3 << 2;
    QTest::newRow("010 on the slave") << false << "010" << 1 << 0;
}

void Replay::lifeLostAnimatesThenSetsLives()
{
    QFETCH(bool, master);
    QFETCH(QString, payload);
    QFETCH(int, image);
    QFETCH(int, lives);
    Watcher w(roleOf(master));
    // One life more than the message leaves, so the change can be seen in each row.
    w.opponentLives() = static_cast<std::int16_t>(lives + 1);
    platform::ImageControl& life = *w.board().imgLives(static_cast<std::size_t>(image));
    QList<int> frames;
    QList<int> livesSeen;
    // Moments at the start, in the middle and on both sides of the end of the animation, which
    // falls between 2.5 and 2.53 s.
    for (double at : {0.1, 1.0, 2.5, 2.53}) {
        w.pump.after(at, [&] {
            frames << life.pictureNumber();
            livesSeen << w.opponentLives();
        });
    }
    w.post(QStringLiteral("18") + payload);
    w.pump.runFor(3.0);
    QCOMPARE(w.sounds(), QList<int>{5});
    QCOMPARE(frames, (QList<int>{9, 15, 18, kLostLife}));
    // The count stays until the animation is through and falls together with the last picture. A
    // test of the lives during the animation therefore still sees the old number.
    QCOMPARE(livesSeen, (QList<int>{lives + 1, lives + 1, lives + 1, lives}));
    QVERIFY(!life.isHidden());
}

void Replay::statusTextChangesTheStatusLineOnly_data()
{
    addRoles();
    QTest::addColumn<QString>("text");
    rowForBoth(QStringLiteral("title"), [](QTestData& row) { row << "Bob--> Round-3 [Floaters]"; });
    rowForBoth(QStringLiteral("empty"), [](QTestData& row) { row << ""; });
}

void Replay::statusTextChangesTheStatusLineOnly()
{
    QFETCH(bool, master);
    QFETCH(QString, text);
    Watcher w(roleOf(master));
    // This text belongs to the computer's own game. It has to be there afterwards, although the
    // line on the screen now shows the other player's.
    w.g().gStatusText = QStringLiteral("Ann--> Round-1 ");
    w.receive(QStringLiteral("19") + text);
    QCOMPARE(w.board().lblButtonBar->caption(), text);
    QCOMPARE(w.g().gStatusText, QStringLiteral("Ann--> Round-1 "));
}

void Replay::roundNumberSetsTheOpponentsRound_data()
{
    addRoles();
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("round");
    rowForBoth(QStringLiteral("02"), [](QTestData& row) { row << "02" << 2; });
    rowForBoth(QStringLiteral("100"), [](QTestData& row) { row << "100" << 100; });
    // The largest number the 16-bit field can hold; 32768 is refused.
    rowForBoth(QStringLiteral("32767"), [](QTestData& row) { row << "32767" << 32767; });
    rowForBoth(QStringLiteral("leading zeros"), [](QTestData& row) { row << "0000005" << 5; });
    // The number of digits is no limit either: 2000 zeros and a 7 are round 7.
    rowForBoth(QStringLiteral("two thousand leading zeros"),
               [](QTestData& row) { row << QString(2000, u'0') + QStringLiteral("7") << 7; });
}

void Replay::roundNumberSetsTheOpponentsRound()
{
    QFETCH(bool, master);
    QFETCH(QString, payload);
    QFETCH(int, round);
    Watcher w(roleOf(master));
    w.receive(QStringLiteral("20") + payload);
    QCOMPARE(int{w.opponentRound()}, round);
    // This computer's own round is still the first.
    QCOMPARE(int{master ? w.g().gRound1 : w.g().gRound2}, 1);
}

void Replay::gameOverGivesThisPlayerHisTable_data()
{
    bothRoles();
}

void Replay::gameOverGivesThisPlayerHisTable()
{
    QFETCH(bool, master);
    Watcher w(roleOf(master));
    // Both players are out: the other computer's player lost the last life.
    (master ? w.g().gName1 : w.g().gName2) = master ? QStringLiteral("Ann") : QStringLiteral("Bob");
    w.ownScore() = 1200;
    // With no lives on either side the whole game is over, not just the other player's part of it.
    w.ownLives() = 0;
    w.opponentLives() = 0;
    w.g().gCurrentPlayer = static_cast<std::int16_t>(w.opponentNumber());
    // The player enters his score; what arrived meanwhile waits for the table to close.
    QString statusWhileOpen;
    int waitingWhileOpen = 0;
    // Registered before the messages are sent, as the table opens while the 22 is being handled.
    // It also looks at the board behind the window, where nothing may have moved on.
    w.pump.expectModal(QStringLiteral("frmHighScores"), [&](QWidget& window) {
        statusWhileOpen = w.board().lblButtonBar->caption();
        waitingWhileOpen = w.udp().pendingDeliveries();
        auto& scores = static_cast<frmHighScores&>(window);
        // The score is entered first and then confirmed. The OK closes the table, and only then
        // does the handler of the 22 go on.
        QTest::mouseClick(scores.btnNewScore, Qt::LeftButton);
        QTest::mouseClick(scores.btnOK, Qt::LeftButton);
    });

    w.post(QStringLiteral("22"));
    w.post(QStringLiteral("19Later"));
    w.handle();
    // The "19Later" was already sent but is held back, since the handler of the 22 has not
    // returned.
    QCOMPARE(waitingWhileOpen, 1);
    QVERIFY(statusWhileOpen != QStringLiteral("Later"));
    QCOMPARE(w.board().lblButtonBar->caption(), QStringLiteral("Later"));
    QCOMPARE(int{w.g().gCurrentPlayer}, w.ownNumber());
    QCOMPARE(w.pump.modalsShown().count(QStringLiteral("frmHighScores")), 1);
    // A line of the table holds the date, a comma, the score, a semicolon and the name. Finding
    // this part in the file shows that the score was saved under this player's name.
    QVERIFY(qz::test::readFile(w.p().iniPath()).contains(master ? ",1200;Ann" : ",1200;Bob"));
    QVERIFY(w.g().gGameOver);
    QVERIFY(!w.board().lblStatistics->isHidden());
    // This computer tells the other side that the game is over as well, so the player there gets
    // his table too.
    QVERIFY(w.heard.contains(QStringLiteral("22")));
    // Only the master starts the next linked game.
    QCOMPARE(w.board().imgButtonBar(2)->isEnabled(), master);
}

void Replay::gameOverOnAGameAlreadyOverOnlySetsThePlayer_data()
{
    bothRoles();
}

void Replay::gameOverOnAGameAlreadyOverOnlySetsThePlayer()
{
    QFETCH(bool, master);
    Watcher w(roleOf(master));
    w.g().gGameOver = true;
    w.g().gCurrentPlayer = static_cast<std::int16_t>(w.opponentNumber());
    // The expected state is made by hand: the snapshot is taken once with each player, and then
    // the first one is put back. So exactly one value may differ after the message.
    const QStringList before = w.describe();
    w.g().gCurrentPlayer = static_cast<std::int16_t>(w.ownNumber());
    const QStringList expected = w.describe();
    w.g().gCurrentPlayer = static_cast<std::int16_t>(w.opponentNumber());
    // Shows that the snapshot contains the current player; otherwise the comparison below would
    // prove nothing.
    QVERIFY(before != expected);

    w.receive(QStringLiteral("22"));
    QCOMPARE(w.describe(), expected);
}

void Replay::floaterMoveCarriesTheTile_data()
{
    addRoles();
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // Slot 9 holds a tile and slot 4 is not in the deal, so it is empty and hidden.
    rowForBoth(QStringLiteral("to an empty slot"), [](QTestData& row) { row << 9 << 4; });
    // Here the old and the new slot are one. The tile has to remain, so clearing the old slot must
    // not come after filling the new one.
    rowForBoth(QStringLiteral("to the same slot"), [](QTestData& row) { row << 9 << 9; });
}

void Replay::floaterMoveCarriesTheTile()
{
    QFETCH(bool, master);
    QFETCH(int, from);
    QFETCH(int, to);
    Watcher w(roleOf(master));
    w.dealAndBegin();
    // Noted beforehand, because the move itself empties the slot it is read from.
    const std::int16_t moving = w.kind(from);
    const bool fromEnabled = w.piece(from).isEnabled();
    const bool toEnabled = w.piece(to).isEnabled();
    const QStringList others = w.piecesExcept({from, to});

    w.receive(QStringLiteral("26") + twoDigits(from) + twoDigits(to));
    if (from != to) {
        QVERIFY(w.piece(from).isHidden());
        QCOMPARE(w.kind(from), NoTile);
        // The enabled flag stays with its slot and does not travel with the tile; the same holds
        // for the slot it arrives at.
        QCOMPARE(w.piece(from).isEnabled(), fromEnabled);
    }
    QCOMPARE(w.kind(to), moving);
    // The tile arrives covered, so the watcher does not see which one is moving.
    QCOMPARE(w.piece(to).pictureNumber(), kFaceDown);
    QVERIFY(!w.piece(to).isHidden());
    QCOMPARE(w.piece(to).isEnabled(), toEnabled);
    QCOMPARE(w.sounds(), QList<int>{});
    QCOMPARE(w.piecesExcept({from, to}), others);
}

void Replay::extraLifeShowsTheIconAtOnce_data()
{
    QTest::addColumn<bool>("master");
    QTest::addColumn<int>("lives");
    QTest::addColumn<int>("image");
    // The icon follows from the number of lives: the fourth life of player 2 is 6 + 4 = 10, and
    // the fifth of player 1 is simply 5.
    QTest::newRow("4 on the master") << true << 4 << 10;
    QTest::newRow("6 on the master") << true << 6 << 12;
    QTest::newRow("5 on the slave") << false << 5 << 5;
    // A life below the first three can come back as well; its icon is already on the board and
    // only changes its picture.
    QTest::newRow("2 on the slave") << false << 2 << 2;
}

void Replay::extraLifeShowsTheIconAtOnce()
{
    QFETCH(bool, master);
    QFETCH(int, lives);
    QFETCH(int, image);
    Watcher w(roleOf(master));
    w.opponentLives() = static_cast<std::int16_t>(lives - 1);
    platform::ImageControl& life = *w.board().imgLives(static_cast<std::size_t>(image));
    // The icon starts out as a lost one, so the life icon seen later must have been set by the
    // message.
    frmGameBoard::showPicture(life, w.board().imlButtonBar, kLostLife);
    // Icons past the third are hidden at first, so for these rows the message has to show the icon
    // as well.
    if (lives > 3)
        QVERIFY(life.isHidden());

    w.receive(QStringLiteral("27") + QString::number(lives));
    QCOMPARE(int{w.opponentLives()}, lives);
    QCOMPARE(life.pictureNumber(), kLifeIcon);
    QVERIFY(!life.isHidden());
    QCOMPARE(w.sounds(), QList<int>{19});
    // The count of extra lives is kept by the playing computer; here only the number of lives
    // changes.
    QCOMPARE(w.opponentExtraLives(), std::int16_t{0});
    QVERIFY(!w.board().tmrRevive.Enabled());
    // With the revive timer off nothing follows later either: after three seconds the icon is the
    // same.
    w.pump.runFor(3.0);
    QCOMPARE(life.pictureNumber(), kLifeIcon);
}

// ---------------------------------------------------------------------------
// One datagram at a time, and what stops a replay

void Replay::laterDatagramsWaitForThePickPause_data()
{
    bothRoles();
}

void Replay::laterDatagramsWaitForThePickPause()
{
    QFETCH(bool, master);
    Watcher w(roleOf(master));
    w.dealAndBegin();
    // A first pick has no pause, so it is fully handled here, and the three messages posted next
    // meet a board that waits for the second.
    w.receive(QStringLiteral("14011"));
    w.post(QStringLiteral("14222"));
    w.post(QStringLiteral("1505"));
    w.post(QStringLiteral("19Next"));

    bool checked = false;
    // A moment inside the 0.15 s pause. The pair is still to be seen and neither of the later
    // messages has done anything.
    w.pump.after(0.1, [&] {
        checked = true;
        QVERIFY(!w.piece(1).isHidden() && !w.piece(22).isHidden());
        QVERIFY(!w.cell(5).isHidden());
        QVERIFY(w.board().lblButtonBar->caption() != QStringLiteral("Next"));
        // The second pick itself no longer counts, as its handler is running. The time cell and
        // the status text are the two that wait.
        QCOMPARE(w.udp().pendingDeliveries(), 2);
    });
    w.pump.runFor(0.2);
    // Shows that the check was really run; a lambda that was never called would otherwise go
    // unnoticed.
    QVERIFY(checked);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(w.piece(1).isHidden() && w.piece(22).isHidden());
    QVERIFY(w.cell(5).isHidden());
    QCOMPARE(w.board().lblButtonBar->caption(), QStringLiteral("Next"));
    // The sounds are in the order of the messages: the first pick, the pair, and then the time
    // cell.
    QCOMPARE(w.sounds(), (QList<int>{2, 6, 7}));
}

void Replay::laterDatagramsWaitForTheLifeLostAnimationWhileTimersTick_data()
{
    bothRoles();
}

void Replay::laterDatagramsWaitForTheLifeLostAnimationWhileTimersTick()
{
    QFETCH(bool, master);
    Watcher w(roleOf(master));
    w.dealAndBegin();
    // An unread chat line: its button blinks every half second.
    w.receive(QStringLiteral("10hi"));
    // The icon is the third one of the opponent: 9 for player 2 on the master, 3 for player 1 on
    // the slave. Both messages leave 2 lives.
    w.post(QStringLiteral("18") + (master ? QStringLiteral("092") : QStringLiteral("032")));
    w.post(QStringLiteral("1505"));
    w.post(QStringLiteral("19Next"));

    QStringList blink;
    QList<int> livesSeen;
    QList<bool> cellShown;
    // The first two moments lie half a second apart, so the button must have changed once between
    // them. The third lies just before the animation ends at about 2.5 s.
    for (double at : {0.75, 1.25, 2.4}) {
        w.pump.after(at, [&] {
            blink << w.board().cmdReadMessage->text();
            livesSeen << w.opponentLives();
            cellShown << !w.cell(5).isHidden();
            QVERIFY(w.board().lblButtonBar->caption() != QStringLiteral("Next"));
        });
    }
    w.pump.runFor(3.0);
    QCOMPARE(blink.size(), 3);
    // The different texts show that timers go on during the animation. Only the datagrams are held
    // back.
    QVERIFY(blink[0] != blink[1]);
    QCOMPARE(livesSeen, (QList<int>{3, 3, 3}));
    QCOMPARE(cellShown, (QList<bool>{true, true, true}));
    QCOMPARE(int{w.opponentLives()}, 2);
    QVERIFY(w.cell(5).isHidden());
    QCOMPARE(w.board().lblButtonBar->caption(), QStringLiteral("Next"));
    QCOMPARE(w.sounds(), (QList<int>{12, 5, 7}));
}

void Replay::dropDuringTheLifeLostAnimationLeavesTheLives()
{
    Watcher w(Role::Master);
    w.dealAndBegin();
    // The slave no longer answers the connection test: the third try gives up 18 s on.
    w.pump.expectModal(QStringLiteral("frmDeadPlayer"), [](QWidget& window) {
        QTest::mouseClick(static_cast<frmDeadPlayer&>(window).cmdDrop, Qt::LeftButton);
    });
    // The click starts the count of 18 s, and no answer is ever sent because the peer only
    // listens.
    QTest::mouseClick(w.board().cmdTestConnection, Qt::LeftButton);
    w.pump.runFor(17.0);
    QVERIFY(w.udp().Active());
    // Sent at 17 s, so the animation would last until about 19.5 s and the drop at 18 s falls into
    // the middle of it.
    w.post(QStringLiteral("18092"));
    w.post(QStringLiteral("19Late"));
    w.pump.runFor(4.0);

    QCOMPARE(w.pump.modalsShown().count(QStringLiteral("frmDeadPlayer")), 1);
    QVERIFY(!w.udp().Active());
    QCOMPARE(w.g().gGameType, GameTypeLocal);
    // The drop has set the lives of the lost player to 0. The animation ends after that and must
    // not write the 2 from its message over it.
    QCOMPARE(w.g().gLives2, std::int16_t{0});
    // The datagram that was still waiting belongs to the ended link and is no longer handled.
    QVERIFY(w.board().lblButtonBar->caption() != QStringLiteral("Late"));
}

void Replay::dropDuringThePickPauseLeavesTheNewBoard()
{
    Watcher w(Role::Master);
    w.dealAndBegin();
    w.receive(QStringLiteral("14011"));
    w.pump.expectModal(QStringLiteral("frmDeadPlayer"), [](QWidget& window) {
        QTest::mouseClick(static_cast<frmDeadPlayer&>(window).cmdDrop, Qt::LeftButton);
    });
    QTest::mouseClick(w.board().cmdTestConnection, Qt::LeftButton);
    // The second pick follows at 17.95 s and its pause ends at 18.10 s, so the drop at 18 s falls
    // between the two.
    w.pump.runFor(17.95);
    w.post(QStringLiteral("14222"));
    w.pump.runFor(1.0);

    // The drop dealt this player's own next round; the pair's pause ended on that board.
    QVERIFY(!w.udp().Active());
    QCOMPARE(w.pump.modalsShown().count(QStringLiteral("frmDeadPlayer")), 1);
    QVERIFY(w.p()->ownRoundUnderWay());
    // The interrupted pair was in slots 1 and 22. Had the end of the pause still removed it, two
    // tiles would be missing from the new round.
    for (int slot = 1; slot <= 25; ++slot) {
        QVERIFY2(!w.piece(slot).isHidden(), qPrintable(QString::number(slot)));
        QCOMPARE(w.piece(slot).pictureNumber(), kFaceDown);
    }
}

void Replay::closeDuringAReplayPauseEndsEverything_data()
{
    addRoles();
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("closeAt");
    // The close comes at 0.1 s, before the pause ends at 0.15 s.
    rowForBoth(QStringLiteral("pick pause"), [](QTestData& row) { row << "14222" << 0.1; });
    // "LL" stands for the icon, which depends on the role and is filled in by the test. At 1.0 s
    // the animation is still running.
    rowForBoth(QStringLiteral("life-lost animation"), [](QTestData& row) { row << "18LL2" << 1.0; });
}

void Replay::closeDuringAReplayPauseEndsEverything()
{
    QFETCH(bool, master);
    QFETCH(QString, message);
    QFETCH(double, closeAt);
    Watcher w(roleOf(master));
    const bool lifeLost = message.startsWith(QStringLiteral("18"));
    message.replace(QStringLiteral("LL"), master ? QStringLiteral("09") : QStringLiteral("03"));
    w.dealAndBegin();
    // Needed for the pair, and sent in the other rows as well, which is why sound 2 comes first in
    // both lists.
    w.receive(QStringLiteral("14011"));
    w.post(message);
    w.post(QStringLiteral("19Late"));
    // The close comes from a timer, so it strikes while the handler of the message is still
    // waiting in its pause.
    w.pump.after(closeAt, [&] { w.board().close(); });
    w.pump.runFor(3.0);

    QCOMPARE(w.p().endCount, 1);
    QVERIFY(!w.udp().Active());
    // The other side gets one quit and nothing else.
    QCOMPARE(w.heard, QStringList{"25"});
    if (lifeLost) {
        // The handler stops where it was interrupted, so the life is not taken off any more.
        QCOMPARE(int{w.opponentLives()}, 3);
        QCOMPARE(w.sounds(), (QList<int>{2, 5}));
    } else {
        // Likewise the pair is neither removed nor covered: both tiles lie open as at the moment
        // of the close.
        QVERIFY(!w.piece(1).isHidden() && !w.piece(22).isHidden());
        QCOMPARE(w.piece(22).pictureNumber(), int{w.kind(22)});
        QCOMPARE(w.sounds(), (QList<int>{2, 6}));
    }
    QVERIFY(w.board().lblButtonBar->caption() != QStringLiteral("Late"));

    // Nothing reaches the ended program.
    const QStringList after = w.describe();
    w.receive(QStringLiteral("19After"));
    w.receive(QStringLiteral("1505"));
    w.pump.runFor(1.0);
    QCOMPARE(w.describe(), after);
}

void Replay::closeInTheGameOverTableEndsEverything_data()
{
    bothRoles();
}

void Replay::closeInTheGameOverTableEndsEverything()
{
    QFETCH(bool, master);
    Watcher w(roleOf(master));
    w.ownScore() = 1200;
    w.ownLives() = 0;
    w.opponentLives() = 0;
    // The table is open inside the handler of the 22 when the board is closed, so two calls have
    // to be left in turn.
    w.pump.expectModal(QStringLiteral("frmHighScores"), [&](QWidget&) { w.board().close(); });
    w.post(QStringLiteral("22"));
    w.post(QStringLiteral("19Late"));
    w.pump.runFor(1.0);

    QCOMPARE(w.p().endCount, 1);
    QVERIFY(!w.udp().Active());
    QCOMPARE(w.heard, QStringList{"25"});
    // Everything the handler would do after the table is left out: the game is not marked as over,
    // and the statistics stay hidden.
    QVERIFY(!w.g().gGameOver);
    QVERIFY(w.board().lblStatistics->isHidden());
    QVERIFY(w.board().lblButtonBar->caption() != QStringLiteral("Late"));
}

void Replay::stormOfMessagesKeepsTheBoardWhole_data()
{
    bothRoles();
}

// Replay messages in any order, well-formed or not, as a network that loses,
// repeats and reorders them could bring.
void Replay::stormOfMessagesKeepsTheBoardWhole()
{
    QFETCH(bool, master);
    Watcher w(roleOf(master));
    const qsizetype modalsBefore = w.pump.modalsShown().size();
    // Fixed seeds make every run the same, so a failure can be repeated; each role gets its own
    // sequence.
    QRandomGenerator random(master ? 1234u : 4321u);
    // bounded() leaves out its upper end, so the 1 is added to make `high` possible.
    const auto number = [&](int low, int high) { return static_cast<int>(random.bounded(low, high + 1)); };
    // Any printable ASCII characters, used for names and texts and for the malformed datagrams
    // further down.
    const auto any = [&](int width) {
        QString text;
        for (int i = 0; i < width; ++i)
            text += QChar(static_cast<char16_t>(number(0x20, 0x7E)));
        return text;
    };
    for (int n = 0; n < 3000; ++n) {
        QString text;
        switch (number(0, 11)) {
        case 0: {
            QList<QPair<int, int>> groups;
            // From no group at all up to 20. A slot may come up more than once, which the deal has
            // to bear.
            for (int k = number(0, 20); k > 0; --k)
                groups.append({number(1, 25), number(1, 20)});
            text = QStringLiteral("11") + dealPayload(groups);
            break;
        }
        case 1: text = QStringLiteral("12") + any(number(0, 12)); break;
        case 2: text = QStringLiteral("13"); break;
        case 3: text = QStringLiteral("14") + twoDigits(number(1, 25)) + QString::number(number(1, 2)); break;
        case 4: text = QStringLiteral("15") + twoDigits(number(1, 12)); break;
        case 5: text = QStringLiteral("16") + any(number(0, 20)); break;
        case 6:
            // The six digits are hits and misses together, padded so that the score starts at the
            // right place. The score may be any 32-bit number, also a negative one.
            text = QStringLiteral("17") + QString::number(number(0, 999999)).rightJustified(6, u'0')
                   + QString::number(static_cast<qint32>(random.generate()));
            break;
        // The icon may be one of either player, not only of the opponent, and the lives run from 0
        // to 5, the range this code allows.
        case 7: text = QStringLiteral("18") + twoDigits(number(1, 12)) + QString::number(number(0, 5)); break;
        case 8: text = QStringLiteral("19") + any(number(0, 30)); break;
        case 9: text = QStringLiteral("20") + QString::number(number(1, 32767)); break;
        case 10: text = QStringLiteral("26") + twoDigits(number(1, 25)) + twoDigits(number(1, 25)); break;
        default: text = QStringLiteral("27") + QString::number(number(2, 6)); break;
        }
        // About every tenth message is replaced by random text, so ill-formed ones fall between
        // the good ones.
        if (number(0, 9) == 0)
            text = any(number(0, 8));
        w.post(text);
        // Time passes only after about every fourth message, and for no more than a second. So
        // several pile up, and many arrive in the middle of a pause or an animation.
        if (number(0, 3) == 0)
            w.pump.runFor(number(0, 100) / 100.0);
    }
    w.pump.runFor(10.0);
    // No datagram may be left stuck behind a handler that never returned.
    QCOMPARE(w.udp().pendingDeliveries(), 0);
    // Watching is silent: none of these messages calls for an answer or opens a window.
    QVERIFY(w.heard.isEmpty());
    QCOMPARE(w.pump.modalsShown().size(), modalsBefore);
    // Code 18 can set 0 to 5 lives and code 27 2 to 6, so whatever came last, the number lies
    // between 0 and 6.
    QVERIFY(w.opponentLives() >= 0 && w.opponentLives() <= 6);

    // The receiver is still in order: the next deal and status line come through.
    w.receive(QStringLiteral("11") + dealPayload(kDealt));
    w.receive(QStringLiteral("19End"));
    // The named slots have to come out right whatever the storm left on the board, as the deal
    // sets their kind and covers them again.
    for (const auto& [slot, kind] : kDealt) {
        QCOMPARE(int{w.kind(slot)}, kind);
        QCOMPARE(w.piece(slot).pictureNumber(), kFaceDown);
    }
    QCOMPARE(w.board().lblButtonBar->caption(), QStringLiteral("End"));
    QCOMPARE(w.p().endCount, 0);
}

QTEST_MAIN(Replay)
#include "tst_replay.moc"
