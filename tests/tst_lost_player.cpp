// The lost-player window: why it opens, what it shows, and what each choice
// does to the game, against a peer that the test plays.
#include "game/frmNameEntry.h"
#include "link/LinkControls.h"
#include "records/SoundEffects.h"
#include "support/Checks.h"
#include "support/ScriptedPeer.h"

#include <QtTest>

using namespace qz;
using qz::test::ClosesOnExit;
using qz::test::LostWindowSeen;
using qz::test::ScriptedPeer;
using qz::test::readFile;

namespace {

const QString kNoReplyText = QStringLiteral("After several attempts to communicate with\r\n"
                                            "your opponent, no reply was recieved. This\r\n"
                                            "usually means that your opponent (or you)\r\n"
                                            "got disconnected or are having computer\r\n"
                                            "problems. You can drop your opponent now\r\n"
                                            "and play out your part of the game or keep\r\n"
                                            "trying to restore the connection.\r\n"
                                            "\r\n"
                                            "What do you want to do?");
const QString kQuitText = QStringLiteral("Your opponent has just quit the game,\r\n"
                                         "skipping the proper end of game procedure.\r\n"
                                         "Unfortunately you can not reconnect, so\r\n"
                                         "you must drop your opponent to continue.\r\n");
const QString kReconnecting = QStringLiteral("Trying To Reconnect");
const QString kDeadPlayer = QStringLiteral("frmDeadPlayer");

using Sounds = QList<int>;

int windowsShown(ScriptedPeer& fx)
{
    return static_cast<int>(fx.pump.modalsShown().count(kDeadPlayer));
}

bool sameTime(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

// The master linked, its first round lost: the request "21221" has just gone out.
void masterAwaitingAcknowledgement(ScriptedPeer& fx)
{
    QVERIFY(fx.linkAsMaster());
    QVERIFY(fx.loseOwnRound());
    QCOMPARE(fx.takeSent().last(), QStringLiteral("21221"));
}

// The master linked and its first round over and acknowledged: the slave's turn.
void masterWatching(ScriptedPeer& fx)
{
    CHECK(masterAwaitingAcknowledgement(fx));
    fx.send(QStringLiteral("2122"));
    fx.settle();
    QVERIFY(!fx.board().tmrEndRound.Enabled());
    QVERIFY(fx.board().cmdTestConnection->isEnabled());
}

// The other computer's round under way on this board: its name, deal, title, begin and a score.
void opponentRoundUnderWay(ScriptedPeer& fx, const QString& name, const QString& score)
{
    for (const QString& message : {QStringLiteral("12") + name, QStringLiteral("110101020103020402"),
                                   QStringLiteral("19") + name + QStringLiteral("--> Round-1 "),
                                   QStringLiteral("13"), QStringLiteral("16") + score})
        fx.send(message);
    fx.settle();
    QCOMPARE(fx.g().gPieces(1).Kind, 1);
    fx.takeSent();
}

void clickTest(ScriptedPeer& fx)
{
    QTest::mouseClick(fx.board().cmdTestConnection, Qt::LeftButton);
}

// What a drop leaves on either side, whatever dealt afterwards.
void expectDropped(ScriptedPeer& fx)
{
    const GameState& g = fx.g();
    frmGameBoard& board = fx.board();
    QCOMPARE(g.gGameType, GameTypeLocal);
    QVERIFY(!g.SlaveConnectFlag);
    QVERIFY(!fx.p->link().udpConnect.Active());
    QVERIFY(!board.tmrEndRound.Enabled());
    QVERIFY(!board.tmrTestConnection.Enabled());
    QCOMPARE(board.heightTwips(), 6350);
    QCOMPARE(g.gCurrentPlayer, g.gIsMaster ? 1 : 2);
    QCOMPARE(g.gIsMaster ? g.gLives2 : g.gLives1, 0);
    QVERIFY(g.gIsMaster ? g.gNameAsked2 : g.gNameAsked1);
    for (std::size_t i = 1; i <= 4; ++i)
        QVERIFY(board.imgButtonBar(i)->isEnabled());
}

} // namespace

class LostPlayer : public QObject {
    Q_OBJECT
private slots:
    void windowShowsItsReasonAndItsCloseBoxDrops_data();
    void windowShowsItsReasonAndItsCloseBoxDrops();
    void dropHandsTheGameToThisComputer_data();
    void dropHandsTheGameToThisComputer();
    void dropEndsBothWaits_data();
    void dropEndsBothWaits();
    void reconnectTriesThreeTimesMoreThenAsksAgain_data();
    void reconnectTriesThreeTimesMoreThenAsksAgain();
    void reconnectThatIsAnsweredKeepsTheLink();
    void quitDuringOwnRoundLetsThatRoundPlayOn_data();
    void quitDuringOwnRoundLetsThatRoundPlayOn();
    void dropWhileOwnFirstDealAsksTheNameDealsOnce();
    void quitAfterTheGameIsOverEndsTheLinkQuietly();
    void reasonThatComesWhileTheWindowIsOpenIsShownInIt_data();
    void reasonThatComesWhileTheWindowIsOpenIsShownInIt();
    void reconnectChosenAsTheOpponentQuitsDrops();
    void programEndWhileTheWindowIsOpenChoosesNothing();
};

void LostPlayer::windowShowsItsReasonAndItsCloseBoxDrops_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("canReconnect");
    QTest::newRow("no acknowledgement of the turn-over") << "turn-over" << kNoReplyText << true;
    QTest::newRow("no reply to the connection test") << "test" << kNoReplyText << true;
    QTest::newRow("the opponent quit") << "quit" << kQuitText << false;
}

void LostPlayer::windowShowsItsReasonAndItsCloseBoxDrops()
{
    QFETCH(QString, why);
    QFETCH(QString, text);
    QFETCH(bool, canReconnect);
    ScriptedPeer fx;
    LostWindowSeen seen;
    fx.expectLostWindow(seen);
    if (why == QLatin1String("turn-over")) {
        CHECK(masterAwaitingAcknowledgement(fx));
        fx.run(18.1);
    } else if (why == QLatin1String("test")) {
        QVERIFY(fx.linkAsMaster());
        clickTest(fx);
        fx.run(18.1);
    } else {
        CHECK(masterWatching(fx));
        fx.send(QStringLiteral("25"));
        fx.settle();
    }
    QCOMPARE(seen.opened, 1);
    QCOMPARE(seen.title, QStringLiteral(" MIA Screen"));
    QCOMPARE(seen.text, text);
    QVERIFY(seen.dropEnabled);
    QCOMPARE(seen.restoreEnabled, canReconnect);
    QVERIFY(seen.dropChosenAtOpen);
    QVERIFY(seen.hasIcon);
    QCOMPARE(seen.innerSize, QSize(300, 200)); // 4500 × 3000 twips

    // Closed by its close box: the opponent is dropped, without a sound.
    QCOMPARE(fx.soundsSince(seen.soundsAtOpen), Sounds{});
    CHECK(expectDropped(fx));
}

void LostPlayer::dropHandsTheGameToThisComputer_data()
{
    QTest::addColumn<bool>("master");
    QTest::addColumn<bool>("ownPlayerHasLives");
    QTest::newRow("master, player 1 has lives") << true << true;
    QTest::newRow("master, player 1 has none") << true << false;
    QTest::newRow("slave, player 2 has lives") << false << true;
    QTest::newRow("slave, player 2 has none") << false << false;
}

void LostPlayer::dropHandsTheGameToThisComputer()
{
    QFETCH(bool, master);
    QFETCH(bool, ownPlayerHasLives);
    ScriptedPeer fx;
    GameState& g = fx.g();
    frmGameBoard& board = fx.board();
    const QString ownName = master ? QStringLiteral("Ann") : QStringLiteral("Bob");
    if (master) {
        CHECK(masterWatching(fx));
        CHECK(opponentRoundUnderWay(fx, QStringLiteral("Bob"), QStringLiteral("SCORE ---> 300")));
    } else {
        QVERIFY(fx.linkAsSlave());
        CHECK(opponentRoundUnderWay(fx, QStringLiteral("Ann"), QStringLiteral("SCORE ---> 600")));
    }
    std::int16_t& ownLives = master ? g.gLives1 : g.gLives2;
    if (!ownPlayerHasLives) {
        // Lost in earlier rounds, with points to show for them.
        ownLives = 0;
        (master ? g.gScore1 : g.gScore2) = 2100;
        (master ? g.gName1 : g.gName2) = ownName;
    }
    platform::Label& opponentName = master ? *board.lblPlayer2 : *board.lblPlayer1;
    platform::Label& opponentScore = master ? *board.lblScore2 : *board.lblScore1;
    const QString opponentNameText = opponentName.caption();
    const QString opponentScoreText = opponentScore.caption();
    const std::size_t ownFirstLife = master ? 1 : 7;
    const std::size_t opponentFirstLife = master ? 7 : 1;
    std::vector<bool> ownLifeShown;
    for (std::size_t n = ownFirstLife; n < ownFirstLife + 6; ++n)
        ownLifeShown.push_back(!board.imgLives(n)->isHidden());

    const QString statusTextBefore = g.gStatusText;
    if (!master && ownPlayerHasLives)
        fx.driver().answerName(ownName);
    if (!ownPlayerHasLives)
        fx.driver().answerHighScoreEntry();
    LostWindowSeen seen;
    fx.expectLostWindow(seen, [](frmDeadPlayer& w) { QTest::mouseClick(w.cmdDrop, Qt::LeftButton); });
    fx.send(QStringLiteral("25"));
    const int datagramsBefore = fx.network.sent();
    fx.settle();
    QCOMPARE(seen.opened, 1);
    QCOMPARE(seen.text, kQuitText);
    // The drop button's sound (then the name window's, for a first deal).
    QCOMPARE(fx.soundsSince(seen.soundsAtOpen).value(0), int{Sfx::SoftPop});
    CHECK(expectDropped(fx));
    for (std::size_t n = opponentFirstLife; n < opponentFirstLife + 6; ++n)
        QVERIFY(board.imgLives(n)->isHidden());
    for (std::size_t n = ownFirstLife; n < ownFirstLife + 6; ++n)
        QCOMPARE(!board.imgLives(n)->isHidden(), bool(ownLifeShown[n - ownFirstLife]));
    QCOMPARE(opponentName.caption(), opponentNameText);
    QCOMPARE(opponentScore.caption(), opponentScoreText);
    if (ownPlayerHasLives) {
        QVERIFY(board.cmdBeginRound->isVisible());
        QCOMPARE(g.gStatusText, ownName + QStringLiteral("--> Round-1 "));
        const auto tiles =
            std::count_if(g.gPieces.begin(), g.gPieces.end(), [](const PieceRecord& r) { return r.Kind != NoTile; });
        QCOMPARE(int(tiles), 2 * g.gPairsLeft);
    } else {
        // Nobody has lives left: the game ends as with the loss of the last life.
        QCOMPARE(fx.pump.pendingExpectations(), 0);
        QVERIFY(readFile(fx.p.iniPath()).contains(",2100;" + ownName.toLatin1()));
        QVERIFY(g.gGameOver);
        QVERIFY(board.lblStatistics->isVisible());
        QVERIFY(board.lblStatistics->text().contains(ownName + QStringLiteral("'s Performance:")));
        QVERIFY(board.lblStatistics->text().contains(QStringLiteral("Score = 2100")));
        QVERIFY(board.cmdBeginRound->isHidden());
        for (std::size_t n = 1; n <= 25; ++n)
            QVERIFY(board.imgPiece(n)->isHidden());
        QCOMPARE(g.gStatusText, statusTextBefore);
    }

    // Nothing more goes out, and no wait starts: not from the Test button,
    // not from Enter in the chat box, not from time passing.
    const std::size_t sounds = fx.played().size();
    const QString statusAfterDrop = fx.status();
    clickTest(fx);
    QVERIFY(!board.tmrTestConnection.Enabled());
    QCOMPARE(g.gTestTries, 0);
    QTest::keyClicks(board.txtMessage, QStringLiteral("still there?"));
    QTest::keyClick(board.txtMessage, Qt::Key_Return);
    fx.run(30.0);
    QCOMPARE(fx.network.sent(), datagramsBefore);
    QCOMPARE(fx.takeSent(), QStringList());
    QCOMPARE(fx.soundsSince(sounds), Sounds{});
    QCOMPARE(fx.status(), statusAfterDrop);
    QCOMPARE(windowsShown(fx), 1);

    if (ownPlayerHasLives)
        return;
    if (!master) {
        // The button bar starts the next game.
        fx.driver().answerName(ownName);
        fx.driver().clickButtonBar(1);
        QCOMPARE(g.gGameType, GameTypeOnePlayer);
        QVERIFY(board.cmdBeginRound->isVisible());
        return;
    }
    // The master links again: his game is over, so the slave is told of the new one before the deal.
    QStringList linking;
    QVERIFY(fx.linkAsMaster(ownName, &linking));
    const QStringList sent = linking.filter(QRegularExpression(QStringLiteral("^(29|11)")));
    QCOMPARE(sent.value(0), QStringLiteral("29"));
    QVERIFY(sent.value(1).startsWith(QStringLiteral("11")));
}

void LostPlayer::dropEndsBothWaits_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("while the turn-over waits for its acknowledgement") << "turn-over";
    QTest::newRow("while a connection test waits for its reply") << "test";
    QTest::newRow("while the Test click's sound plays") << "test click";
}

void LostPlayer::dropEndsBothWaits()
{
    QFETCH(QString, when);
    ScriptedPeer fx;
    frmGameBoard& board = fx.board();
    LostWindowSeen seen;
    fx.expectLostWindow(seen);
    if (when == QLatin1String("turn-over")) {
        CHECK(masterAwaitingAcknowledgement(fx));
    } else if (when == QLatin1String("test")) {
        CHECK(masterWatching(fx));
        clickTest(fx);
        QVERIFY(board.tmrTestConnection.Enabled());
    } else {
        CHECK(masterWatching(fx));
        // The quit is handed in during the pass over pending events that the click's sound makes.
        fx.handInDuring(Sfx::SoftPop, QStringLiteral("25"));
        clickTest(fx);
        fx.sound.onPlay = nullptr;
        QVERIFY(fx.handedIn);
        QCOMPARE(seen.opened, 1);
        QCOMPARE(fx.g().gTestTries, 0);
        QVERIFY(fx.status() != QStringLiteral("Testing Your Connection"));
    }
    if (seen.opened == 0) {
        fx.run(1.0);
        fx.send(QStringLiteral("25"));
        fx.settle();
    }
    fx.takeSent();
    QCOMPARE(seen.opened, 1);
    QVERIFY(!board.tmrEndRound.Enabled());
    QVERIFY(!board.tmrTestConnection.Enabled());
    const std::size_t sounds = fx.played().size();
    const QString statusAfterDrop = fx.status();
    fx.run(30.0);
    QCOMPARE(fx.takeSent(), QStringList());
    QCOMPARE(fx.soundsSince(sounds), Sounds{});
    QCOMPARE(fx.status(), statusAfterDrop);
    QCOMPARE(windowsShown(fx), 1);
}

void LostPlayer::reconnectTriesThreeTimesMoreThenAsksAgain_data()
{
    QTest::addColumn<bool>("afterTurnOver");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("firstResendText");
    QTest::addColumn<Sounds>("resendSounds");
    QTest::newRow("after the turn-over wait: the same request")
        << true << "21221" << "Opponent Isn't Responding, Trying Again" << Sounds{Sfx::UhOh, Sfx::UhOh};
    // No request waits for an answer: one sent now would hand the other computer a turn.
    QTest::newRow("after a failed test: the link tested again")
        << false << "241" << "No Reply From Opponent, Trying Again" << Sounds{};
}

void LostPlayer::reconnectTriesThreeTimesMoreThenAsksAgain()
{
    QFETCH(bool, afterTurnOver);
    QFETCH(QString, request);
    QFETCH(QString, firstResendText);
    QFETCH(Sounds, resendSounds);
    ScriptedPeer fx;
    frmGameBoard& board = fx.board();
    if (afterTurnOver) {
        CHECK(masterAwaitingAcknowledgement(fx));
    } else {
        // The slave watches the master's round: player 1 is current, player 2 has 3 lives.
        QVERIFY(fx.linkAsSlave());
        clickTest(fx);
        fx.driver().answerName(QStringLiteral("Bob")); // the final drop deals for player 2
    }
    std::size_t soundsAtClick = 0;
    struct AfterClick {
        QStringList sent;
        QString status;
        bool waiting = false;
        std::int16_t tries = -1;
    } afterClick;
    LostWindowSeen first;
    fx.expectLostWindow(first, [&](frmDeadPlayer& w) {
        fx.takeSent();
        soundsAtClick = fx.played().size();
        QTest::mouseClick(w.cmdRestore, Qt::LeftButton);
    });
    fx.run(18.1);
    QCOMPARE(first.opened, 1);
    QCOMPARE(first.text, kNoReplyText);
    const double r = first.at; // the choice is made as the window opens
    const platform::Timer& wait = afterTurnOver ? board.tmrEndRound : board.tmrTestConnection;
    afterClick = {fx.takeSent(), fx.status(), wait.Enabled(), afterTurnOver ? fx.g().gTurnTries : fx.g().gTestTries};
    QCOMPARE(fx.soundsSince(soundsAtClick), Sounds{Sfx::SoftPop});
    QCOMPARE(fx.g().gGameType, GameTypeLinked);
    QVERIFY(fx.p->link().udpConnect.Active());
    QCOMPARE(afterClick.sent, QStringList{request});
    QCOMPARE(afterClick.status, kReconnecting);
    QVERIFY(afterClick.waiting);
    QCOMPARE(afterClick.tries, afterTurnOver ? 0 : 1);
    QVERIFY(!(afterTurnOver ? board.tmrTestConnection : board.tmrEndRound).Enabled());

    // The wait starts again from its beginning.
    const std::size_t sounds = fx.played().size();
    fx.runUntilTime(r, 5.9);
    QCOMPARE(fx.takeSent(), QStringList());
    QCOMPARE(fx.status(), kReconnecting);
    fx.runUntilTime(r, 6.1);
    QCOMPARE(fx.takeSent(), QStringList{request});
    QCOMPARE(fx.status(), firstResendText);
    fx.runUntilTime(r, 12.1);
    QCOMPARE(fx.takeSent(), QStringList{request});
    QCOMPARE(fx.status(), QStringLiteral("Still No Reply, Trying 1 More Time"));
    QCOMPARE(fx.soundsSince(sounds), resendSounds);

    // A window of its own, which drops again when closed by its close box.
    LostWindowSeen second;
    fx.expectLostWindow(second);
    fx.runUntilTime(r, 18.1);
    QCOMPARE(second.opened, 1);
    QVERIFY(sameTime(second.at, r + 18.0));
    QCOMPARE(second.text, kNoReplyText);
    QVERIFY(second.dropChosenAtOpen);
    QCOMPARE(windowsShown(fx), 2);
    CHECK(expectDropped(fx));
}

void LostPlayer::reconnectThatIsAnsweredKeepsTheLink()
{
    ScriptedPeer fx;
    frmGameBoard& board = fx.board();
    CHECK(masterAwaitingAcknowledgement(fx));
    LostWindowSeen seen;
    fx.expectLostWindow(seen, [](frmDeadPlayer& w) { QTest::mouseClick(w.cmdRestore, Qt::LeftButton); });
    fx.run(18.1);
    QCOMPARE(seen.opened, 1);
    // The request went out at 0, 6 and 12 s, and with the reconnect at 18 s.
    QCOMPARE(fx.takeSent(), QStringList(3, QStringLiteral("21221")));
    QCOMPARE(fx.status(), kReconnecting);
    fx.run(1.0);
    fx.send(QStringLiteral("2122"));
    fx.settle();
    QVERIFY(!board.tmrEndRound.Enabled());
    QVERIFY(board.cmdTestConnection->isEnabled());
    QCOMPARE(fx.status(), kReconnecting);
    QCOMPARE(fx.g().gGameType, GameTypeLinked);
    QCOMPARE(fx.g().gLives2, 3);
    QVERIFY(fx.p->link().udpConnect.Active());
    fx.run(30.0);
    QCOMPARE(fx.takeSent(), QStringList());
    QCOMPARE(windowsShown(fx), 1);
}

void LostPlayer::quitDuringOwnRoundLetsThatRoundPlayOn_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("while the round waits for its begin click") << "waiting";
    QTest::newRow("while the round runs") << "running";
    QTest::newRow("while the round's end pays its bonus") << "ending";
}

void LostPlayer::quitDuringOwnRoundLetsThatRoundPlayOn()
{
    QFETCH(QString, when);
    ScriptedPeer fx;
    QVERIFY(fx.linkAsMaster());
    GameState& g = fx.g();
    frmGameBoard& board = fx.board();
    const QString dealt = g.gDealText;
    LostWindowSeen seen;
    fx.expectLostWindow(seen);
    int datagramsAtQuit = -1;
    const auto quit = [&] {
        fx.send(QStringLiteral("25"));
        datagramsAtQuit = fx.network.sent();
    };

    if (when == QLatin1String("waiting")) {
        quit();
        fx.settle();
        QCOMPARE(g.gDealText, dealt);
        QVERIFY(board.cmdBeginRound->isVisible());
        QVERIFY(board.tmrBeginButton.Enabled());
        fx.driver().clickBegin();
        fx.findAllPairs();
    } else if (when == QLatin1String("running")) {
        fx.driver().clickBegin();
        fx.run(1.0);
        quit();
        fx.settle();
        QCOMPARE(g.gDealText, dealt);
        QVERIFY(g.gRoundRunning);
        QVERIFY(board.tmrRound.Enabled());
        fx.findAllPairs();
    } else {
        fx.driver().clickBegin();
        bool dealtAgainMidway = true;
        fx.sound.onPlay = [&](int id) {
            if (id != Sfx::Purchase || g.gRoundRunning)
                return;
            // The first bonus cell: the last pair's sound came while the round still ran.
            if (datagramsAtQuit < 0)
                quit();
            // The next one, after the drop: nothing may have been dealt under the bonus.
            else if (seen.opened == 1 && dealtAgainMidway)
                dealtAgainMidway = g.gDealText != dealt || board.cmdBeginRound->isVisible();
        };
        fx.findAllPairs();
        QVERIFY(datagramsAtQuit >= 0);
        QVERIFY(!dealtAgainMidway);
    }
    QCOMPARE(seen.opened, 1);
    QCOMPARE(seen.text, kQuitText);
    CHECK(expectDropped(fx));
    QCOMPARE(fx.network.sent(), datagramsAtQuit);
    // The round that was under way was played out, and only then the next one dealt.
    QVERIFY(g.gDealText != dealt);
    QCOMPARE(g.gRound1, 2);
    QVERIFY(board.cmdBeginRound->isVisible());
    QVERIFY(g.gStatusText.startsWith(QStringLiteral("Ann--> Round-2 ")));
    fx.run(30.0);
    QCOMPARE(windowsShown(fx), 1);
    QCOMPARE(fx.network.sent(), datagramsAtQuit);
}

void LostPlayer::dropWhileOwnFirstDealAsksTheNameDealsOnce()
{
    ScriptedPeer fx;
    QVERIFY(fx.linkAsSlave());
    GameState& g = fx.g();
    const double c = fx.pump.nowSeconds();
    // A connection test that the master does not answer...
    clickTest(fx);
    // ...while the master's turn-over makes this computer deal its first
    // round, whose name window is still open when the test fails at 18 s.
    fx.pump.expectModal(QStringLiteral("frmNameEntry"), [&](QWidget& window) {
        auto& w = static_cast<frmNameEntry&>(window);
        fx.pump.after(c + 20.0 - fx.pump.nowSeconds(), [&] {
            w.txtNameEntry->setText(QStringLiteral("Bob"));
            QTest::mouseClick(w.cmdNameEntry, Qt::LeftButton);
        });
    });
    fx.driver().answerName(QStringLiteral("Bob")); // a second name window, should one open
    LostWindowSeen seen;
    fx.expectLostWindow(seen);
    fx.run(1.0);
    fx.send(QStringLiteral("21231"));
    fx.runUntilTime(c, 21.0);
    QCOMPARE(seen.opened, 1);
    QVERIFY(sameTime(seen.at, c + 18.0));
    CHECK(expectDropped(fx));
    QCOMPARE(g.gName2, QStringLiteral("Bob"));
    QVERIFY(fx.board().cmdBeginRound->isVisible());
    // The deal under way goes on once the name is in; the drop deals nothing more.
    QCOMPARE(int(fx.pump.modalsShown().count(QStringLiteral("frmNameEntry"))), 1);
    const auto tiles =
        std::count_if(g.gPieces.begin(), g.gPieces.end(), [](const PieceRecord& r) { return r.Kind != NoTile; });
    QCOMPARE(int(tiles), 2 * g.gPairsLeft);
}

void LostPlayer::quitAfterTheGameIsOverEndsTheLinkQuietly()
{
    ScriptedPeer fx;
    CHECK(masterWatching(fx));
    fx.g().gGameOver = true; // as the end of the whole game leaves it
    const std::size_t sounds = fx.played().size();
    fx.send(QStringLiteral("25"));
    fx.run(1.0);
    QCOMPARE(windowsShown(fx), 0);
    QCOMPARE(fx.soundsSince(sounds), Sounds{});
    QCOMPARE(fx.g().gGameType, GameTypeLocal);
    QVERIFY(!fx.g().SlaveConnectFlag);
    QVERIFY(!fx.p->link().udpConnect.Active());
    QCOMPARE(fx.board().heightTwips(), 6350);
    QVERIFY(fx.board().imgButtonBar(1)->isEnabled());
    QVERIFY(fx.board().imgButtonBar(2)->isEnabled());
}

void LostPlayer::reasonThatComesWhileTheWindowIsOpenIsShownInIt_data()
{
    QTest::addColumn<bool>("quitComesSecond");
    QTest::newRow("a quit while the no-reply window waits") << true;
    QTest::newRow("no reply while the quit window waits") << false;
}

void LostPlayer::reasonThatComesWhileTheWindowIsOpenIsShownInIt()
{
    QFETCH(bool, quitComesSecond);
    ScriptedPeer fx;
    CHECK(masterAwaitingAcknowledgement(fx));
    const double t0 = fx.pump.nowSeconds();
    struct Look {
        QString text;
        bool restoreEnabled = false;
        bool dropEnabled = false;
    };
    Look before;
    Look after;
    const auto look = [](frmDeadPlayer& w) {
        return Look{w.lblDeadPlayer->caption(), w.cmdRestore->isEnabled(), w.cmdDrop->isEnabled()};
    };
    // The window opens at 18 s for no reply, then the quit comes at 19 s; or
    // it opens at 1 s for the quit, then the wait's third time-out comes at
    // 18 s. The window is looked at on each side of the second reason.
    const double secondReasonAt = quitComesSecond ? 19.0 : 18.0;
    fx.pump.expectModal(kDeadPlayer, [&](QWidget& window) {
        auto& w = static_cast<frmDeadPlayer&>(window);
        fx.pump.after(t0 + secondReasonAt - 0.5 - fx.pump.nowSeconds(), [&] { before = look(w); });
        if (quitComesSecond)
            fx.pump.after(t0 + secondReasonAt - fx.pump.nowSeconds(), [&] { fx.send(QStringLiteral("25")); });
        fx.pump.after(t0 + secondReasonAt + 0.5 - fx.pump.nowSeconds(), [&] {
            const ClosesOnExit closer(w);
            after = look(w);
        });
    });
    if (!quitComesSecond) {
        // The wait goes on behind the window: its third time-out at 18 s is the second reason.
        fx.run(1.0);
        fx.send(QStringLiteral("25"));
    }
    fx.runUntilTime(t0, 20.0);
    QCOMPARE(windowsShown(fx), 1);
    const Look noReply{kNoReplyText, true, true};
    const Look quit{kQuitText, false, true};
    const Look& first = quitComesSecond ? noReply : quit;
    const Look& second = quitComesSecond ? quit : noReply;
    QCOMPARE(before.text, first.text);
    QCOMPARE(before.restoreEnabled, first.restoreEnabled);
    QCOMPARE(after.text, second.text);
    QCOMPARE(after.restoreEnabled, second.restoreEnabled);
    QVERIFY(after.dropEnabled);
    CHECK(expectDropped(fx));
}

void LostPlayer::reconnectChosenAsTheOpponentQuitsDrops()
{
    ScriptedPeer fx;
    CHECK(masterAwaitingAcknowledgement(fx));
    QString textAtClose;
    fx.pump.expectModal(kDeadPlayer, [&](QWidget& window) {
        auto& w = static_cast<frmDeadPlayer&>(window);
        const ClosesOnExit closer(w);
        fx.takeSent();
        // The quit is handed in during the pass over pending events that the click's sound makes.
        fx.handInDuring(Sfx::SoftPop, QStringLiteral("25"), [&] { textAtClose = w.lblDeadPlayer->caption(); });
        QTest::mouseClick(w.cmdRestore, Qt::LeftButton);
        fx.sound.onPlay = nullptr;
    });
    fx.run(18.1);
    QVERIFY(fx.handedIn);
    QCOMPARE(textAtClose, kQuitText);
    QCOMPARE(windowsShown(fx), 1);
    // The opponent is gone: no reconnect goes out to him.
    QCOMPARE(fx.takeSent(), QStringList());
    CHECK(expectDropped(fx));
}

void LostPlayer::programEndWhileTheWindowIsOpenChoosesNothing()
{
    ScriptedPeer fx;
    CHECK(masterAwaitingAcknowledgement(fx));
    fx.pump.expectModal(kDeadPlayer, [&](QWidget&) { fx.board().close(); });
    fx.run(18.1);
    QCOMPARE(fx.p.endCount, 1);
    QCOMPARE(windowsShown(fx), 1);
    // Neither a drop nor a reconnect: the quit went out, then the link closed.
    const QStringList sent = fx.takeSent();
    QCOMPARE(sent.last(), QStringLiteral("25"));
    QCOMPARE(int(sent.count(QStringLiteral("21221"))), 2); // the resends at 6 and 12 s
    QCOMPARE(fx.g().gGameType, GameTypeLinked);
    QVERIFY(!fx.p->link().udpConnect.Active());
    QVERIFY(!fx.board().tmrEndRound.Enabled());
    fx.run(30.0);
    QCOMPARE(fx.takeSent(), QStringList());
}

QTEST_MAIN(LostPlayer)
#include "tst_lost_player.moc"
