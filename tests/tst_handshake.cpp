// The hello on the virtual clock: the waiting blink, the master's resends and
// time-out, the link-up on both sides, the version check and the next linked
// game that the master starts.
#include "link/LinkControls.h"
#include "records/SoundEffects.h"
#include "platform/MemoryNetwork.h"
#include "support/Checks.h"
#include "support/GameDriver.h"
#include "support/LinkDriver.h"
#include "support/ScriptedPeer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using namespace qz;
using platform::Datagram;
using platform::MemoryNetwork;
using platform::VirtualEventPump;
using qz::test::answerSetup;
using qz::test::GameDriver;
using qz::test::LinkedPair;
using qz::test::SetupAnswer;
using qz::test::TestProgram;

namespace {

// Both messages are six characters: 231 opens a hello and 232 a reply, and the last three digits
// carry the sender's version. So 231101 is a hello from version 101, and 231107 in a later test is
// one from version 107.
const QString kHello = QStringLiteral("231101");
const QString kReply = QStringLiteral("232101");
const QString kWaitingSlave = QStringLiteral("Waiting For Master Player To Connect");
const QString kWaitingMaster = QStringLiteral("Waiting For Slave Player");
const QString kConnectedToMaster = QStringLiteral("You Are Connected To The Master Player");
const QString kConnectedToSlave = QStringLiteral("You Are Connected To The Slave Player");
const QString kTimedOut = QStringLiteral("Connection Timed Out, Remote Not Ready");
const QString kVersionsTitle = QStringLiteral("DIFFERENT GAME VERSIONS!");
// Virtual time is exact; this only absorbs the rounding of seconds to microseconds.
constexpr double kSlack = 1e-3;

// Player1 is the master's version and Player2 the slave's, whichever side shows the box. The
// result is compared with the box character by character, so wording, spelling and the \r\n breaks
// must stay exactly as the program writes them.
QString versionsText(int player1, int player2)
{
    return QStringLiteral("You and your opponent are using different\r\n"
                          "versions of this game which are incompatable.\r\n"
                          "Player1 is using version %1\r\n"
                          "Player2 is using version %2\r\n"
                          "The game must be shut down, sorry.")
        .arg(player1)
        .arg(player2);
}

// One started program on an in-memory network.
struct Fixture {
    // The callback hands the network to the program's services before start() runs, so the program
    // finds its ports on this in-memory network from the beginning.
    Fixture()
    {
        p = std::make_unique<TestProgram>(pump, QString(), [this](Services& s) { s.network = &network; });
        (*p)->start();
    }
    GameState& g() { return p->g(); }
    frmGameBoard& board() { return p->board(); }
    platform::UdpPort& udp() { return (*p)->link().udpConnect; }
    GameDriver driver() { return GameDriver(pump, *p); }

    // The order of these three members matters: they are destroyed from the last to the first, so
    // the program goes before the network it holds a port on and the pump it runs on.
    VirtualEventPump pump;
    MemoryNetwork network;
    std::unique_ptr<TestProgram> p;
};

// A scripted other computer: a raw port that notes what reaches it and when,
// and may answer.
struct Peer {
    struct Heard {
        double at;
        QString text;
    };

    // Binds the port at once and keeps it for the peer's lifetime. The receiver holds this
    // object's address and a reference to the pump, so a Peer must stay where it was built and
    // must not outlive the pump.
    Peer(VirtualEventPump& pump, MemoryNetwork& network, quint16 port) : endpoint(network.bind(port))
    {
        endpoint->setReceiver([this, &pump](Datagram d) {
            const QString text = QString::fromLatin1(d.bytes);
            // Noted before answering, so a datagram stands in the list ahead of anything that its
            // answer brings back.
            heard.push_back({pump.nowSeconds(), text});
            if (answer)
                answer(text, d.sourcePort);
        });
    }
    void sendTo(quint16 port, const QString& text) { endpoint->send(text.toLatin1(), MemoryNetwork::kAddress, port); }
    QStringList texts() const
    {
        QStringList all;
        for (const Heard& h : heard)
            all << h.text;
        return all;
    }
    // When `text` was heard, in seconds after `since`; what came before is left out.
    std::vector<double> timesOf(const QString& text, double since) const
    {
        // Times come back relative to `since`, so a test can write its expected offsets as plain
        // numbers. The slack keeps a datagram that was heard at the very start from being dropped
        // by rounding.
        std::vector<double> times;
        for (const Heard& h : heard)
            if (h.text == text && h.at >= since - kSlack)
                times.push_back(h.at - since);
        return times;
    }

    std::unique_ptr<platform::DatagramEndpoint> endpoint;
    std::vector<Heard> heard;
    std::function<void(const QString& text, quint16 fromPort)> answer;
};

// Every datagram that crosses a network, with when it was sent.
struct Traffic {
    struct Sent {
        double at;
        quint16 from;
        quint16 to;
        QString text;
    };
    std::vector<Sent> sent;

    // Unlike the peer's version, this one filters nothing by time: a datagram sent before `since`
    // comes back as a negative number and would make a comparison fail.
    std::vector<double> timesOf(quint16 from, const QString& text, double since) const
    {
        std::vector<double> times;
        for (const Sent& s : sent)
            if (s.from == from && s.text == text)
                times.push_back(s.at - since);
        return times;
    }
    // Matches by prefix, so a two-digit code such as 29 or 11 counts messages whatever follows it,
    // while a full text such as the reply counts that message.
    int countFrom(quint16 from, const QString& prefix) const
    {
        return static_cast<int>(std::count_if(sent.begin(), sent.end(), [&](const Sent& s) {
            return s.from == from && s.text.startsWith(prefix);
        }));
    }
};

// Notes the traffic of `network`; `route` decides what arrives (all of it by default).
void watch(VirtualEventPump& pump, MemoryNetwork& network, Traffic& traffic, MemoryNetwork::Route route = {})
{
    // The route keeps references to the pump and the traffic, so both must live as long as the
    // network can still carry datagrams. The inner route is copied and may be empty.
    network.setRoute([&pump, &traffic, route](const Datagram& d, quint16 to, const MemoryNetwork::Carry& carry) {
        // Noted before the inner route decides, so the list tells what was sent and not what
        // arrived: a lost datagram is counted, one that is delivered three times counts once, and
        // a delayed one keeps its sending time.
        traffic.sent.push_back({pump.nowSeconds(), d.sourcePort, to, QString::fromLatin1(d.bytes)});
        if (route)
            route(d, to, carry);
        else
            carry(d, to);
    });
}

// Compares two lists of offsets one by one within the slack. The Qt macros return from this helper
// alone, so a failure here does not by itself leave the test that called it; the tests call it
// through CHECK.
void expectTimes(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // Sizes come first, so the loop below cannot read past the end of the shorter list.
    QCOMPARE(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (std::abs(actual[i] - expected[i]) > kSlack)
            QFAIL(qPrintable(QStringLiteral("time %1 is %2, expected %3").arg(i).arg(actual[i]).arg(expected[i])));
}

void expectNear(double actual, double expected)
{
    if (std::abs(actual - expected) > kSlack)
        QFAIL(qPrintable(QStringLiteral("at %1 s, expected %2 s").arg(actual).arg(expected)));
}

// Runs `look` `offset` seconds from now, inside whatever wait runs by then.
void lookAt(VirtualEventPump& pump, double offset, std::function<void()> look)
{
    // A failing QVERIFY inside `look` leaves only that callback. Tests that check values this way
    // ask QTest::currentTestFailed() afterwards or go on to their own checks.
    pump.after(offset, std::move(look));
}

// Answers the next name window with `name` and notes when it opened.
void answerNameNoting(VirtualEventPump& pump, const QString& name, double& openedAt)
{
    // Must be called before the step that opens the window. `openedAt` is written through a
    // reference when the window opens, so the variable has to live until then; callers start it at
    // -1 to tell "not opened yet" from a real time.
    pump.expectModal(QStringLiteral("frmNameEntry"), [&pump, name, &openedAt](QWidget& window) {
        openedAt = pump.nowSeconds();
        auto* box = window.findChild<QLineEdit*>();
        // Selecting everything first makes the typed name replace whatever the box already holds.
        box->selectAll();
        QTest::keyClicks(box, name);
        QTest::mouseClick(window.findChild<QPushButton*>(), Qt::LeftButton);
    });
}

// Moves the pointer onto button `index` of the button bar, from off the bar,
// so that the move registers wherever an earlier test left the pointer.
void pointAt(frmGameBoard& board, std::size_t index)
{
    QTest::mouseMove(board.lblButtonBar);
    QTest::mouseMove(board.imgButtonBar(index));
}

// Counts over the whole life of the program, so a test with an earlier game must take the count
// beforehand and compare the difference.
int played(const TestProgram& p, int id)
{
    return static_cast<int>(std::count(p.sound.played.begin(), p.sound.played.end(), id));
}

// Sets up `p` as a master on port 1 aimed at port 2 and starts its wait; returns when the wait began.
double startMaster(VirtualEventPump& pump, TestProgram& p, int ownPort = 1, int otherPort = 2)
{
    // The answer is queued before the click, because the click opens the modal setup window and
    // there is no later point at which to fill it in.
    answerSetup(pump, SetupAnswer::master(ownPort, otherPort, QStringLiteral("127.0.0.1")));
    // Read before the click, so that the first hello, which leaves during the click, lies at
    // offset 0.0.
    const double began = pump.nowSeconds();
    GameDriver(pump, p).clickButtonBar(2);
    return began;
}

void startSlave(VirtualEventPump& pump, TestProgram& p, int ownPort = 2)
{
    answerSetup(pump, SetupAnswer::slave(ownPort));
    GameDriver(pump, p).clickButtonBar(2);
}

// A finished game as its end leaves the master: the flag up, buttons 1 and 2 free.
void finishGameOnMaster(TestProgram& m)
{
    m.g().gGameOver = true;
    m.board().imgButtonBar(1)->setEnabled(true);
    m.board().imgButtonBar(2)->setEnabled(true);
}

// Notes what the status line read as each sound began: what a player hears and sees together.
class SoundsWithStatus final : public platform::SoundOutput {
public:
    // The status line is read at the moment the sound is asked for. Reading it after the run would
    // miss a text that is replaced or emptied right after the sound starts.
    void play(int id, const QByteArray&) override { heard.emplace_back(id, status ? status() : QString()); }
    void stop() override {}

    // Empty at first, because the sound output must exist before the program whose board it reads;
    // until it is set, sounds are noted with an empty status.
    std::function<QString()> status;
    std::vector<std::pair<int, QString>> heard;
};

// What the network does to the hello exchange.
enum class Trouble { HelloTwice, ReplyThrice, FirstHelloLate, FirstReplyLost };
// What the player does with button 2 after a time-out.
enum class Again { Cancel, UnansweredMaster, AnsweredMaster, Slave };
// How the master comes to start a linked game.
enum class Start { FirstLink, LinkAfterFinishedGame, NextGameByButton2 };

} // namespace

// The data tables keep their values in QVariant, which needs these enums registered as metatypes.
// The macro has to stand outside any namespace, hence its place after the closing brace.
Q_DECLARE_METATYPE(Trouble)
Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Again)

class Handshake : public QObject {
    Q_OBJECT
private slots:
    // Qt Test takes each private slot as a test, except those ending in _data, which it calls
    // first to fill the rows for the test of the same name. A renamed test must take its _data
    // slot along.
    void waitBlinksEveryHalfSecond_data();
    void waitBlinksEveryHalfSecond();
    void masterResendsSevenTimesThenGivesUp();
    void afterTheTimeOutButton2StartsOver_data();
    void afterTheTimeOutButton2StartsOver();
    void malformedHelloChangesNothing_data();
    void malformedHelloChangesNothing();
    void timeOutSetsGameDefaultsAgainButNotTheBoard_data();
    void timeOutSetsGameDefaultsAgainButNotTheBoard();
    void hoverHintsCountTowardsTheTimeOut_data();
    void hoverHintsCountTowardsTheTimeOut();
    void slaveNeverCountsResendsOrTimesOut();
    void bothSidesReadyLinkUpSecondBySecond();
    void lateSlaveAnswersTheNextResend_data();
    void lateSlaveAnswersTheNextResend();
    void masterStartsOneGameOnly_data();
    void masterStartsOneGameOnly();
    void helloReachingAMasterIsAnsweredAsOnASlave_data();
    void helloReachingAMasterIsAnsweredAsOnASlave();
    void masterStopsAtADifferentVersion_data();
    void masterStopsAtADifferentVersion();
    void slaveShowsItsOwnNumbersAndEnds_data();
    void slaveShowsItsOwnNumbersAndEnds();
    void bothProgramsEndEachAfterItsOwnBox();
    void masterStartsTheLinkedGame_data();
    void masterStartsTheLinkedGame();
    void slaveStartsItsNextGameOnNewGame();
    void newGameEndsTheOwnRoundAtAnyOfItsWaits_data();
    void newGameEndsTheOwnRoundAtAnyOfItsWaits();
};

void Handshake::waitBlinksEveryHalfSecond_data()
{
    QTest::addColumn<bool>("master");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");
    // The master's row stops at 39 s because his wait ends at 39.5 s, when the time-out text
    // replaces the blinking. A slave waits without limit, so his row can run longer.
    QTest::newRow("master") << true << kWaitingMaster << 39.0;
    QTest::newRow("slave") << false << kWaitingSlave << 90.0;
}

void Handshake::waitBlinksEveryHalfSecond()
{
    QFETCH(bool, master);
    QFETCH(QString, text);
    QFETCH(double, seconds);
    Fixture f;
    if (master)
        startMaster(f.pump, *f.p);
    else
        startSlave(f.pump, *f.p);
    QCOMPARE(f.board().lblButtonBar->caption(), text);
    // Between two ticks: the text for the first half second, then empty, and so on.
    for (int half = 0; 0.5 * half + 0.25 < seconds; ++half) {
        // The first step is a quarter second and the rest half seconds, which puts each look at
        // 0.25, 0.75, 1.25 s and so on, midway between ticks. Even steps expect the text and odd
        // ones the empty line; for 39 s the last look is step 77 at 38.75 s.
        f.pump.runFor(half == 0 ? 0.25 : 0.5);
        const QString expected = half % 2 == 0 ? text : QString();
        if (f.board().lblButtonBar->caption() != expected)
            QFAIL(qPrintable(QStringLiteral("at %1 s the status line reads \"%2\"")
                                 .arg(0.5 * half + 0.25)
                                 .arg(f.board().lblButtonBar->caption())));
    }
}

void Handshake::masterResendsSevenTimesThenGivesUp()
{
    Fixture f;
    Peer silent(f.pump, f.network, 2);
    const double began = startMaster(f.pump, *f.p);
    // Looks 10 ms before the expected end, to show that the port and the timer were still running
    // right up to it.
    lookAt(f.pump, 39.49, [&] {
        QVERIFY(f.udp().Active());
        QVERIFY(f.board().tmrButtonBar.Enabled());
    });
    // The 60 s limit lies well past the expected 39.5 s, so a wait that does not end fails here
    // instead of running on.
    QVERIFY(f.pump.runUntil([&] { return !f.udp().Active(); }, 60.0));
    CHECK(expectNear(f.pump.nowSeconds() - began, 39.5));
    // A tick counts when it finds text to empty, which without hints is every second tick: 0.5,
    // 1.5, 2.5 s, so count n falls at n - 0.5 s. Each fifth count resends: count 5 at 4.5 s up to
    // count 35 at 34.5 s. Count 40, at 39.5 s, gives up instead.
    CHECK(expectTimes(silent.timesOf(kHello, began), {0.0, 4.5, 9.5, 14.5, 19.5, 24.5, 29.5, 34.5}));

    QVERIFY(!f.board().tmrButtonBar.Enabled());
    QCOMPARE(f.p->sound.played.back(), 15);
    QCOMPARE(f.board().lblButtonBar->caption(), kTimedOut);
    QVERIFY(f.board().imgButtonBar(1)->isEnabled());
    QVERIFY(f.board().imgButtonBar(2)->isEnabled());
    // The game type stays; the link is gone.
    QCOMPARE(f.g().gGameType, GameTypeLinked);
    QVERIFY(!f.g().SlaveConnectFlag);
    QCOMPARE(f.g().gHelloTicks, 0);

    // Another 30 s must add nothing: no blink over the time-out text, no sound, and still the
    // eight hellos, which are the first one and seven resends.
    const auto sounds = f.p->sound.played.size();
    f.pump.runFor(30.0);
    QCOMPARE(f.board().lblButtonBar->caption(), kTimedOut);
    QCOMPARE(silent.heard.size(), std::size_t{8});
    QCOMPARE(f.p->sound.played.size(), sounds);
}

void Handshake::afterTheTimeOutButton2StartsOver_data()
{
    QTest::addColumn<Again>("again");
    QTest::newRow("cancelled") << Again::Cancel;
    QTest::newRow("a master again, unanswered") << Again::UnansweredMaster;
    QTest::newRow("a master again, answered") << Again::AnsweredMaster;
    QTest::newRow("a slave this time") << Again::Slave;
}

void Handshake::afterTheTimeOutButton2StartsOver()
{
    QFETCH(Again, again);
    Fixture f;
    Peer other(f.pump, f.network, 2);
    startMaster(f.pump, *f.p);
    QVERIFY(f.pump.runUntil([&] { return !f.udp().Active(); }, 60.0));
    f.pump.runFor(3.0);
    // Drops the first wait's hellos, so what is left in the list belongs to the second try.
    other.heard.clear();
    QCOMPARE(f.g().gGameType, GameTypeLinked);

    switch (again) {
    case Again::Cancel:
        // Cancelling the setup window is what takes the game type back to one player; the time-out
        // alone left it at linked, as checked just above.
        answerSetup(f.pump, SetupAnswer::cancel());
        f.driver().clickButtonBar(2);
        QCOMPARE(f.g().gGameType, GameTypeOnePlayer);
        break;
    case Again::UnansweredMaster: {
        const double began = startMaster(f.pump, *f.p);
        QVERIFY(f.pump.runUntil([&] { return !f.udp().Active(); }, 60.0));
        CHECK(expectNear(f.pump.nowSeconds() - began, 39.5));
        CHECK(expectTimes(other.timesOf(kHello, began), {0.0, 4.5, 9.5, 14.5, 19.5, 24.5, 29.5, 34.5}));
        // One time-out sound for each of the two waits, so the second wait counted from zero
        // again.
        QCOMPARE(played(*f.p, 15), 2);
        break;
    }
    case Again::AnsweredMaster: {
        // Installed only now, so the first wait had to time out and the second one is answered on
        // its first hello. The name window is then due 2 s after the click.
        other.answer = [&other](const QString& text, quint16 from) {
            if (text == kHello)
                other.sendTo(from, kReply);
        };
        double nameAt = -1.0;
        answerNameNoting(f.pump, QStringLiteral("Ann"), nameAt);
        const double began = startMaster(f.pump, *f.p);
        f.pump.runFor(5.0);
        CHECK(expectNear(nameAt - began, 2.0));
        QVERIFY(f.g().SlaveConnectFlag);
        QVERIFY(f.board().cmdBeginRound->isVisible());
        break;
    }
    case Again::Slave:
        // The slave listens on port 3 because the scripted peer holds port 2 on this network for
        // the whole test.
        startSlave(f.pump, *f.p, 3);
        QVERIFY(f.udp().Active());
        QCOMPARE(f.udp().LocalPort(), 3);
        QVERIFY(!f.g().gIsMaster);
        QCOMPARE(f.board().lblButtonBar->caption(), kWaitingSlave);
        break;
    }
    // One setup window from the first wait and one from the second try, in each of the four cases.
    QCOMPARE(f.pump.modalsShown().count(QStringLiteral("frmConnect")), 2);
    QVERIFY(f.pump.messageBoxes().empty());
}

void Handshake::malformedHelloChangesNothing_data()
{
    QTest::addColumn<bool>("toMaster");
    QTest::addColumn<QString>("datagram");
    // Three ways to be wrong are covered: a length other than six (23110 is one short, 2311010 one
    // long), a third character that is neither 1 nor 2 (233101, 23x101, 230101), and a version
    // that is not all digits (2311x1).
    for (const char* bad : {"23", "231", "2310", "23110", "2311010", "233101", "23x101", "2311x1", "230101"}) {
        QTest::addRow("to a waiting slave: %s", bad) << false << QString::fromLatin1(bad);
        QTest::addRow("to a waiting master: %s", bad) << true << QString::fromLatin1(bad);
    }
    // Replies with a bad length or a bad version. They go to a master alone, since he is the side
    // that waits for a reply.
    for (const char* bad : {"232", "2321010", "2322x1", "23210"})
        QTest::addRow("reply to a waiting master: %s", bad) << true << QString::fromLatin1(bad);
}

void Handshake::malformedHelloChangesNothing()
{
    QFETCH(bool, toMaster);
    QFETCH(QString, datagram);
    Fixture f;
    // The peer takes the port that the program leaves free: 2 opposite a master on port 1, and 1
    // opposite a slave on port 2.
    Peer other(f.pump, f.network, toMaster ? 2 : 1);
    if (toMaster)
        startMaster(f.pump, *f.p);
    else
        startSlave(f.pump, *f.p);
    // Stops between the ticks at 1.0 and 1.5 s. The 0.1 s that follow the datagram contain neither
    // a tick nor a resend, so any change seen then comes from the datagram.
    f.pump.runFor(1.2);
    // Taken as a starting count because a master's first hello has already arrived here, while a
    // waiting slave has sent nothing.
    const auto heard = other.heard.size();
    const auto sounds = f.p->sound.played.size();
    other.sendTo(toMaster ? 1 : 2, datagram);
    f.pump.runFor(0.1);
    QCOMPARE(other.heard.size(), heard);
    QCOMPARE(f.p->sound.played.size(), sounds);
    QVERIFY(!f.g().SlaveConnectFlag);
    QVERIFY(f.board().tmrButtonBar.Enabled());
    // A datagram that ends in readable digits must not leak its number into the version fields
    // either; both still hold the program's own version.
    QCOMPARE(f.g().gPlayer1Version, GameVersion);
    QCOMPARE(f.g().gPlayer2Version, GameVersion);
    QVERIFY(!f.board().cmdTestConnection->isEnabled());
    QCOMPARE(f.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 0);
    QVERIFY(f.pump.messageBoxes().empty());
}

void Handshake::timeOutSetsGameDefaultsAgainButNotTheBoard_data()
{
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<bool>("ringerOff");
    QTest::newRow("sound on") << true << false;
    QTest::newRow("sound effects off and the ring muted") << false << true;
}

void Handshake::timeOutSetsGameDefaultsAgainButNotTheBoard()
{
    QFETCH(bool, soundOn);
    QFETCH(bool, ringerOff);
    Fixture f;
    GameState& g = f.g();
    // What an earlier game and the preferences leave behind.
    g.gScore1 = 1234;
    // The values in this block differ from the ones checked after the time-out, so that a field
    // which is not set again shows up. The versions 99 and 102 likewise differ from GameVersion.
    g.gScore2 = -75;
    g.gRound1 = 6;
    g.gRound2 = 3;
    g.gHits1 = 4;
    g.gHits2 = 1;
    g.gMisses1 = 2;
    g.gMisses2 = 5;
    g.gGameOver = true;
    g.gBlackout = true;
    g.gFloaters = true;
    g.gBeginBlink = true;
    g.gScoreViewOnly = false;
    g.gPlayer1Version = 99;
    g.gPlayer2Version = 102;
    g.gPendingMessage = QStringLiteral("see you");
    g.gMessageBlink = true;
    g.gSoundOn = soundOn;
    g.gRingerOff = ringerOff;
    // These marks on the board, by contrast, must survive the time-out: two tile kinds at chosen
    // places and the last piece number.
    g.gPieces(5).Kind = 7;
    g.gPieces(18).Kind = 13;
    g.gLastPiece = 25;
    QCOMPARE(g.gPieceCount, 25);

    const double began = startMaster(f.pump, *f.p);
    QVERIFY(f.pump.runUntil([&] { return !f.udp().Active(); }, 60.0));
    CHECK(expectNear(f.pump.nowSeconds() - began, 39.5));

    // The time-out sound follows the setting that held during the wait. With sound off it stays
    // silent, although the defaults switch sound on again, so the sound has to be decided before
    // the defaults are set.
    QCOMPARE(played(*f.p, 15), soundOn ? 1 : 0);
    QVERIFY(g.gScoreViewOnly);
    QCOMPARE(g.gRound1, 1);
    QCOMPARE(g.gRound2, 1);
    QCOMPARE(g.gScore1, 0);
    QCOMPARE(g.gScore2, 0);
    QCOMPARE(g.gPlayer1Version, GameVersion);
    QCOMPARE(g.gPlayer2Version, GameVersion);
    QVERIFY(g.gSoundOn);
    QVERIFY(!g.gRingerOff);
    QVERIFY(!g.gPickBusy);
    QVERIFY(!g.gBeginBlink);
    QVERIFY(!g.gRoundRunning);
    QVERIFY(!g.gGameOver);
    QVERIFY(!g.gBlackout);
    QVERIFY(!g.gFloaters);
    QCOMPARE(g.gHelloTicks, 0);
    QVERIFY(!g.gMessageBlink);
    QVERIFY(g.gIsMaster);
    QCOMPARE(g.gPendingMessage, QString());
    QVERIFY(!g.SlaveConnectFlag);
    QCOMPARE(g.gHits1, 0);
    QCOMPARE(g.gHits2, 0);
    QCOMPARE(g.gMisses1, 0);
    QCOMPARE(g.gMisses2, 0);
    // The board stays as built.
    QCOMPARE(g.gPieceCount, 25);
    QCOMPARE(g.gLastPiece, 25);
    QCOMPARE(g.gPieceSize, 60);
    QCOMPARE(g.gBoardColumns, 5);
    QCOMPARE(g.gBoardRows, 5);
    QCOMPARE(g.gPieces(5).Kind, 7);
    QCOMPARE(g.gPieces(18).Kind, 13);
    QCOMPARE(f.board().imgPiece.size(), std::size_t{25});

    // A one-player game deals its whole board, with sound.
    const auto sounds = f.p->sound.played.size();
    // Queued before the click on button 1, which asks for the player's name before the game can
    // deal.
    f.driver().answerName(QStringLiteral("Solo"));
    f.driver().clickButtonBar(1);
    // The first sound after the click. In the row that began with sound off, it also shows that
    // the default really turned sound back on.
    QCOMPARE(f.p->sound.played.at(sounds), 2);
    int tiles = 0;
    // Pieces are numbered from 1 to 25, not from 0. The cells without a tile are skipped, since
    // they have nothing to show.
    for (std::size_t n = 1; n <= 25; ++n)
        if (g.gPieces(n).Kind != NoTile) {
            ++tiles;
            QVERIFY(f.board().imgPiece(n)->isVisible());
        }
    // The opening round puts 12 tiles on the 25 cells. The kinds marked earlier at 5 and 18 do not
    // disturb that, because the deal lays out the whole board anew.
    QCOMPARE(tiles, 12);
    QVERIFY(f.board().cmdBeginRound->isVisible());
}

void Handshake::hoverHintsCountTowardsTheTimeOut_data()
{
    QTest::addColumn<int>("hints");
    // 39 is the upper end: with it, all of the first 40 ticks find text to empty and count, so the
    // time-out comes as early as hints can make it, at 20 s instead of 39.5 s.
    for (int hints : {0, 1, 2, 10, 39})
        QTest::newRow(qPrintable(QStringLiteral("%1 hints").arg(hints))) << hints;
}

void Handshake::hoverHintsCountTowardsTheTimeOut()
{
    QFETCH(int, hints);
    Fixture f;
    Peer silent(f.pump, f.network, 2);
    const double began = startMaster(f.pump, *f.p);
    // Each hint comes between two ticks, after one that emptied the status line,
    // so the next tick has text to empty and counts as well.
    for (int j = 1; j <= hints; ++j) {
        // Switching between buttons 3 and 4 makes each move enter a different button, so each one
        // writes its hint anew.
        const std::size_t button = j % 2 == 1 ? 3 : 4;
        lookAt(f.pump, 0.25 + 0.5 * j, [&f, button] { pointAt(f.board(), button); });
    }
    QVERIFY(f.pump.runUntil([&] { return !f.udp().Active(); }, 60.0));
    QVERIFY(played(*f.p, 4) >= hints); // the hints were written

    // Ticks 1 to hints + 1 count every half second, the rest every second.
    const auto countedAt = [hints](int tick) {
        // With 2 hints, the ticks at 0.5, 1.0 and 1.5 s are counts 1 to 3. After that the line
        // blinks by itself again and count 4 falls at 2.5 s. Count 40 is then at 1.5 + 37 = 38.5
        // s.
        return tick <= hints + 1 ? 0.5 * tick : 0.5 * (hints + 1) + (tick - hints - 1);
    };
    CHECK(expectNear(f.pump.nowSeconds() - began, countedAt(40)));
    std::vector<double> hellos{0.0};
    // A resend belongs to the count and not to the clock, so hints pull the hellos forward too:
    // with 39 hints they go out every 2.5 s, the last at 17.5 s. Count 40 is left out because it
    // ends the wait.
    for (int tick = 5; tick <= 35; tick += 5)
        hellos.push_back(countedAt(tick));
    CHECK(expectTimes(silent.timesOf(kHello, began), hellos));
    QCOMPARE(f.board().lblButtonBar->caption(), kTimedOut);
}

void Handshake::slaveNeverCountsResendsOrTimesOut()
{
    Fixture f;
    startSlave(f.pump, *f.p);
    // The same hints that speed up a master's time-out, at 0.75 to 30.25 s. For a slave they must
    // leave the count at zero.
    for (int j = 1; j <= 60; ++j) {
        const std::size_t button = j % 2 == 1 ? 3 : 4;
        lookAt(f.pump, 0.25 + 0.5 * j, [&f, button] { pointAt(f.board(), button); });
    }
    f.pump.runFor(300.0);
    QCOMPARE(f.g().gHelloTicks, 0);
    QVERIFY(f.udp().Active());
    QVERIFY(f.board().tmrButtonBar.Enabled());
    // A waiting slave sends nothing at all; it is the master who speaks first.
    QCOMPARE(f.network.sent(), 0);
    QCOMPARE(played(*f.p, 15), 0);
    QVERIFY(!f.board().imgButtonBar(1)->isEnabled());
    QVERIFY(!f.board().imgButtonBar(2)->isEnabled());
    // Still blinking.
    f.pump.runFor(0.25);
    // The extra quarter second moves the look away from a tick. Two looks half a second apart
    // catch one phase each, so exactly one is empty and joining them gives the text, whichever
    // came first.
    const QString first = f.board().lblButtonBar->caption();
    f.pump.runFor(0.5);
    const QString second = f.board().lblButtonBar->caption();
    QVERIFY(first.isEmpty() != second.isEmpty());
    QCOMPARE(first + second, kWaitingSlave);
}

void Handshake::bothSidesReadyLinkUpSecondBySecond()
{
    LinkedPair pair;
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    // The slave listens before the master starts, so the very first hello is answered. The 0.3 s
    // also set the two programs' blinking out of step.
    startSlave(pair.pump, s);
    pair.run(0.3);

    double nameAt = -1.0;
    answerNameNoting(pair.pump, QStringLiteral("Ann"), nameAt);
    // These looks are planned before the master starts, at the same virtual time, so their offsets
    // count from his first hello. By 10 ms hello and reply have both crossed, and each side knows
    // the other's version.
    lookAt(pair.pump, 0.01, [&] {
        QCOMPARE(s.board().lblButtonBar->caption(), kConnectedToMaster);
        QCOMPARE(s.sound.played.back(), 13);
        QVERIFY(s.board().cmdTestConnection->isEnabled());
        QVERIFY(!s.board().tmrButtonBar.Enabled());
        QVERIFY(s.g().SlaveConnectFlag);
        QCOMPARE(s.g().gPlayer1Version, GameVersion);
        QVERIFY(m.g().SlaveConnectFlag);
        QCOMPARE(m.g().gPlayer2Version, GameVersion);
    });
    // The master holds his notice back for a second after the reply. Looks at 0.99 and 1.01 s
    // enclose that moment, and the name window must still be closed at the second one.
    lookAt(pair.pump, 0.99, [&] {
        QVERIFY(m.board().lblButtonBar->caption() != kConnectedToSlave);
        QCOMPARE(played(m, 13), 0);
        QVERIFY(!m.board().cmdTestConnection->isEnabled());
    });
    lookAt(pair.pump, 1.01, [&] {
        QCOMPARE(m.board().lblButtonBar->caption(), kConnectedToSlave);
        QCOMPARE(m.sound.played.back(), 13);
        QVERIFY(m.board().cmdTestConnection->isEnabled());
        QVERIFY(!m.board().tmrButtonBar.Enabled());
        QCOMPARE(nameAt, -1.0);
    });
    const double began = startMaster(pair.pump, m);
    pair.run(3.0);
    // Failures inside the planned looks did not stop the run, so they are asked for here before
    // the test goes on.
    QVERIFY(!QTest::currentTestFailed());
    CHECK(expectNear(nameAt - began, 2.0));
    QCOMPARE(pair.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 1);
    QVERIFY(m.board().cmdBeginRound->isVisible());
    QCOMPARE(m.g().gName1, QStringLiteral("Ann"));
    // The deal has reached the slave: his board carries the same kind as the master's in every one
    // of the 25 places.
    for (std::size_t n = 1; n <= 25; ++n)
        QCOMPARE(s.g().gPieces(n).Kind, m.g().gPieces(n).Kind);
}

void Handshake::lateSlaveAnswersTheNextResend_data()
{
    QTest::addColumn<double>("slaveAt");
    QTest::addColumn<double>("replyAt"); // negative: no hello is left to answer
    // Hellos leave at 0, 4.5, 9.5, 14.5 s and so on up to 34.5 s. A slave that comes at 2 s
    // therefore answers at 4.5 s, and one that comes at 12 s has missed the hello of 9.5 s and
    // answers at 14.5 s.
    QTest::newRow("2 s late") << 2.0 << 4.5;
    QTest::newRow("12 s late") << 12.0 << 14.5;
    QTest::newRow("just before the last resend") << 34.2 << 34.5;
    // The master still waits until 39.5 s, but sends no more hellos after 34.5 s, so a slave that
    // comes at 36 s has nothing to answer.
    QTest::newRow("after the last resend") << 36.0 << -1.0;
}

void Handshake::lateSlaveAnswersTheNextResend()
{
    QFETCH(double, slaveAt);
    QFETCH(double, replyAt);
    LinkedPair pair;
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    Traffic traffic;
    watch(pair.pump, pair.network, traffic);
    double nameAt = -1.0;
    answerNameNoting(pair.pump, QStringLiteral("Ann"), nameAt);
    const double began = startMaster(pair.pump, m);
    pair.run(slaveAt);
    startSlave(pair.pump, s);
    pair.run(50.0);

    if (replyAt < 0) {
        // Neither side links: the master has timed out, and the slave stays on its port.
        QCOMPARE(traffic.countFrom(2, kReply), 0);
        QVERIFY(!m.g().SlaveConnectFlag);
        QCOMPARE(m.board().lblButtonBar->caption(), kTimedOut);
        QVERIFY(!s.g().SlaveConnectFlag);
        QVERIFY(s->link().udpConnect.Active()); // the slave waits on
        QCOMPARE(pair.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 0);
        return;
    }
    // Exactly one reply also shows that the master stops resending once he is answered. The name
    // window follows 2 s after the reply, just as after a first hello.
    CHECK(expectTimes(traffic.timesOf(2, kReply, began), {replyAt}));
    CHECK(expectNear(nameAt - began, replyAt + 2.0));
    QVERIFY(s.g().SlaveConnectFlag);
    QCOMPARE(s.g().gPlayer1Version, GameVersion);

    // The master's number from that hello lets its next game pass the slave's check.
    finishGameOnMaster(m);
    // The link-up already sent a 29 of its own, so the next game is measured as one more than this
    // count.
    const int newGames = traffic.countFrom(1, QStringLiteral("29"));
    pair.masterDriver().answerName(QStringLiteral("Ann"));
    pair.masterDriver().clickButtonBar(2);
    // A next game deals 5 s after the click, so 6 s cover it.
    pair.run(6.0);
    QCOMPARE(traffic.countFrom(1, QStringLiteral("29")), newGames + 1);
    QVERIFY(pair.pump.messageBoxes().empty());
    QVERIFY(!s->ended());
    QVERIFY(!s.g().gGameOver);
    // Both queued name answers were used: one for the first game and one for the second.
    QCOMPARE(pair.pump.pendingExpectations(), 0);
}

void Handshake::masterStartsOneGameOnly_data()
{
    QTest::addColumn<Trouble>("trouble");
    QTest::addColumn<int>("hellos");  // the master sends, in all
    QTest::addColumn<int>("replies"); // the slave sends
    QTest::addColumn<double>("gameAt");
    QTest::newRow("every hello arrives twice") << Trouble::HelloTwice << 1 << 2 << 2.0;
    QTest::newRow("every reply arrives three times") << Trouble::ReplyThrice << 1 << 1 << 2.0;
    // The held-back hello arrives at 5.0 s, after the resend of 4.5 s. The slave answers both, and
    // the first of those replies sets the game at 4.5 + 2.0 = 6.5 s; the second reply must not
    // start another.
    QTest::newRow("the first hello arrives after the first resend") << Trouble::FirstHelloLate << 2 << 2 << 6.5;
    // The slave is already linked when the resend comes, yet must answer again; otherwise the
    // master, whose reply was lost, could not link.
    QTest::newRow("the first reply is lost") << Trouble::FirstReplyLost << 2 << 2 << 6.5;
}

void Handshake::masterStartsOneGameOnly()
{
    QFETCH(Trouble, trouble);
    QFETCH(int, hellos);
    QFETCH(int, replies);
    QFETCH(double, gameAt);
    LinkedPair pair;
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    // Limits the last two troubles to the first message, so the resend and its reply get through.
    bool firstDone = false;
    Traffic traffic;
    watch(pair.pump, pair.network, traffic,
          [&](const Datagram& d, quint16 to, const MemoryNetwork::Carry& carry) {
              const QString text = QString::fromLatin1(d.bytes);
              int copies = 1;
              if (trouble == Trouble::HelloTwice && text == kHello)
                  copies = 2;
              if (trouble == Trouble::ReplyThrice && text == kReply)
                  copies = 3;
              if (trouble == Trouble::FirstHelloLate && text == kHello && !firstDone) {
                  firstDone = true;
                  // Datagram and carry function are captured by value, because the references are
                  // not good for use 5 s after this call has returned.
                  pair.pump.after(5.0, [carry, d, to] { carry(d, to); });
                  return;
              }
              if (trouble == Trouble::FirstReplyLost && text == kReply && !firstDone) {
                  firstDone = true;
                  return;
              }
              for (int i = 0; i < copies; ++i)
                  carry(d, to);
          });
    startSlave(pair.pump, s);
    double nameAt = -1.0;
    answerNameNoting(pair.pump, QStringLiteral("Ann"), nameAt);
    const double began = startMaster(pair.pump, m);
    // Runs past 39.5 s, so a resend count that kept going after the link would show as extra
    // hellos or as a time-out.
    pair.run(45.0);

    CHECK(expectNear(nameAt - began, gameAt));
    QCOMPARE(pair.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 1);
    QCOMPARE(traffic.countFrom(1, QStringLiteral("11")), 1); // one deal
    QCOMPARE(played(m, 13), 1);
    QCOMPARE(traffic.countFrom(1, kHello), hellos);
    QCOMPARE(traffic.countFrom(2, kReply), replies);
    QVERIFY(m.g().SlaveConnectFlag);
    QVERIFY(m.board().cmdBeginRound->isVisible());
    QVERIFY(pair.pump.messageBoxes().empty());
}

void Handshake::helloReachingAMasterIsAnsweredAsOnASlave_data()
{
    QTest::addColumn<QString>("hello");
    QTest::addColumn<int>("version");
    QTest::newRow("same version") << kHello << 101;
    QTest::newRow("another version") << QStringLiteral("231107") << 107;
}

void Handshake::helloReachingAMasterIsAnsweredAsOnASlave()
{
    QFETCH(QString, hello);
    QFETCH(int, version);
    Fixture f;
    Peer other(f.pump, f.network, 2);
    startMaster(f.pump, *f.p);
    f.pump.runFor(1.2);
    // Sent at 1.2 s, while the master waits for a reply and not for a hello.
    other.sendTo(1, hello);
    f.pump.runFor(0.1);

    // The first entry is the master's own hello from the click. His reply names his own version,
    // 101, even where the hello came from version 107.
    QCOMPARE(other.texts(), (QStringList{kHello, kReply}));
    QCOMPARE(f.board().lblButtonBar->caption(), kConnectedToMaster);
    QCOMPARE(f.p->sound.played.back(), 13);
    QVERIFY(f.board().cmdTestConnection->isEnabled());
    QVERIFY(!f.board().tmrButtonBar.Enabled());
    QVERIFY(f.g().SlaveConnectFlag);
    // The number in the hello is stored as player 1's, on this master as on a slave.
    QCOMPARE(int{f.g().gPlayer1Version}, version);
    // Linked now: no resend and no time-out; no game either, as on a slave.
    f.pump.runFor(60.0);
    QCOMPARE(other.texts(), (QStringList{kHello, kReply}));
    QVERIFY(f.udp().Active());
    QCOMPARE(played(*f.p, 15), 0);
    QCOMPARE(f.board().lblButtonBar->caption(), kConnectedToMaster);
    QCOMPARE(f.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 0);
}

void Handshake::masterStopsAtADifferentVersion_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<int>("slaveVersion");
    QTest::newRow("newer slave") << QStringLiteral("232102") << 102;
    QTest::newRow("older slave") << QStringLiteral("232100") << 100;
    QTest::newRow("version 999") << QStringLiteral("232999") << 999;
}

void Handshake::masterStopsAtADifferentVersion()
{
    QFETCH(QString, reply);
    QFETCH(int, slaveVersion);
    Fixture f;
    Peer slave(f.pump, f.network, 2);
    slave.answer = [&slave, reply](const QString& text, quint16 from) {
        if (text == kHello)
            slave.sendTo(from, reply);
    };
    // Starts as true, so the later check also fails if the box never opens and the callback does
    // not run.
    bool endedBeforeBoxClosed = true;
    QStringList heardBeforeBoxClosed;
    f.pump.expectModal(QStringLiteral("MessageBox"), [&](QWidget&) {
        endedBeforeBoxClosed = f.p->endCount != 0;
        heardBeforeBoxClosed = slave.texts();
    });
    // The callback is empty because this window is not expected to open.
    f.pump.expectModal(QStringLiteral("frmNameEntry"), {}); // must stay unused: no game starts
    startMaster(f.pump, *f.p);
    // Runs beyond 39.5 s, so a game or a time-out that still came after the mismatch would be
    // seen.
    f.pump.runFor(60.0);

    QCOMPARE(f.pump.messageBoxes().size(), std::size_t{1});
    QCOMPARE(f.pump.messageBoxes().front().title, kVersionsTitle);
    QCOMPARE(f.pump.messageBoxes().front().text, versionsText(101, slaveVersion));
    QVERIFY(!endedBeforeBoxClosed);
    // While the box was open the slave had heard nothing but the hello, so the 28 is sent only
    // once the player has closed it.
    QCOMPARE(heardBeforeBoxClosed, QStringList{kHello});
    // The mismatch once the box is closed, then the quit of the main window's closing.
    QCOMPARE(slave.texts(), (QStringList{kHello, "28", "25"}));
    QCOMPARE(f.p->endCount, 1);
    QVERIFY((*f.p)->ended());
    // The one expectation left over is the name window, which proves that no game began.
    QCOMPARE(f.pump.pendingExpectations(), 1);
    QCOMPARE(played(*f.p, 13), 0);
    QVERIFY(f.board().lblButtonBar->caption() != kConnectedToSlave);
}

void Handshake::slaveShowsItsOwnNumbersAndEnds_data()
{
    QTest::addColumn<QStringList>("hellos");
    QTest::addColumn<QString>("then");
    QTest::addColumn<int>("player1");
    QTest::addColumn<QStringList>("answered");
    // Told of the mismatch by a 28, the slave sends none back: after his reply follows just the 25
    // of his closing.
    QTest::newRow("the mismatch after a hello of the same version")
        << QStringList{kHello} << "28" << 101 << QStringList{kReply, "25"};
    QTest::newRow("the mismatch after a hello of version 100")
        << QStringList{"231100"} << "28" << 100 << QStringList{kReply, "25"};
    // The master links again, now as a program of version 100, and starts his next game.
    QTest::newRow("a new game after a relink's hello of version 100")
        << QStringList{kHello, "231100"} << "29" << 100 << QStringList{kReply, kReply, "28", "25"};
}

void Handshake::slaveShowsItsOwnNumbersAndEnds()
{
    QFETCH(QStringList, hellos);
    QFETCH(QString, then);
    QFETCH(int, player1);
    QFETCH(QStringList, answered);
    Fixture f;
    Peer master(f.pump, f.network, 1);
    startSlave(f.pump, *f.p);
    for (const QString& hello : hellos) {
        // The half second between messages lets each hello be handled before the next; the second
        // one replaces the stored version, so 101 followed by 100 ends as 100.
        master.sendTo(2, hello);
        f.pump.runFor(0.5);
    }
    QVERIFY(f.g().SlaveConnectFlag);
    // A hello with another version is answered and noted without a box. The slave speaks up only
    // at the 28 or 29 that follows.
    QVERIFY(f.pump.messageBoxes().empty());

    bool endedBeforeBoxClosed = true;
    f.pump.expectModal(QStringLiteral("MessageBox"), [&](QWidget&) { endedBeforeBoxClosed = f.p->endCount != 0; });
    master.sendTo(2, then);
    f.pump.runFor(10.0);
    QCOMPARE(f.pump.messageBoxes().size(), std::size_t{1});
    QCOMPARE(f.pump.messageBoxes().front().title, kVersionsTitle);
    QCOMPARE(f.pump.messageBoxes().front().text, versionsText(player1, 101));
    QVERIFY(!endedBeforeBoxClosed);
    QCOMPARE(f.p->endCount, 1);
    // In the row with 29 the slave finds the mismatch by himself, so a 28 goes out before his 25.
    QCOMPARE(master.texts(), answered);
    QCOMPARE(f.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 0);
}

void Handshake::bothProgramsEndEachAfterItsOwnBox()
{
    LinkedPair pair;
    TestProgram& m = *pair.master;
    TestProgram& s = *pair.slave;
    // The slave speaks as a program of version 102 would.
    pair.network.setRoute([](const Datagram& d, quint16 to, const MemoryNetwork::Carry& carry) {
        // The datagram comes in as const, so the changed reply travels in a copy. The slave itself
        // stays a program of version 101, which is why the two boxes differ later on.
        Datagram sent = d;
        if (d.sourcePort == 2 && d.bytes == kReply.toLatin1())
            sent.bytes = "232102";
        carry(sent, to);
    });
    startSlave(pair.pump, s);
    QStringList order;
    // Expectations for the same window are used in the order they were queued, so the first
    // belongs to the box that opens first, the master's.
    pair.pump.expectModal(QStringLiteral("MessageBox"), [&](QWidget&) {
        order << QStringLiteral("master's box: master %1 ended, slave %2 ended").arg(m.endCount).arg(s.endCount);
    });
    pair.pump.expectModal(QStringLiteral("MessageBox"), [&](QWidget&) {
        order << QStringLiteral("slave's box: master %1 ended, slave %2 ended").arg(m.endCount).arg(s.endCount);
    });
    pair.pump.expectModal(QStringLiteral("frmNameEntry"), {}); // must stay unused
    startMaster(pair.pump, m);
    pair.run(10.0);

    // The slave's box opens only after the master has ended, because the 28 that calls for it
    // leaves after the master's box is closed.
    QCOMPARE(order, (QStringList{"master's box: master 0 ended, slave 0 ended",
                                 "slave's box: master 1 ended, slave 0 ended"}));
    QCOMPARE(pair.pump.messageBoxes().size(), std::size_t{2});
    QCOMPARE(pair.pump.messageBoxes()[0].text, versionsText(101, 102));
    // The slave's own numbers: its version and the one of the master's hello.
    QCOMPARE(pair.pump.messageBoxes()[1].title, kVersionsTitle);
    // The slave shows 101 for both players: he knows the master's hello and his own version, while
    // the 102 exists only in the reply as the master received it.
    QCOMPARE(pair.pump.messageBoxes()[1].text, versionsText(101, 101));
    QCOMPARE(m.endCount, 1);
    QCOMPARE(s.endCount, 1);
    QCOMPARE(pair.pump.pendingExpectations(), 1);
}

void Handshake::masterStartsTheLinkedGame_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<double>("connectedAt");
    QTest::addColumn<double>("dealAt");
    // Every linked start says "new game"; only the first of a run keeps its pace.
    QTest::newRow("first link of the run") << Start::FirstLink << 1.0 << 2.0;
    // When a finished game lies before it, the start takes 3 s longer: the notice comes at 4 s
    // instead of 1 s. The deal still follows one second after the notice.
    QTest::newRow("link after a finished one-player game") << Start::LinkAfterFinishedGame << 4.0 << 5.0;
    QTest::newRow("button 2 after a finished linked game") << Start::NextGameByButton2 << 4.0 << 5.0;
}

void Handshake::masterStartsTheLinkedGame()
{
    QFETCH(Start, start);
    QFETCH(double, connectedAt);
    QFETCH(double, dealAt);
    Fixture f;
    Peer slave(f.pump, f.network, 2);
    slave.answer = [&slave](const QString& text, quint16 from) {
        if (text == kHello)
            slave.sendTo(from, kReply);
    };
    if (start == Start::LinkAfterFinishedGame) {
        // A one-player game of one life, played to its end.
        f.driver().answerName(QStringLiteral("Solo"));
        f.driver().clickButtonBar(1);
        // Set after the click, since a game's start sets the lives itself; one lost round then
        // ends the game.
        f.g().gLives1 = 1;
        f.driver().answerHighScoreEntry();
        f.driver().loseRound();
        QVERIFY(f.g().gGameOver);
        QCOMPARE(f.pump.pendingExpectations(), 0);
    }
    double began = 0.0;
    if (start == Start::NextGameByButton2) {
        f.driver().answerName(QStringLiteral("Ann"));
        startMaster(f.pump, *f.p);
        // Lets the first linked game get past its deal at 2 s before it is marked as finished.
        f.pump.runFor(10.0);
        finishGameOnMaster(*f.p);
        began = f.pump.nowSeconds();
    }

    // The third case has already played the connection sound once, so later checks count from
    // here.
    const auto connectionSounds = played(*f.p, 13);
    // The finished game's flag has to be down at once, not just when the new game deals.
    lookAt(f.pump, 0.01, [&] { QVERIFY(!f.g().gGameOver); });
    lookAt(f.pump, connectedAt - 0.01, [&] {
        QVERIFY(f.board().lblButtonBar->caption() != kConnectedToSlave);
        QCOMPARE(played(*f.p, 13), connectionSounds);
    });
    lookAt(f.pump, connectedAt + 0.01, [&] {
        QCOMPARE(f.board().lblButtonBar->caption(), kConnectedToSlave);
        QCOMPARE(f.p->sound.played.back(), 13);
        QVERIFY(f.board().cmdTestConnection->isEnabled());
        QVERIFY(!f.board().tmrButtonBar.Enabled());
    });
    double nameAt = -1.0;
    answerNameNoting(f.pump, QStringLiteral("Ann"), nameAt);
    // No setup answer is queued here: on a standing link button 2 goes straight to the next game.
    // In the other two cases the same button opens the setup window first.
    if (start == Start::NextGameByButton2)
        f.driver().clickButtonBar(2);
    else
        began = startMaster(f.pump, *f.p);
    f.pump.runFor(dealAt + 1.0);
    QVERIFY(!QTest::currentTestFailed());

    // The 29 leaves at the start, seconds ahead of the deal. The first linked game's own 29 lies
    // before `began` and is left out.
    CHECK(expectTimes(slave.timesOf(QStringLiteral("29"), began), {0.0}));
    CHECK(expectNear(nameAt - began, dealAt));
    std::vector<double> deals;
    for (const Peer::Heard& h : slave.heard)
        if (h.text.startsWith(QStringLiteral("11")) && h.at >= began)
            deals.push_back(h.at - began);
    CHECK(expectTimes(deals, {dealAt}));
    QCOMPARE(played(*f.p, 13), connectionSounds + 1);
    QVERIFY(f.board().cmdBeginRound->isVisible());
    // Full lives again, also after the one-player game that ended with its single life lost.
    QCOMPARE(f.g().gLives1, 3);
    QCOMPARE(f.g().gLives2, 3);
}

void Handshake::slaveStartsItsNextGameOnNewGame()
{
    // Built by hand instead of through Fixture, because the test needs its own sound output. Pump,
    // network, sound and the end counter are declared first, as the program refers to them while
    // it lives.
    VirtualEventPump pump;
    MemoryNetwork network;
    QTemporaryDir folder;
    SoundsWithStatus sound;
    int ends = 0;
    Services services{pump, sound, folder.path(), QString(), [&ends] { ++ends; }};
    services.network = &network;
    auto slave = std::make_unique<Program>(std::move(services));
    slave->start();
    frmGameBoard& board = slave->board();
    GameState& g = slave->state();
    // Possible only now that the board exists.
    sound.status = [&board] { return board.lblButtonBar->caption(); };
    Peer master(pump, network, 1);

    answerSetup(pump, SetupAnswer::slave(2));
    QTest::mouseClick(board.imgButtonBar(2), Qt::LeftButton);
    master.sendTo(2, kHello);
    pump.runFor(0.5);
    QVERIFY(g.SlaveConnectFlag);

    // A finished linked game, as the slave's end of it leaves it.
    g.gGameOver = true;
    g.gLives1 = 0;
    g.gLives2 = 0;
    g.gScore1 = 900;
    g.gScore2 = 1500;
    g.gRound1 = 4;
    g.gRound2 = 5;
    // Disabled by hand, and the statistics shown on the next line, so that the new game has
    // something to undo and the checks below cannot pass by themselves.
    board.cmdTestConnection->setEnabled(false);
    board.lblStatistics->show();
    const auto heardBefore = sound.heard.size();
    const auto sentBefore = master.heard.size();
    master.sendTo(2, QStringLiteral("29"));
    pump.runFor(5.0);

    // Keeps the sounds since the 29 and drops those of the link-up, so the expected two stand at 0
    // and 1.
    const std::vector<std::pair<int, QString>> heard(sound.heard.begin() + static_cast<std::ptrdiff_t>(heardBefore),
                                                     sound.heard.end());
    QCOMPARE(heard.size(), std::size_t{2});
    QCOMPARE(heard[0].first, 13);
    QCOMPARE(heard[1].first, 2); // the click's sound cuts the connection sound
    // The text was there when the second sound began and is gone by the end of the run, which is
    // why it is taken from the noted pair and not from the board.
    QCOMPARE(heard[1].second, QStringLiteral("Master Started Another Game"));
    QCOMPARE(board.lblButtonBar->caption(), QString()); // the click empties it at once
    QVERIFY(board.cmdTestConnection->isEnabled());
    QVERIFY(!g.gGameOver);
    QCOMPARE(g.gCurrentPlayer, 1);
    QCOMPARE(g.gLives1, 3);
    QCOMPARE(g.gLives2, 3);
    QCOMPARE(g.gScore1, 0);
    QCOMPARE(g.gScore2, 0);
    QCOMPARE(g.gRound1, 1);
    QCOMPARE(g.gRound2, 1);
    QVERIFY(board.lblStatistics->isHidden());
    // Its first round comes from the master: nothing is dealt or sent here.
    QCOMPARE(master.heard.size(), sentBefore);
    QVERIFY(pump.modalsShown().filter(QStringLiteral("frmNameEntry")).isEmpty());
    QVERIFY(pump.messageBoxes().empty());
    QCOMPARE(ends, 0);
    slave.reset(); // before the network it holds a port on
}

void Handshake::newGameEndsTheOwnRoundAtAnyOfItsWaits_data()
{
    QTest::addColumn<QString>("when");
    // Each row: the wait of the slave's own round in which the master's new game arrives.
    for (const char* when : {"begin click", "preview", "clock tick", "time-out whistle", "lost life",
                             "last pair", "won round", "bonus cell"})
        QTest::newRow(when) << QString::fromLatin1(when);
}

void Handshake::newGameEndsTheOwnRoundAtAnyOfItsWaits()
{
    QFETCH(QString, when);
    // The scripted peer plays the master here, and its sound output can call back on each effect,
    // which lets the test strike in the middle of a wait.
    qz::test::ScriptedPeer fx;
    QVERIFY(fx.linkAsSlave());
    GameState& g = fx.g();
    frmGameBoard& board = fx.board();
    fx.driver().answerName(QStringLiteral("Bob"));
    fx.send(QStringLiteral("21231"));
    fx.settle();
    QVERIFY(board.cmdBeginRound->isVisible());
    g.gScore2 = 4200; // as earlier rounds left it
    // The master links again during the round, so his next game may end it.
    fx.send(QStringLiteral("231101"));
    fx.settle();
    fx.takeSent();

    // The master's 29 is handed in during the pass over pending events of the wait.
    bool posted = false;
    // May be called for each matching effect but posts a single 29, so a sound that repeats, such
    // as the clock tick, does not start several new games.
    const auto postNewGame = [&] {
        if (posted)
            return;
        posted = true;
        // Queued, not called directly: the sound callback runs inside the old round's code, and
        // the new game has to arrive later, from the event loop. With the program as context, Qt
        // drops the call if the program is gone.
        QMetaObject::invokeMethod(
            fx.p.program.get(),
            [&fx] {
                fx.p->DataIn(QStringLiteral("29"), QStringLiteral("127.0.0.1"), qz::test::ScriptedPeer::kPeerPort);
            },
            Qt::QueuedConnection);
    };
    // How many datagrams had gone out when the new game began: the slave sends
    // nothing more until the master deals.
    int sentAtNewGame = -1;
    // Ties the new game to the first time `effect` plays while `also` holds; the extra condition
    // is for effects that are heard at several points of a round.
    const auto at = [&](int effect, std::function<bool()> also = [] { return true; }) {
        fx.sound.onPlay = [&fx, &sentAtNewGame, postNewGame, effect, also](int id) {
            // The connection sound marks the start of the new game. Only its first playing sets
            // the count, and the check against -1 keeps later ones from moving it.
            if (id == Sfx::Connection && sentAtNewGame < 0)
                sentAtNewGame = fx.network.sent();
            else if (id == effect && also())
                postNewGame();
        };
    };
    if (when == QLatin1String("begin click")) {
        at(Sfx::SoftPop);
    } else if (when == QLatin1String("preview")) {
        // The hook is still installed, because it also has to note the connection sound; the new
        // game itself comes from the timer on the next line.
        at(0); // no effect: a second into the preview's pause
        fx.pump.after(1.0, postNewGame);
    } else if (when == QLatin1String("clock tick")) {
        at(Sfx::TicToc);
    } else if (when == QLatin1String("time-out whistle")) {
        at(Sfx::Whistle);
    } else if (when == QLatin1String("lost life")) {
        at(Sfx::Death);
    } else if (when == QLatin1String("last pair")) {
        // The same effect sounds for pairs and for bonus cells. No pairs left with the round still
        // running picks out the last pair; the bonus row below takes the same sound once the round
        // has stopped.
        at(Sfx::Purchase, [&g] { return g.gPairsLeft == 0 && g.gRoundRunning; });
    } else if (when == QLatin1String("won round")) {
        at(Sfx::Whoopie);
    } else {
        at(Sfx::Purchase, [&g] { return !g.gRoundRunning; });
    }

    fx.driver().clickBegin();
    // These three rows need a round that is won. In the others no tile is picked, so the clock can
    // run down to its whistle and the lost life.
    if (when == QLatin1String("last pair") || when == QLatin1String("won round") || when == QLatin1String("bonus cell"))
        fx.findAllPairs();
    // Long enough for the old round to show itself if any of it still went on after the new game.
    fx.run(40.0);
    fx.sound.onPlay = nullptr;
    QVERIFY(posted);
    QVERIFY(sentAtNewGame >= 0);

    // The old round stopped where the new game found it, and nothing of it went on.
    QCOMPARE(fx.network.sent(), sentAtNewGame);
    CHECK(qz::test::expectSlaveAwaitsTheNewGamesDeal(fx.p));
    QVERIFY(!board.tmrEndRound.Enabled()); // no turn was handed over
    QCOMPARE(fx.pump.pendingExpectations(), 0);
}

QTEST_MAIN(Handshake)
#include "tst_handshake.moc"
