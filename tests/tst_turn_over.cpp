// The turn-over request with its acknowledgement and resends, and the
// connection test, from both sides: one program against a peer that the
// test plays, and two programs linked over a network that loses datagrams.
#include "link/LinkControls.h"
#include "records/SoundEffects.h"
#include "support/Checks.h"
#include "support/LinkDriver.h"
#include "support/ScriptedPeer.h"

#include <QtTest>

using namespace qz;
using qz::test::LinkedPair;
using qz::test::LostWindowSeen;
using qz::test::ScriptedPeer;

namespace {

// These texts are compared whole with the status line, so they must match what the program shows
// letter for letter. kStillNoReply serves both waits: the second resend of the turn-over and the
// second resend of the connection test show the same line.
const QString kNotResponding = QStringLiteral("Opponent Isn't Responding, Trying Again");
const QString kStillNoReply = QStringLiteral("Still No Reply, Trying 1 More Time");
const QString kDisconnected = QStringLiteral("Your Opponent Got Disconnected");
const QString kTesting = QStringLiteral("Testing Your Connection");
const QString kNoReplyToTest = QStringLiteral("No Reply From Opponent, Trying Again");
const QString kNotConnected = QStringLiteral("You're Not Connected To Your Opponent");
const QString kConnected = QStringLiteral("Your Are Connected To Your Opponent");
const QString kTestCancelled = QStringLiteral("Connection Test Was Cancelled");

using Sounds = QList<int>;

void clickTest(ScriptedPeer& fx)
{
    QTest::mouseClick(fx.board().cmdTestConnection, Qt::LeftButton);
}

// Times such as t0 + 18.0 are sums of doubles and may differ in the last bits from the time the
// pump arrived at, so times are compared within a microsecond instead of exactly.
bool sameTime(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

// The master linked, its first round lost: the request "21221" has just gone out.
void masterAwaitingAcknowledgement(ScriptedPeer& fx)
{
    // A QVERIFY or QCOMPARE that fails here returns from this helper only, not from the test that
    // called it, so callers wrap the helper in CHECK. On success the list of sent messages has
    // been emptied, the request included, the wait is running and the test button is disabled.
    QVERIFY(fx.linkAsMaster());
    QVERIFY(fx.loseOwnRound());
    const QStringList sent = fx.takeSent();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.last(), QStringLiteral("21221"));
    QVERIFY(!fx.board().cmdTestConnection->isEnabled());
}

// The master linked and its first round over and acknowledged: the slave's turn.
void masterWatching(ScriptedPeer& fx)
{
    // The acknowledgement is what stops tmrEndRound. The last takeSent empties the list, so a test
    // that starts from here sees only its own messages.
    CHECK(masterAwaitingAcknowledgement(fx));
    fx.send(QStringLiteral("2122"));
    fx.settle();
    QVERIFY(!fx.board().tmrEndRound.Enabled());
    fx.takeSent();
}

// What the board looks like after it was cleared for the other computer's deal.
void expectClearedBoard(ScriptedPeer& fx)
{
    // Cells are numbered from 1. The game state and the picture are checked separately, since
    // either could keep an old tile without the other. An empty cell is a widget that shows the
    // NoTile picture, not a hidden widget.
    for (std::size_t n = 1; n <= 25; ++n) {
        QCOMPARE(fx.g().gPieces(n).Kind, NoTile);
        QCOMPARE(fx.board().imgPiece(n)->pictureNumber(), int{NoTile});
        QVERIFY(!fx.board().imgPiece(n)->isHidden());
    }
    QVERIFY(fx.board().cmdBeginRound->isHidden());
}

// A deal's message is "11" followed by the deal text, which differs from run to run, so deals are
// counted by their code alone.
int countStartingWith(const QStringList& messages, const QString& code)
{
    return static_cast<int>(
        std::count_if(messages.begin(), messages.end(), [&](const QString& m) { return m.startsWith(code); }));
}

} // namespace

// Both waits follow one timetable in the pump's virtual time: a resend after 6 s and after 12 s,
// and the lost-player window at 18 s. A turn-over request is "21", the number of the next player,
// the sender's lives and a final 1; its acknowledgement is "21", the same player number and a 2.
// So "21221" hands the turn to player 2 from a sender with 2 lives, and "2122" answers it. The
// connection test sends "241" and is answered by "242". The tests advance the clock, hand in
// messages and compare what was sent, played and shown.
class TurnOver : public QObject {
    Q_OBJECT
private slots:
    // The side that handed the turn over and waits.
    void acknowledgementWithinSixSecondsEndsTheWaitQuietly_data();
    void acknowledgementWithinSixSecondsEndsTheWaitQuietly();
    void unansweredRequestGoesThreeTimesThenTheOpponentIsLost();
    void acknowledgementAfterAResendLeavesItsText_data();
    void acknowledgementAfterAResendLeavesItsText();
    void acknowledgementDuringTheResendsSound_data();
    void acknowledgementDuringTheResendsSound();
    void acknowledgementWhileTheLostWindowIsOpenLeavesTheChoiceOpen();
    void mastersNewGameDuringAWaitsSoundEndsTheWait_data();
    void mastersNewGameDuringAWaitsSoundEndsTheWait();

    // The side that takes the turn.
    void requestIsAcknowledgedBeforeAnyMessageOfTheDeal_data();
    void requestIsAcknowledgedBeforeAnyMessageOfTheDeal();
    void repeatedRequestDoesNotDealAgain_data();
    void repeatedRequestDoesNotDealAgain();
    void lateRepeatAfterTheRoundEndedDealsAgain();
    void malformedTurnOverOrLinkTestIsIgnored_data();
    void malformedTurnOverOrLinkTestIsIgnored();

    // The connection test.
    void unansweredTestFailsAfterEighteenSeconds();
    void replyEndsTheTest_data();
    void replyEndsTheTest();
    void linkTestIsAnsweredWhateverThisComputerDoes_data();
    void linkTestIsAnsweredWhateverThisComputerDoes();
    void replyWithNoTestRunningStillReportsTheConnection();
    void testDuringOwnRoundIsCancelledWhenTheRoundEnds();

    // Two programs, over a network that loses datagrams.
    void lostAcknowledgementIsGivenAgainWithoutASecondDeal();
    void connectionTestBetweenTwoPrograms();
};

void TurnOver::acknowledgementWithinSixSecondsEndsTheWaitQuietly_data()
{
    QTest::addColumn<double>("after");
    QTest::newRow("at once") << 0.0;
    QTest::newRow("after 3 s") << 3.0;
    // Just short of the first resend at 6 s, so the wait must still be in its first, silent
    // stretch.
    QTest::newRow("after 5.9 s") << 5.9;
}

void TurnOver::acknowledgementWithinSixSecondsEndsTheWaitQuietly()
{
    QFETCH(double, after);
    ScriptedPeer fx;
    CHECK(masterAwaitingAcknowledgement(fx));
    const double t0 = fx.pump.nowSeconds();
    const std::size_t sounds = fx.played().size();
    const QString statusAtRequest = fx.status();
    // The turn passes when the request goes out, not when it is acknowledged; the acknowledgement
    // ends the wait and leaves the player number alone.
    QCOMPARE(fx.g().gCurrentPlayer, 2);

    fx.runUntilTime(t0, after);
    fx.send(QStringLiteral("2122"));
    fx.settle();
    QVERIFY(!fx.board().tmrEndRound.Enabled());
    QVERIFY(fx.board().cmdTestConnection->isEnabled());
    QCOMPARE(fx.g().gCurrentPlayer, 2);
    QCOMPARE(fx.g().gTurnTries, 0);

    // Nothing follows: no resend, no sound, no text, no lost-player window.
    fx.runUntilTime(t0, 30.0);
    // Thirty seconds lies beyond the ticks at 6, 12 and 18 s, so a timer left running would have
    // shown itself by a message, a sound, a text or the window.
    QCOMPARE(fx.takeSent(), QStringList());
    QCOMPARE(fx.soundsSince(sounds), Sounds{});
    QCOMPARE(fx.status(), statusAtRequest);
    QVERIFY(!fx.pump.modalsShown().contains(QStringLiteral("frmDeadPlayer")));
}

void TurnOver::unansweredRequestGoesThreeTimesThenTheOpponentIsLost()
{
    ScriptedPeer fx;
    CHECK(masterAwaitingAcknowledgement(fx));
    const double t0 = fx.pump.nowSeconds();
    const std::size_t sounds = fx.played().size();
    const QString statusAtRequest = fx.status();
    frmGameBoard& board = fx.board();

    // In a step, sounds holds what was played since the request, while sent holds only what went
    // out since the step before, because takeSent empties the list. That is why the resend made at
    // 6 s appears in the 6.1 row and is gone from the 11.9 row, while its sound stays.
    struct Step {
        double at;
        Sounds sounds;
        QString status;
        QStringList sent;
        std::int16_t tries;
    };
    // Every resend carries the lives digit of the first request.
    const Step steps[] = {
        {5.9, {}, statusAtRequest, {}, 0},
        {6.1, {Sfx::UhOh}, kNotResponding, {QStringLiteral("21221")}, 1},
        {11.9, {Sfx::UhOh}, kNotResponding, {}, 1},
        {12.1, {Sfx::UhOh, Sfx::UhOh}, kStillNoReply, {QStringLiteral("21221")}, 2},
        {17.9, {Sfx::UhOh, Sfx::UhOh}, kStillNoReply, {}, 2},
    };
    for (const Step& step : steps) {
        fx.runUntilTime(t0, step.at);
        QCOMPARE(fx.soundsSince(sounds), step.sounds);
        QCOMPARE(fx.status(), step.status);
        QCOMPARE(fx.takeSent(), step.sent);
        // gTurnTries counts resends and not sends: it is 0 while the first request waits and 2
        // after the third has gone out.
        QCOMPARE(fx.g().gTurnTries, step.tries);
        QVERIFY(board.tmrEndRound.Enabled());
        QVERIFY(!board.cmdTestConnection->isEnabled());
    }

    LostWindowSeen seen;
    // The starting values are the opposite of what is expected, or impossible, so the comparisons
    // below fail if the window never opens and nothing is filled in.
    struct AtOpen {
        QString status;
        bool waiting = true;
        std::int16_t tries = -1;
        std::int16_t reason = 0;
    } atOpen;
    // The values are taken while the window is open. Once runUntilTime returns, the window has
    // been answered and the answer may have changed them.
    fx.expectLostWindow(seen, [&](frmDeadPlayer&) {
        atOpen = {fx.status(), board.tmrEndRound.Enabled(), fx.g().gTurnTries, fx.g().gLostReason};
    });
    fx.runUntilTime(t0, 18.1);
    QCOMPARE(seen.opened, 1);
    QVERIFY(sameTime(seen.at, t0 + 18.0));
    // soundsAtOpen is the total number of sounds played when the window opened. Less the count at
    // the request it gives the length to compare, here 3, and leaves out sounds that came after
    // the opening.
    QCOMPARE(fx.soundsSince(sounds).mid(0, static_cast<qsizetype>(seen.soundsAtOpen - sounds)),
             (Sounds{Sfx::UhOh, Sfx::UhOh, Sfx::NotConnected}));
    QCOMPARE(atOpen.status, kDisconnected);
    QVERIFY(!atOpen.waiting);
    QCOMPARE(atOpen.tries, 0);
    QCOMPARE(atOpen.reason, 1);
    QVERIFY(seen.restoreEnabled);
}

void TurnOver::acknowledgementAfterAResendLeavesItsText_data()
{
    QTest::addColumn<double>("after");
    QTest::addColumn<QString>("text");
    // The total number of requests, counting the one that masterAwaitingAcknowledgement has
    // already taken from the list.
    QTest::addColumn<int>("requests");
    QTest::newRow("after the first resend") << 7.0 << kNotResponding << 2;
    QTest::newRow("after the second resend") << 13.0 << kStillNoReply << 3;
}

void TurnOver::acknowledgementAfterAResendLeavesItsText()
{
    QFETCH(double, after);
    QFETCH(QString, text);
    QFETCH(int, requests);
    ScriptedPeer fx;
    CHECK(masterAwaitingAcknowledgement(fx));
    const double t0 = fx.pump.nowSeconds();

    fx.runUntilTime(t0, after);
    fx.send(QStringLiteral("2122"));
    fx.settle();
    // Counted after the acknowledgement, so the UhOh of the earlier resends is left out and the
    // later check shows that nothing more was played.
    const std::size_t sounds = fx.played().size();
    QVERIFY(!fx.board().tmrEndRound.Enabled());
    QVERIFY(fx.board().cmdTestConnection->isEnabled());
    QCOMPARE(fx.status(), text);

    fx.runUntilTime(t0, 40.0);
    QCOMPARE(fx.status(), text);
    QCOMPARE(fx.soundsSince(sounds), Sounds{});
    // The first request is no longer in the list. With the acknowledgement at 13 s three requests
    // went out, at 0, 6 and 12 s, and two of them are found here.
    QCOMPARE(int(fx.takeSent().count(QStringLiteral("21221"))), requests - 1);
    QVERIFY(!fx.pump.modalsShown().contains(QStringLiteral("frmDeadPlayer")));
}

void TurnOver::acknowledgementDuringTheResendsSound_data()
{
    QTest::addColumn<bool>("resendAcknowledged");
    QTest::newRow("the resend acknowledged too") << true;
    QTest::newRow("the resend unanswered") << false;
}

void TurnOver::acknowledgementDuringTheResendsSound()
{
    QFETCH(bool, resendAcknowledged);
    ScriptedPeer fx;
    CHECK(masterAwaitingAcknowledgement(fx));
    const double t0 = fx.pump.nowSeconds();
    frmGameBoard& board = fx.board();

    // The acknowledgement of the first request comes late: it is handled in
    // the pass over pending events that the resend's sound makes.
    bool waitingAfterAck = true;
    // The callback reads the timer right after the acknowledgement was handled, in the middle of
    // the tick. After the tick it would be too late, as the timer is then running again.
    fx.handInDuring(Sfx::UhOh, QStringLiteral("2122"), [&] { waitingAfterAck = board.tmrEndRound.Enabled(); });
    fx.runUntilTime(t0, 6.1);
    // Without the hook, the UhOh at 12 s brings in no further acknowledgement, which the
    // unanswered row depends on.
    fx.sound.onPlay = nullptr;
    QVERIFY(fx.handedIn);
    QVERIFY(!waitingAfterAck);
    // The rest of the tick still ran, and found the wait stopped: it started it again.
    QCOMPARE(fx.status(), kNotResponding);
    QCOMPARE(fx.takeSent(), QStringList{QStringLiteral("21221")});
    QVERIFY(board.tmrEndRound.Enabled());
    // In an ordinary wait this button is disabled. Here the acknowledgement enabled it, and the
    // rest of the tick restarts the timer without disabling it again.
    QVERIFY(board.cmdTestConnection->isEnabled());
    QCOMPARE(fx.g().gTurnTries, 1);

    if (resendAcknowledged) {
        fx.send(QStringLiteral("2122"));
        fx.settle();
        QVERIFY(!board.tmrEndRound.Enabled());
        // One acknowledgement is enough to end the restarted wait, although two requests have gone
        // out by now. The silence up to 40 s covers the ticks that would have come at 12 and 18 s.
        const std::size_t sounds = fx.played().size();
        fx.runUntilTime(t0, 40.0);
        QCOMPARE(fx.takeSent(), QStringList());
        QCOMPARE(fx.soundsSince(sounds), Sounds{});
        return;
    }
    // Restarted at 6 s, the wait goes on from where it was.
    fx.runUntilTime(t0, 12.1);
    QCOMPARE(fx.status(), kStillNoReply);
    QCOMPARE(fx.takeSent(), QStringList{QStringLiteral("21221")});
    LostWindowSeen seen;
    fx.expectLostWindow(seen);
    fx.runUntilTime(t0, 18.1);
    // The late acknowledgement won the opponent no extra time: the restart fell on the 6 s tick
    // and the count stood at 1, so the window opens at 18 s just as if no answer had come.
    QCOMPARE(seen.opened, 1);
    QVERIFY(sameTime(seen.at, t0 + 18.0));
}

void TurnOver::acknowledgementWhileTheLostWindowIsOpenLeavesTheChoiceOpen()
{
    ScriptedPeer fx;
    CHECK(masterAwaitingAcknowledgement(fx));
    const double t0 = fx.pump.nowSeconds();
    frmGameBoard& board = fx.board();
    struct Meanwhile {
        bool open = false;
        bool buttonEnabled = false;
        bool waiting = true;
        QStringList sent;
    } meanwhile;
    double closedAt = -1.0;
    // The window opens at 18 s; the late acknowledgement and a link test come at 19 s.
    fx.pump.expectModal(QStringLiteral("frmDeadPlayer"), [&](QWidget& window) {
        // The window is handed over as a plain QWidget; the cast relies on the name given to
        // expectModal.
        auto& w = static_cast<frmDeadPlayer&>(window);
        // Takes away the two resends sent before the window opened, so that the list read later
        // holds only what was sent while it was open.
        fx.takeSent();
        fx.pump.after(1.0, [&] {
            fx.send(QStringLiteral("2122"));
            fx.send(QStringLiteral("241"));
        });
        fx.pump.after(2.0, [&] {
            const qz::test::ClosesOnExit closer(w);
            // This must be read before the click on cmdDrop, which closes the window and turns the
            // linked game into a local one.
            meanwhile = {w.isOpen(), board.cmdTestConnection->isEnabled(), board.tmrEndRound.Enabled(), fx.takeSent()};
            closedAt = fx.pump.nowSeconds();
            QTest::mouseClick(w.cmdDrop, Qt::LeftButton);
        });
    });
    fx.runUntilTime(t0, 21.0);
    QVERIFY(meanwhile.open);
    QVERIFY(meanwhile.buttonEnabled);
    QVERIFY(!meanwhile.waiting);
    // The link test is answered even while the window is open, and the acknowledgement that came
    // with it draws no message of its own.
    QCOMPARE(meanwhile.sent, QStringList{QStringLiteral("242")});
    // The window closed with the click at 20 s and not with the acknowledgement at 19 s, so a late
    // answer does not take the decision from the player.
    QVERIFY(sameTime(closedAt, t0 + 20.0));
    // The player's choice stands: the drop.
    QCOMPARE(fx.g().gGameType, GameTypeLocal);
}

void TurnOver::mastersNewGameDuringAWaitsSoundEndsTheWait_data()
{
    QTest::addColumn<bool>("turnOver");
    QTest::addColumn<int>("effect");
    // What goes out after the first send: the resends before the tick whose sound plays.
    QTest::addColumn<QStringList>("resends");
    // No resend is expected here although the 6 s tick had begun: it plays its sound before it
    // sends, and the new game arriving during that sound stops it in between.
    QTest::newRow("the first resend's sound") << true << int{Sfx::UhOh} << QStringList{};
    QTest::newRow("the turn-over's last time-out sound")
        << true << int{Sfx::NotConnected} << QStringList{"21121", "21121"};
    // The test's resends are silent, so the first sound that can bring in the new game is the one
    // at 18 s. By then "241" has been sent again at 6 s and at 12 s.
    QTest::newRow("the failed test's sound") << false << int{Sfx::NotConnected} << QStringList{"241", "241"};
}

void TurnOver::mastersNewGameDuringAWaitsSoundEndsTheWait()
{
    QFETCH(bool, turnOver);
    QFETCH(int, effect);
    QFETCH(QStringList, resends);
    ScriptedPeer fx;
    QVERIFY(fx.linkAsSlave());
    frmGameBoard& board = fx.board();
    if (turnOver) {
        // The slave's own round ends; its request goes unanswered.
        fx.driver().answerName(QStringLiteral("Bob"));
        // Hands the slave his turn, which he then loses. His request is therefore "21121": player
        // 1 is next and the slave has 2 lives left.
        fx.send(QStringLiteral("21231"));
        fx.settle();
        QVERIFY(fx.loseOwnRound());
    } else {
        clickTest(fx);
    }
    // The master links again at once, as he does after dropping this computer.
    fx.send(QStringLiteral("231101"));
    // Removes the first send, the turn-over request or the "241", so that the comparison with
    // resends starts behind it.
    fx.takeSent();

    // His 29 is handled in the pass over pending events that the tick's sound makes.
    fx.handInDuring(effect, QStringLiteral("29"));
    // Long enough for either effect to come up, at 6 s or at 18 s, and for a wait that wrongly
    // went on to reach its end.
    fx.run(40.0);
    fx.sound.onPlay = nullptr;
    QVERIFY(fx.handedIn);
    // The tick stopped where the new game found it: no resend, no lost-player window, no wait left.
    QCOMPARE(fx.takeSent(), resends);
    QCOMPARE(int(fx.pump.modalsShown().count(QStringLiteral("frmDeadPlayer"))), 0);
    QVERIFY(!board.tmrEndRound.Enabled());
    QVERIFY(!board.tmrTestConnection.Enabled());
    // With both counts back at 0, a wait in the new game begins with its first try. Comparing them
    // as one list shows both values if either is wrong.
    QCOMPARE(QList<int>({fx.g().gTurnTries, fx.g().gTestTries}), QList<int>({0, 0}));
    QCOMPARE(fx.g().gGameType, GameTypeLinked);
    QVERIFY(!fx.p->link().turnOverUnanswered);
}

void TurnOver::requestIsAcknowledgedBeforeAnyMessageOfTheDeal_data()
{
    QTest::addColumn<bool>("master");
    QTest::addColumn<bool>("ownPlayerHasLives");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("acknowledgement");
    QTest::addColumn<int>("opponentLives");
    QTest::newRow("slave: player 2 is next") << false << true << "21221" << "2122" << 2;
    // A request may name its own sender: when the receiving player has no lives left, the sender
    // goes on playing. The receiver then acknowledges and clears its board but deals nothing.
    QTest::newRow("slave: player 1 plays on alone") << false << false << "21131" << "2112" << 3;
    QTest::newRow("master: player 1 is next") << true << true << "21111" << "2112" << 1;
    QTest::newRow("master: player 2 plays on alone") << true << false << "21251" << "2122" << 5;
}

void TurnOver::requestIsAcknowledgedBeforeAnyMessageOfTheDeal()
{
    QFETCH(bool, master);
    QFETCH(bool, ownPlayerHasLives);
    QFETCH(QString, request);
    QFETCH(QString, acknowledgement);
    QFETCH(int, opponentLives);
    ScriptedPeer fx;
    if (master) {
        CHECK(masterWatching(fx));
    } else {
        QVERIFY(fx.linkAsSlave());
    }
    GameState& g = fx.g();
    // A reference, so that setting it to 0 below changes the game state itself. The master plays
    // as player 1 and the slave as player 2.
    std::int16_t& ownLives = master ? g.gLives1 : g.gLives2;
    if (!ownPlayerHasLives)
        ownLives = 0; // lost in an earlier round
    // The other player's round left tiles on this board.
    fx.send(QStringLiteral("110101020103020402"));
    fx.settle();
    // After the "11", the deal is read in groups of four digits, two for the cell and two for the
    // kind: 0101, 0201, 0302, 0402. The third group puts kind 2 in cell 3. Without tiles on the
    // board the later check for a cleared one would prove nothing.
    QCOMPARE(g.gPieces(3).Kind, 2);
    fx.takeSent();

    const int ownNumber = master ? 1 : 2;
    // The third character names the next player. This computer deals only if that is its own
    // number: "21221" makes the slave deal, "21131" does not.
    const bool deals = request.at(2) == QLatin1Char(master ? '1' : '2');
    // The slave's first deal asks for his player's name, so the answer must be ready before the
    // request is sent. The master's player already has one.
    if (deals && !master)
        fx.driver().answerName(QStringLiteral("Bob"));
    fx.send(request);
    fx.settle();
    const QStringList sent = fx.takeSent();
    QVERIFY(!sent.isEmpty());
    QCOMPARE(sent.first(), acknowledgement);
    QCOMPARE(g.gCurrentPlayer, request.mid(2, 1).toShort());
    // The lives digit is the sender's own count, so it lands on the opponent's side: "21221" from
    // the master sets gLives1 to 2 on the slave.
    QCOMPARE(master ? g.gLives2 : g.gLives1, opponentLives);
    if (!deals) {
        QCOMPARE(sent, QStringList{acknowledgement});
        CHECK(expectClearedBoard(fx));
        return;
    }
    QCOMPARE(g.gCurrentPlayer, ownNumber);
    const QString name = master ? QStringLiteral("Ann") : QStringLiteral("Bob");
    // The expected messages are built from the program's own texts, as the deal is not known
    // beforehand. The comparison also fixes the order, name, deal, status line, and allows nothing
    // else after the acknowledgement.
    QStringList deal{QStringLiteral("11") + g.gDealText, QStringLiteral("19") + g.gStatusText};
    if (!master)
        deal.prepend(QStringLiteral("12Bob"));
    QCOMPARE(sent.mid(1), deal);
    QVERIFY(g.gStatusText.startsWith(name + QStringLiteral("--> Round-")));
    QVERIFY(fx.board().cmdBeginRound->isVisible());
}

void TurnOver::repeatedRequestDoesNotDealAgain_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("while the round waits for its begin click") << "waiting";
    QTest::newRow("while the round runs") << "running";
    QTest::newRow("while the round's end pays its bonus") << "ending";
}

void TurnOver::repeatedRequestDoesNotDealAgain()
{
    QFETCH(QString, when);
    ScriptedPeer fx;
    QVERIFY(fx.linkAsSlave());
    GameState& g = fx.g();
    fx.driver().answerName(QStringLiteral("Bob"));
    fx.send(QStringLiteral("21231"));
    fx.settle();
    QVERIFY(fx.board().cmdBeginRound->isVisible());
    const QString dealt = g.gDealText;
    QStringList sent = fx.takeSent();
    QCOMPARE(sent.first(), QStringLiteral("2122"));
    QCOMPARE(countStartingWith(sent, QStringLiteral("11")), 1);

    // The peer's acknowledgement was lost: its resend brings the same request.
    // A count changed meanwhile shows that the repeat leaves the sender's lives alone.
    const auto repeat = [&] {
        // The request says 3 lives, so a repeat that was applied as a new one would turn this 1
        // back into 3.
        g.gLives1 = 1;
        fx.send(QStringLiteral("21231"));
    };
    if (when == QLatin1String("waiting")) {
        repeat();
        fx.settle();
        QVERIFY(fx.board().cmdBeginRound->isVisible());
    } else if (when == QLatin1String("running")) {
        fx.driver().clickBegin();
        fx.run(2.5);
        QVERIFY(g.gRoundRunning);
        repeat();
        fx.settle();
        QVERIFY(g.gRoundRunning);
        QVERIFY(fx.board().tmrRound.Enabled());
    } else {
        fx.driver().clickBegin();
        // The round has to be running before the pairs are found, since it is its end that pays
        // the bonus in which the repeat is to arrive.
        fx.run(2.1);
        bool repeated = false;
        fx.sound.onPlay = [&](int id) {
            // The first bonus cell: the last pair's sound came while the round still ran.
            if (id == Sfx::Purchase && !g.gRoundRunning && !repeated) {
                // Set before the repeat is sent, so that the Purchase sounds of further bonus
                // cells do not send it again; exactly one acknowledgement is expected below.
                repeated = true;
                repeat();
            }
        };
        fx.findAllPairs();
        QVERIFY(repeated);
    }
    sent = fx.takeSent();
    // The repeat gets its acknowledgement again, because the sender goes on asking until one
    // arrives, but no second deal comes with it.
    QCOMPARE(int(sent.count(QStringLiteral("2122"))), 1);
    QCOMPARE(countStartingWith(sent, QStringLiteral("11")), 0);
    QCOMPARE(g.gDealText, dealt);
    if (when == QLatin1String("ending")) {
        // The round's own end then handed the turn on as usual.
        QCOMPARE(sent.last(), QStringLiteral("21131"));
        QCOMPARE(g.gCurrentPlayer, 1);
        CHECK(expectClearedBoard(fx));
    } else {
        QCOMPARE(g.gLives1, 1);
        QCOMPARE(g.gCurrentPlayer, 2);
        // The first group of the deal text is looked up on the board: its first two digits are the
        // cell, the next two the kind. The dealt tiles are still in place.
        QVERIFY(g.gPieces(std::size_t(dealt.mid(0, 2).toInt())).Kind == dealt.mid(2, 2).toShort());
    }
}

void TurnOver::lateRepeatAfterTheRoundEndedDealsAgain()
{
    ScriptedPeer fx;
    QVERIFY(fx.linkAsSlave());
    GameState& g = fx.g();
    fx.driver().answerName(QStringLiteral("Bob"));
    fx.send(QStringLiteral("21231"));
    fx.settle();
    fx.driver().clickBegin();
    fx.run(2.1);
    fx.findAllPairs();
    // The round was won, so the slave keeps 3 lives and sends "21131"; after a lost round it would
    // be "21121".
    QCOMPARE(fx.takeSent().last(), QStringLiteral("21131"));
    fx.send(QStringLiteral("2112"));
    fx.settle();
    QCOMPARE(g.gCurrentPlayer, 1);

    // A copy of the old request that the network held back: taken as any request is.
    fx.send(QStringLiteral("21231"));
    // A request carries nothing that tells a copy from a new one. The same "21231" that is merely
    // acknowledged while the turn is the slave's starts a new round once the turn has passed to
    // player 1.
    fx.settle();
    const QStringList sent = fx.takeSent();
    // No "12Bob" this time: the name was asked for and sent with the first deal.
    QCOMPARE(sent, (QStringList{QStringLiteral("2122"), QStringLiteral("11") + g.gDealText,
                                QStringLiteral("19") + g.gStatusText}));
    QVERIFY(g.gStatusText.startsWith(QStringLiteral("Bob--> Round-2 ")));
    QCOMPARE(g.gCurrentPlayer, 2);
    QCOMPARE(g.gLives1, 3);
    QVERIFY(fx.board().cmdBeginRound->isVisible());
}

void TurnOver::malformedTurnOverOrLinkTestIsIgnored_data()
{
    QTest::addColumn<QString>("datagram");
    // Some of these have a wrong length, others a digit out of place: "2132" and "2102" name
    // players 3 and 0, "21271" claims 7 lives, and "21232" is as long as a request but ends like
    // an acknowledgement. "2122 " is a good acknowledgement but for the blank behind it.
    for (const char* text : {"21", "212", "213", "2132", "2102", "21271", "21232", "212311", "2122 ", "21-21", "24",
                             "243", "2412", "24 1", "240"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TurnOver::malformedTurnOverOrLinkTestIsIgnored()
{
    QFETCH(QString, datagram);
    ScriptedPeer fx;
    // A waiting master shows a wrong acceptance most clearly: a message taken as an
    // acknowledgement would stop the timer and enable the button, and one taken as a request would
    // draw an answer.
    CHECK(masterAwaitingAcknowledgement(fx));
    GameState& g = fx.g();
    const std::size_t sounds = fx.played().size();
    const QString statusBefore = fx.status();
    const std::int16_t lives1 = g.gLives1;
    const std::int16_t lives2 = g.gLives2;

    fx.send(datagram);
    fx.settle();
    QCOMPARE(fx.takeSent(), QStringList());
    QCOMPARE(fx.soundsSince(sounds), Sounds{});
    QCOMPARE(fx.status(), statusBefore);
    QCOMPARE(g.gCurrentPlayer, 2);
    QCOMPARE(g.gLives1, lives1);
    QCOMPARE(g.gLives2, lives2);
    QVERIFY(fx.board().tmrEndRound.Enabled());
    QVERIFY(!fx.board().cmdTestConnection->isEnabled());
    CHECK(expectClearedBoard(fx));
}

void TurnOver::unansweredTestFailsAfterEighteenSeconds()
{
    ScriptedPeer fx;
    QVERIFY(fx.linkAsMaster());
    frmGameBoard& board = fx.board();
    QVERIFY(board.cmdTestConnection->isEnabled());
    fx.takeSent();
    const std::size_t sounds = fx.played().size();
    const double c = fx.pump.nowSeconds();
    clickTest(fx);
    fx.settle();

    struct Step {
        double at;
        Sounds sounds;
        QString status;
        QStringList sent;
        std::int16_t tries;
    };
    // Unlike the turn-over's resends, the test's resends play no sound.
    const Step steps[] = {
        {0.0, {Sfx::SoftPop}, kTesting, {QStringLiteral("241")}, 1},
        {5.9, {Sfx::SoftPop}, kTesting, {}, 1},
        {6.1, {Sfx::SoftPop}, kNoReplyToTest, {QStringLiteral("241")}, 2},
        {11.9, {Sfx::SoftPop}, kNoReplyToTest, {}, 2},
        {12.1, {Sfx::SoftPop}, kStillNoReply, {QStringLiteral("241")}, 3},
        {17.9, {Sfx::SoftPop}, kStillNoReply, {}, 3},
    };
    for (const Step& step : steps) {
        fx.runUntilTime(c, step.at);
        QCOMPARE(fx.soundsSince(sounds), step.sounds);
        QCOMPARE(fx.status(), step.status);
        QCOMPARE(fx.takeSent(), step.sent);
        // gTestTries counts the first "241" as well, so it runs 1, 2, 3 where gTurnTries runs 0,
        // 1, 2 over the same timetable.
        QCOMPARE(fx.g().gTestTries, step.tries);
        QVERIFY(board.tmrTestConnection.Enabled());
        QVERIFY(!board.cmdTestConnection->isEnabled());
    }

    LostWindowSeen seen;
    struct AtOpen {
        QString status;
        bool testing = true;
        bool buttonEnabled = false;
        std::int16_t tries = -1;
        std::int16_t reason = 0;
    } atOpen;
    fx.expectLostWindow(seen, [&](frmDeadPlayer&) {
        atOpen = {fx.status(), board.tmrTestConnection.Enabled(), board.cmdTestConnection->isEnabled(),
                  fx.g().gTestTries, fx.g().gLostReason};
    });
    fx.runUntilTime(c, 18.1);
    QCOMPARE(seen.opened, 1);
    QVERIFY(sameTime(seen.at, c + 18.0));
    // soundsAtOpen is a count, so the sound played last before the window opened is at one less.
    QCOMPARE(fx.played().at(seen.soundsAtOpen - 1), int{Sfx::NotConnected});
    QCOMPARE(atOpen.status, kNotConnected);
    QVERIFY(!atOpen.testing);
    // The button is usable again before the window opens, so a failed test does not leave it
    // disabled behind the player's choice.
    QVERIFY(atOpen.buttonEnabled);
    QCOMPARE(atOpen.tries, 0);
    QCOMPARE(atOpen.reason, 1);
}

void TurnOver::replyEndsTheTest_data()
{
    QTest::addColumn<double>("after");
    QTest::addColumn<int>("tests");
    QTest::newRow("before any resend") << 1.0 << 1;
    QTest::newRow("after the first resend") << 7.0 << 2;
    QTest::newRow("after the second resend") << 13.0 << 3;
}

void TurnOver::replyEndsTheTest()
{
    QFETCH(double, after);
    QFETCH(int, tests);
    ScriptedPeer fx;
    QVERIFY(fx.linkAsMaster());
    frmGameBoard& board = fx.board();
    fx.takeSent();
    const double c = fx.pump.nowSeconds();
    clickTest(fx);
    fx.runUntilTime(c, after);
    const std::size_t sounds = fx.played().size();
    fx.send(QStringLiteral("242"));
    fx.settle();
    QCOMPARE(fx.soundsSince(sounds), Sounds{Sfx::URConnected});
    QCOMPARE(fx.status(), kConnected);
    QVERIFY(board.cmdTestConnection->isEnabled());
    QVERIFY(!board.tmrTestConnection.Enabled());
    QCOMPARE(fx.g().gTestTries, 0);

    fx.runUntilTime(c, 40.0);
    // The list was emptied before the click, so the first "241" is in it and the count is the full
    // number of tests: 3 for a reply at 13 s, after those at 0, 6 and 12 s.
    QCOMPARE(int(fx.takeSent().count(QStringLiteral("241"))), tests);
    QCOMPARE(fx.soundsSince(sounds), Sounds{Sfx::URConnected});
    QCOMPARE(fx.status(), kConnected);
    QVERIFY(!fx.pump.modalsShown().contains(QStringLiteral("frmDeadPlayer")));
}

void TurnOver::linkTestIsAnsweredWhateverThisComputerDoes_data()
{
    QTest::addColumn<QString>("doing");
    QTest::newRow("the slave watches") << "watching";
    QTest::newRow("its round waits for the begin click") << "dealt";
    QTest::newRow("its round runs") << "running";
    QTest::newRow("its own test runs") << "testing";
    QTest::newRow("it waits for the acknowledgement") << "awaiting";
}

void TurnOver::linkTestIsAnsweredWhateverThisComputerDoes()
{
    QFETCH(QString, doing);
    ScriptedPeer fx;
    if (doing == QLatin1String("watching")) {
        QVERIFY(fx.linkAsSlave());
    } else if (doing == QLatin1String("awaiting")) {
        CHECK(masterAwaitingAcknowledgement(fx));
    } else {
        // "dealt" needs no more than this: once linked, the master's first round is dealt and
        // waits for its begin click.
        QVERIFY(fx.linkAsMaster());
        if (doing == QLatin1String("running")) {
            fx.driver().clickBegin();
            fx.run(2.5);
            QVERIFY(fx.g().gRoundRunning);
        } else if (doing == QLatin1String("testing")) {
            clickTest(fx);
            fx.run(1.0);
        }
    }
    GameState& g = fx.g();
    frmGameBoard& board = fx.board();
    fx.takeSent();
    const std::size_t sounds = fx.played().size();
    // The state is recorded once the scene is set and compared again after the answer. That
    // matters most for "testing": the opponent's "241" must not be mistaken for the reply to this
    // computer's own test, which goes on running.
    const QString statusBefore = fx.status();
    const std::int16_t tries = g.gTestTries;
    const bool testing = board.tmrTestConnection.Enabled();
    const bool buttonEnabled = board.cmdTestConnection->isEnabled();

    fx.send(QStringLiteral("241"));
    fx.settle();
    QCOMPARE(fx.takeSent(), QStringList{QStringLiteral("242")});
    QCOMPARE(fx.soundsSince(sounds), Sounds{});
    QCOMPARE(fx.status(), statusBefore);
    QCOMPARE(g.gTestTries, tries);
    QCOMPARE(board.tmrTestConnection.Enabled(), testing);
    QCOMPARE(board.cmdTestConnection->isEnabled(), buttonEnabled);
    if (doing == QLatin1String("running"))
        QVERIFY(g.gRoundRunning);
}

// A master still waiting for his slave takes no reply at all (tst_master_comes_back).
void TurnOver::replyWithNoTestRunningStillReportsTheConnection()
{
    ScriptedPeer fx;
    frmGameBoard& board = fx.board();
    QVERIFY(fx.linkAsSlave());
    const std::size_t sounds = fx.played().size();
    fx.send(QStringLiteral("242"));
    fx.settle();
    QCOMPARE(fx.soundsSince(sounds), Sounds{Sfx::URConnected});
    QCOMPARE(fx.status(), kConnected);
    QVERIFY(board.cmdTestConnection->isEnabled());
    // This timer blinks the waiting text on the status line, so the reply has to stop it as well
    // or the report would soon be overwritten.
    QVERIFY(!board.tmrButtonBar.Enabled());
    QVERIFY(!board.tmrTestConnection.Enabled());
    QCOMPARE(fx.g().gTestTries, 0);
    // The status line no longer blinks the waiting text over it.
    fx.run(3.0);
    QCOMPARE(fx.status(), kConnected);
}

void TurnOver::testDuringOwnRoundIsCancelledWhenTheRoundEnds()
{
    ScriptedPeer fx;
    QVERIFY(fx.linkAsMaster());
    frmGameBoard& board = fx.board();
    GameState& g = fx.g();
    fx.driver().clickBegin();
    fx.run(2.1);
    fx.takeSent();
    clickTest(fx);
    // No settling is needed here: the count, the text and the message are all in place when the
    // click returns.
    QCOMPARE(g.gTestTries, 1);
    QCOMPARE(fx.status(), kTesting);

    fx.findAllPairs();
    QVERIFY(!g.gRoundRunning);
    const QStringList sent = fx.takeSent();
    // Playing the round sends messages of its own, so only the two ends are compared: the test
    // came first, and the request closed the round after the test was cancelled.
    QCOMPARE(sent.first(), QStringLiteral("241"));
    QCOMPARE(sent.last(), QStringLiteral("21231"));
    QCOMPARE(fx.status(), kTestCancelled);
    QCOMPARE(g.gTestTries, 0);
    QVERIFY(!board.tmrTestConnection.Enabled());
    // Cancelling the test does not give the button back, because the wait for the acknowledgement
    // begins at once and keeps it disabled.
    QVERIFY(!board.cmdTestConnection->isEnabled());

    // The button waits for the acknowledgement.
    fx.run(3.0);
    // Three seconds is still before the first resend, so the status text remains that of the
    // cancelled test.
    QVERIFY(!board.cmdTestConnection->isEnabled());
    fx.send(QStringLiteral("2122"));
    fx.settle();
    QVERIFY(board.cmdTestConnection->isEnabled());
    QCOMPARE(fx.status(), kTestCancelled);
    fx.run(30.0);
    // Thirty more seconds would take either wait past its 18 s, so both are shown to have ended.
    QCOMPARE(fx.takeSent(), QStringList());
    QVERIFY(!fx.pump.modalsShown().contains(QStringLiteral("frmDeadPlayer")));
}

void TurnOver::lostAcknowledgementIsGivenAgainWithoutASecondDeal()
{
    LinkedPair pair;
    pair.link(QStringLiteral("Ann"));
    qz::test::TestProgram& m = *pair.master;
    qz::test::TestProgram& s = *pair.slave;
    // The slave's first acknowledgement is lost on its way.
    int acknowledgements = 0;
    pair.network.setRoute([&](const platform::Datagram& datagram, quint16 port, const auto& carry) {
        // A datagram is lost by returning without calling carry. The counter goes up only for
        // acknowledgements, the lost one included, so it ends at 2 when the resend has been
        // answered.
        if (datagram.bytes == "2122" && ++acknowledgements == 1)
            return;
        carry(datagram, port);
    });
    // The answer must be ready before the round is won, since the request reaches the slave while
    // the pump runs and his deal asks for the name.
    pair.slaveDriver().answerName(QStringLiteral("Bob"));
    pair.masterDriver().winRound();
    const double t0 = pair.pump.nowSeconds();
    QVERIFY(pair.pump.runUntil([&] { return s.board().cmdBeginRound->isVisible(); }, 1.0));
    const QString dealt = s.g().gDealText;
    // The slave has dealt, yet the master still waits, because a deal does not stand in for the
    // lost acknowledgement.
    QVERIFY(m.board().tmrEndRound.Enabled());

    // run takes a length of time, so what has already passed since t0 is subtracted. Stopping at
    // 6.5 s lets the first resend and its answer through and stays well before the second at 12 s.
    pair.run(t0 + 6.5 - pair.pump.nowSeconds());
    QCOMPARE(acknowledgements, 2);
    QVERIFY(!m.board().tmrEndRound.Enabled());
    QVERIFY(m.board().cmdTestConnection->isEnabled());
    QCOMPARE(m.board().lblButtonBar->caption(), kNotResponding);
    QCOMPARE(int(std::count(m.sound.played.begin(), m.sound.played.end(), int{Sfx::UhOh})), 1);
    // One deal only: the watching board shows the round that the slave plays.
    QCOMPARE(s.g().gDealText, dealt);
    // The deal reached the master while he was still waiting, and it was taken. A second deal on
    // the slave would have left the boards or the deal text different.
    for (std::size_t n = 1; n <= 25; ++n)
        QCOMPARE(m.g().gPieces(n).Kind, s.g().gPieces(n).Kind);
    QCOMPARE(m.g().gCurrentPlayer, 2);
    QCOMPARE(s.g().gCurrentPlayer, 2);

    pair.run(20.0);
    QVERIFY(!pair.pump.modalsShown().contains(QStringLiteral("frmDeadPlayer")));
}

void TurnOver::connectionTestBetweenTwoPrograms()
{
    LinkedPair pair;
    pair.link(QStringLiteral("Ann"));
    qz::test::TestProgram& s = *pair.slave;
    const std::size_t masterSounds = pair.master->sound.played.size();
    QTest::mouseClick(s.board().cmdTestConnection, Qt::LeftButton);
    // Enough for the test and its reply to cross the network, and far too short for a resend at 6
    // s, so the first "241" was answered.
    pair.run(0.1);
    QCOMPARE(s.board().lblButtonBar->caption(), kConnected);
    QCOMPARE(s.sound.played.back(), int{Sfx::URConnected});
    QVERIFY(s.board().cmdTestConnection->isEnabled());
    QVERIFY(!s.board().tmrTestConnection.Enabled());
    // The master only answered.
    QCOMPARE(pair.master->sound.played.size(), masterSounds);
    QVERIFY(pair.master->board().cmdBeginRound->isVisible());
}

QTEST_MAIN(TurnOver)
#include "tst_turn_over.moc"
