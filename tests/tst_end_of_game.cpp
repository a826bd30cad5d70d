// The end of a player's game: the high-score chance, the end of the whole game
// and the statistics panel.
#include "link/LinkControls.h"
#include "records/frmHighScores.h"
#include "support/TestProgram.h"

#include <QUdpSocket>
#include <QtTest>

using namespace qz;
using qz::test::ClosesOnExit;
using qz::test::readFile;
using qz::test::TestProgram;
using qz::test::writeFile;

namespace {
// The window caption without a score. The best score is appended to it, so an empty table gives
// exactly this text.
const QString kCaption = QStringLiteral(" QUORRIN' ZIBBO               HighScore: ");
// Five records, best first, each as date, score and name. The test score of 1500 fits between
// Bea's 2000 and Abe's 1000, so it takes fifth place and pushes Abe out.
const QByteArray kFullTable = "[HiScores]\r\n"
                              "Score1=1/1/2026,5000;Eve\r\n"
                              "Score2=1/2/2026,4000;Dan\r\n"
                              "Score3=1/3/2026,3000;Cat\r\n"
                              "Score4=1/4/2026,2000;Bea\r\n"
                              "Score5=1/5/2026,1000;Abe\r\n";

// The cast is unchecked. It holds because the handlers that use it are registered for the window
// named "frmHighScores".
frmHighScores& asWindow(QWidget& w)
{
    return static_cast<frmHighScores&>(w);
}

// Puts a line break between lines but none after the last. An empty first text therefore gives a
// leading line break, as the statistics panel has.
QString lines(std::initializer_list<const char*> texts)
{
    QStringList all;
    for (const char* text : texts)
        all << QString::fromLatin1(text);
    return all.join(QStringLiteral("\r\n"));
}

// The state in which a player's game ends. The defaults describe a one-player game with no lives
// left, so setUp({}) is enough for tests that don't care about the game type.
struct Game {
    std::int16_t type = GameTypeOnePlayer;
    bool master = true;
    std::int16_t current = 1;
    std::int16_t lives1 = 0;
    std::int16_t lives2 = 0;
};
} // namespace

// Tests of FinishPlayerGame and ShowStatistics. A test calls make(), writes a score file if it
// needs one, calls setUp(), queues the windows it expects and then finishes the game. The queue
// must be filled before FinishPlayerGame, because the windows open and close inside that call.
class EndOfGameTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup();

    void whoGetsTheChance_data();
    void whoGetsTheChance();
    void qualifyingScoreShowsOnlyEntryWindow();
    void scoreThatDoesNotQualifyShowsTableViewOnlyOnce();
    void closingEntryWindowShowsNoSecondWindow();
    void entryRefreshesCaption();
    void commandLineReplacesOfferedScore_data();
    void commandLineReplacesOfferedScore();
    void statisticsText_data();
    void statisticsText();
    void finishShowsStatisticsAndClickHidesThem_data();
    void finishShowsStatisticsAndClickHidesThem();
    void gameOverGoesToTheOtherComputerAfterTheTables_data();
    void gameOverGoesToTheOtherComputerAfterTheTables();
    void secondCallDoesNothing();
    void damagedFileShowsNoWindowButGameEnds_data();
    void damagedFileShowsNoWindowButGameEnds();
    void programEndingDuringTableStopsThere();

private:
    void make(const QString& commandLine = {});
    void setUp(const Game& game);
    // Answers the next window in entry mode: enters the score as offered.
    void expectEntry(QString* offered = nullptr, QString* name = nullptr);
    void expectView();

    std::unique_ptr<platform::VirtualEventPump> pump_;
    std::unique_ptr<TestProgram> p_;
    GameState& g() { return p_->g(); }
    frmGameBoard& f() { return p_->board(); }
    Program& program() { return **p_; }
};

// Creates the pump, sets its clock and only then starts the program. The fixed date is what new
// records carry, as 5/20/2026. A score file written after make() is not yet in the caption, as the
// program has already started.
void EndOfGameTest::make(const QString& commandLine)
{
    pump_ = std::make_unique<platform::VirtualEventPump>();
    pump_->virtualClock().setStart(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
    p_ = std::make_unique<TestProgram>(*pump_, commandLine);
    program().start();
}

// Runs after each test and each data row. A queued window that never opened fails the test here.
// The program is destroyed before the pump it works on; the check for null covers a test that
// never called make().
void EndOfGameTest::cleanup()
{
    if (pump_)
        QCOMPARE(pump_->pendingExpectations(), 0);
    p_.reset();
    pump_.reset();
}

// Writes the state of a game in progress directly instead of playing one. The two players have
// different names and scores, so a test can see whose result was offered.
void EndOfGameTest::setUp(const Game& game)
{
    g().gGameType = game.type;
    g().gIsMaster = game.master;
    g().gCurrentPlayer = game.current;
    g().gLives1 = game.lives1;
    g().gLives2 = game.lives2;
    g().gName1 = QStringLiteral("Ann");
    g().gName2 = QStringLiteral("Ben");
    g().gScore1 = 1500;
    g().gScore2 = 900;
    // Starts as true so that a qualifying score can be seen to turn it to false.
    g().gScoreViewOnly = true;
    // As during a game: buttons 1 and 2 off, the board showing, the test button on.
    f().imgButtonBar(1)->setEnabled(false);
    f().imgButtonBar(2)->setEnabled(false);
    // On for both sides of a linked game, so that the slave row of whoGetsTheChance can see it
    // being turned off.
    f().cmdTestConnection->setEnabled(game.type == GameTypeLinked);
    for (auto* piece : f().imgPiece)
        piece->show();
}

// Both pointers may be null. They are written while the window is open, during FinishPlayerGame,
// so the strings they point to must live until that call returns.
void EndOfGameTest::expectEntry(QString* offered, QString* name)
{
    pump_->expectModal("frmHighScores", [offered, name](QWidget& w) {
        // Declared first because a failing QVERIFY leaves the handler at once, and the window must
        // not stay open then.
        const ClosesOnExit guard(w);
        frmHighScores& window = asWindow(w);
        // A visible btnNewScore with a hidden btnOK marks entry mode; expectView checks for the
        // reverse.
        QVERIFY(window.btnNewScore->isVisible());
        QVERIFY(window.btnOK->isHidden());
        if (offered)
            *offered = window.txtScore->text();
        if (name)
            *name = window.txtName->text();
        // The order matters: btnOK is hidden until the new score has been taken.
        QTest::mouseClick(window.btnNewScore, Qt::LeftButton);
        QTest::mouseClick(window.btnOK, Qt::LeftButton);
    });
}

// Expects the table without a chance to enter a name, and closes it with btnOK.
void EndOfGameTest::expectView()
{
    pump_->expectModal("frmHighScores", [](QWidget& w) {
        const ClosesOnExit guard(w);
        frmHighScores& window = asWindow(w);
        QVERIFY(window.txtName->isHidden());
        QVERIFY(window.btnNewScore->isHidden());
        QVERIFY(window.btnOK->isVisible());
        QTest::mouseClick(window.btnOK, Qt::LeftButton);
    });
}

void EndOfGameTest::whoGetsTheChance_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("master");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("lives1");
    QTest::addColumn<int>("lives2");
    QTest::addColumn<QString>("offeredName");
    QTest::addColumn<QString>("offeredScore");
    QTest::addColumn<bool>("over");
    QTest::addColumn<bool>("newGameButtons");
    QTest::addColumn<bool>("testButton");

    // The whole game is over at once in a one-player or linked game, but in a local game only when
    // both players have no lives left. The new-game buttons come back only when the game is over,
    // and not on the slave.
    QTest::newRow("one player") << 1 << true << 1 << 0 << 0 << "Ann" << "1500" << true << true << false;
    QTest::newRow("local, player 1 out first") << 2 << true << 1 << 0 << 2 << "Ann" << "1500" << false << false
                                               << false;
    QTest::newRow("local, player 2 out first") << 2 << true << 2 << 1 << 0 << "Ben" << "900" << false << false
                                               << false;
    QTest::newRow("local, player 2 out last") << 2 << true << 2 << 0 << 0 << "Ben" << "900" << true << true << false;
    QTest::newRow("linked master") << 3 << true << 1 << 0 << 0 << "Ann" << "1500" << true << true << true;
    QTest::newRow("linked slave") << 3 << false << 2 << 0 << 0 << "Ben" << "900" << true << false << false;
}

// No score file is written, so the table is empty and even 900 qualifies. That gives an entry
// window in every row, and the offered name and score show which player was picked.
void EndOfGameTest::whoGetsTheChance()
{
    QFETCH(int, type);
    QFETCH(bool, master);
    QFETCH(int, current);
    QFETCH(int, lives1);
    QFETCH(int, lives2);
    QFETCH(QString, offeredName);
    QFETCH(QString, offeredScore);
    QFETCH(bool, over);
    QFETCH(bool, newGameButtons);
    QFETCH(bool, testButton);
    make();
    setUp({static_cast<std::int16_t>(type), master, static_cast<std::int16_t>(current),
           static_cast<std::int16_t>(lives1), static_cast<std::int16_t>(lives2)});
    QString name;
    QString score;
    expectEntry(&score, &name);

    program().FinishPlayerGame().nothingToCheck();

    QCOMPARE(pump_->modalsShown(), QStringList{"frmHighScores"});
    QCOMPARE(name, offeredName);
    QCOMPARE(score, offeredScore);
    QCOMPARE(g().gGameOver, over);
    QCOMPARE(f().imgButtonBar(1)->isEnabled(), newGameButtons);
    QCOMPARE(f().imgButtonBar(2)->isEnabled(), newGameButtons);
    QCOMPARE(f().cmdTestConnection->isEnabled(), testButton);
    // The board stays visible while the other local player still has lives, and is hidden once the
    // whole game is over. The statistics panel does the opposite.
    for (auto* piece : f().imgPiece)
        QCOMPARE(piece->isHidden(), over);
    QCOMPARE(f().lblStatistics->isVisible(), over);
    QCOMPARE(f().lblStatistics->isEnabled(), over);
}

void EndOfGameTest::qualifyingScoreShowsOnlyEntryWindow()
{
    make();
    writeFile(p_->iniPath(), kFullTable);
    setUp({});
    expectEntry();
    program().FinishPlayerGame().nothingToCheck();
    QCOMPARE(pump_->modalsShown(), QStringList{"frmHighScores"});
    const QByteArray file = readFile(p_->iniPath());
    // 1500 comes after Bea's 2000, so the new record is the fifth, with the date of the virtual
    // clock. The records above it stay as they were.
    QVERIFY(file.contains("Score3=1/3/2026,3000;Cat\r\nScore4=1/4/2026,2000;Bea\r\nScore5=5/20/2026,1500;Ann\r\n"));
    QVERIFY(!file.contains("Abe"));
    QVERIFY(!g().gScoreViewOnly);
    QVERIFY(g().gGameOver);
}

void EndOfGameTest::scoreThatDoesNotQualifyShowsTableViewOnlyOnce()
{
    make();
    writeFile(p_->iniPath(), kFullTable);
    setUp({});
    g().gScore1 = 1000; // ties with the fifth: refused
    expectView();
    program().FinishPlayerGame().nothingToCheck();
    QCOMPARE(pump_->modalsShown(), QStringList{"frmHighScores"});
    QVERIFY(g().gScoreViewOnly);
    // Viewing the table must not rewrite the file, so it is compared byte for byte.
    QCOMPARE(readFile(p_->iniPath()), kFullTable);
    QVERIFY(g().gGameOver);
}

void EndOfGameTest::closingEntryWindowShowsNoSecondWindow()
{
    make();
    writeFile(p_->iniPath(), kFullTable);
    setUp({});
    // Closes the window without entering anything, which expectEntry would do. Giving up the entry
    // must not bring up the table as a second window, must not change the file and must not stop
    // the end of the game.
    pump_->expectModal("frmHighScores", [](QWidget& w) { w.close(); });
    program().FinishPlayerGame().nothingToCheck();
    QCOMPARE(pump_->modalsShown(), QStringList{"frmHighScores"});
    QCOMPARE(readFile(p_->iniPath()), kFullTable);
    QVERIFY(g().gGameOver);
    QVERIFY(f().lblStatistics->isVisible());
}

void EndOfGameTest::entryRefreshesCaption()
{
    make();
    setUp({});
    // There is no score file yet, so the caption ends without a number. The entry of 1500 becomes
    // the best score and must appear without a restart.
    QCOMPARE(f().windowTitle(), kCaption);
    expectEntry();
    program().FinishPlayerGame().nothingToCheck();
    QCOMPARE(f().windowTitle(), kCaption + "1500");
}

// A command line that is a whole number, apart from blanks around it, replaces the offered score.
// Anything else falls back to 777, the player's real score.
void EndOfGameTest::commandLineReplacesOfferedScore_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("offered");
    QTest::newRow("150000") << "150000" << 150000;
    QTest::newRow("blanks around") << " 42 " << 42;
    QTest::newRow("letters") << "abc" << 777;
    QTest::newRow("number then letters") << "42abc" << 777;
    QTest::newRow("empty") << "" << 777;
    QTest::newRow("blanks only") << "   " << 777;
    // A half goes to the even neighbour: 2.5 gives 2, but 3.5 gives 4. The accuracy in the
    // statistics rounds differently, with halves going up.
    QTest::newRow("2.5 to even") << "2.5" << 2;
    QTest::newRow("3.5 to even") << "3.5" << 4;
    QTest::newRow("signed") << "-75" << -75;
    QTest::newRow("plus sign") << "+12" << 12;
    // The limits of a 32-bit signed number are still accepted; one step beyond either of them
    // falls back to the real score instead of wrapping round.
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << std::numeric_limits<int>::min();
    QTest::newRow("beyond 32 bits") << "2147483648" << 777;
    QTest::newRow("below 32 bits") << "-2147483649" << 777;
    QTest::newRow("far beyond") << "99999999999999999999" << 777;
}

void EndOfGameTest::commandLineReplacesOfferedScore()
{
    QFETCH(QString, commandLine);
    QFETCH(int, offered);
    make(commandLine);
    setUp({});
    g().gScore1 = 777;
    g().gRound1 = 3;
    // Tests the function alone first, then the same value through the window and into the file.
    // The table is empty, so negative offers are entered too.
    QCOMPARE(program().OfferedScore(777), offered);

    QString shown;
    expectEntry(&shown);
    program().FinishPlayerGame().nothingToCheck();
    QCOMPARE(shown, QString::number(offered));
    QVERIFY(readFile(p_->iniPath()).contains("," + QByteArray::number(offered) + ";Ann"));
    // Only the offer changes: the player's score stays real.
    QCOMPARE(g().gScore1, 777);
    QVERIFY(f().lblStatistics->text().contains("Score = 777      Round = 3"));
}

// The score is padded to nine characters and the accuracy to six, including its percent sign.
// 12250 gets four blanks, while a nine-digit score leaves no blank before "Round".
void EndOfGameTest::statisticsText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name1");
    QTest::addColumn<int>("score1");
    QTest::addColumn<int>("round1");
    QTest::addColumn<int>("hits1");
    QTest::addColumn<int>("misses1");
    QTest::addColumn<QString>("expected");

    const char* head1 = "";
    const char* head2 = "          GAME STATISTICS";
    const char* head3 = "------------------------------------------------";
    // Accuracy is hits divided by hits plus misses: 20 of 30 is 66.67, shown as 67%.
    QTest::newRow("example") << 1 << "Player1" << 12250 << 4 << 20 << 10
                             << lines({head1, head2, head3, "Player1's Performance:", "Score = 12250    Round = 4",
                                       "Accuracy = 67%   Ratio = 20/30"});
    QTest::newRow("negative score, no pair")
        << 1 << "Player1" << -150 << 1 << 0 << 2
        << lines({head1, head2, head3, "Player1's Performance:", "Score = -150     Round = 1",
                  "Accuracy = 0%    Ratio = 0/2"});
    // With no hits and no misses the divisor would be 0; the panel must show 0% and 0/0.
    QTest::newRow("no pair, no miss") << 1 << "Ann" << 0 << 1 << 0 << 0
                                      << lines({head1, head2, head3, "Ann's Performance:",
                                                "Score = 0        Round = 1", "Accuracy = 0%    Ratio = 0/0"});
    QTest::newRow("below one half") << 1 << "Ann" << 300 << 2 << 1 << 250
                                    << lines({head1, head2, head3, "Ann's Performance:",
                                              "Score = 300      Round = 2", "Accuracy = 0%    Ratio = 1/251"});
    // 1 of 8 is 12.5, which rounds up to 13%.
    QTest::newRow("half goes up") << 1 << "Ann" << 300 << 2 << 1 << 7
                                  << lines({head1, head2, head3, "Ann's Performance:", "Score = 300      Round = 2",
                                            "Accuracy = 13%   Ratio = 1/8"});
    QTest::newRow("just below half") << 1 << "Ann" << 300 << 2 << 2 << 1
                                     << lines({head1, head2, head3, "Ann's Performance:",
                                               "Score = 300      Round = 2", "Accuracy = 67%   Ratio = 2/3"});
    QTest::newRow("no miss") << 1 << "Ann" << 95000 << 12 << 60 << 0
                             << lines({head1, head2, head3, "Ann's Performance:", "Score = 95000    Round = 12",
                                       "Accuracy = 100%  Ratio = 60/60"});
    QTest::newRow("nine-digit score") << 1 << "Ann" << 123456789 << 9 << 1 << 1
                                      << lines({head1, head2, head3, "Ann's Performance:",
                                                "Score = 123456789Round = 9", "Accuracy = 50%   Ratio = 1/2"});
    // Local and linked games add a blank line and a second block for player 2, whose values
    // statisticsText sets.
    QTest::newRow("two players")
        << 2 << "Player1" << 12250 << 4 << 20 << 10
        << lines({head1, head2, head3, "Player1's Performance:", "Score = 12250    Round = 4",
                  "Accuracy = 67%   Ratio = 20/30", "", "Zed's Performance:", "Score = -150     Round = 1",
                  "Accuracy = 0%    Ratio = 0/2"});
    QTest::newRow("linked") << 3 << "Ann" << 0 << 1 << 0 << 0
                            << lines({head1, head2, head3, "Ann's Performance:", "Score = 0        Round = 1",
                                      "Accuracy = 0%    Ratio = 0/0", "", "Zed's Performance:",
                                      "Score = -150     Round = 1", "Accuracy = 0%    Ratio = 0/2"});
}

void EndOfGameTest::statisticsText()
{
    QFETCH(int, type);
    QFETCH(QString, name1);
    QFETCH(int, score1);
    QFETCH(int, round1);
    QFETCH(int, hits1);
    QFETCH(int, misses1);
    QFETCH(QString, expected);
    make();
    g().gGameType = static_cast<std::int16_t>(type);
    g().gName1 = name1;
    g().gScore1 = score1;
    g().gRound1 = static_cast<std::int16_t>(round1);
    g().gHits1 = hits1;
    g().gMisses1 = misses1;
    // Player 2 gets values in every row, also for one player, where the expected text proves that
    // they are left out.
    g().gName2 = QStringLiteral("Zed");
    g().gScore2 = -150;
    g().gRound2 = 1;
    g().gHits2 = 0;
    g().gMisses2 = 2;

    program().ShowStatistics();

    QCOMPARE(f().lblStatistics->text(), expected);
    QVERIFY(f().lblStatistics->isVisible());
    QVERIFY(f().lblStatistics->isEnabled());
}

void EndOfGameTest::finishShowsStatisticsAndClickHidesThem_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("lineCount");
    // Six lines are the blank one, the title, the rule and three for the player. A second player
    // adds a blank line and three more, which makes ten.
    QTest::newRow("one player") << 1 << 6;
    QTest::newRow("two players") << 2 << 10;
}

void EndOfGameTest::finishShowsStatisticsAndClickHidesThem()
{
    QFETCH(int, type);
    QFETCH(int, lineCount);
    make();
    setUp({static_cast<std::int16_t>(type), true, 1, 0, 0});
    expectEntry();
    program().FinishPlayerGame().nothingToCheck();
    const QString text = f().lblStatistics->text();
    QCOMPARE(text.split(QStringLiteral("\r\n")).size(), lineCount);
    QVERIFY(text.startsWith(QStringLiteral("\r\n          GAME STATISTICS\r\n")));
    QVERIFY(!text.endsWith(u'\n'));
    QVERIFY(f().lblStatistics->isVisible());

    // The click must also disable the panel, not just hide it.
    QTest::mouseClick(f().lblStatistics, Qt::LeftButton);
    QVERIFY(f().lblStatistics->isHidden());
    QVERIFY(!f().lblStatistics->isEnabled());
}

void EndOfGameTest::gameOverGoesToTheOtherComputerAfterTheTables_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("master");
    QTest::addColumn<QStringList>("sent");
    // Both sides of a linked game send "22" after the table has closed. In the other two game
    // types nothing may be sent, although the port is active in those rows too.
    QTest::newRow("linked master") << 3 << true << QStringList{"98closed", "22", "99end"};
    QTest::newRow("linked slave") << 3 << false << QStringList{"98closed", "22", "99end"};
    QTest::newRow("local") << 2 << true << QStringList{"98closed", "99end"};
    QTest::newRow("one player") << 1 << true << QStringList{"98closed", "99end"};
}

void EndOfGameTest::gameOverGoesToTheOtherComputerAfterTheTables()
{
    QFETCH(int, type);
    QFETCH(bool, master);
    QFETCH(QStringList, sent);
    make();
    QUdpSocket peer;
    // Port 0 lets the system choose a free port, which is why the remote port can be set only
    // after the bind.
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
    platform::UdpPort& udp = program().link().udpConnect;
    udp.setRemoteHost(QStringLiteral("127.0.0.1"));
    udp.setRemotePort(peer.localPort());
    udp.setActive(true);
    setUp({static_cast<std::int16_t>(type), master, static_cast<std::int16_t>(master ? 1 : 2), 0, 0});
    // A marker sent once the table has closed: the game-over message must come after it.
    pump_->expectModal("frmHighScores", [this](QWidget& w) {
        const ClosesOnExit guard(w);
        frmHighScores& window = asWindow(w);
        QTest::mouseClick(window.btnNewScore, Qt::LeftButton);
        QTest::mouseClick(window.btnOK, Qt::LeftButton);
        program().link().udpConnect.setDataToSend(QStringLiteral("98closed"));
    });
    program().FinishPlayerGame().nothingToCheck();
    program().link().udpConnect.setDataToSend(QStringLiteral("99end"));

    // Loopback keeps the order; reading up to the end marker needs no guessing at time.
    QStringList received;
    while (!received.contains(QStringLiteral("99end"))) {
        // Waits only when nothing is queued, because waitForReadyRead reports new arrivals and
        // could run into its timeout while datagrams already lie ready. Without any arrival for
        // five seconds the test fails instead of hanging.
        if (!peer.hasPendingDatagrams())
            QVERIFY(peer.waitForReadyRead(5000));
        // pendingDatagramSize returns -1 when there is no datagram; the lower limit of 0 keeps
        // that from becoming a negative array size.
        QByteArray datagram(static_cast<qsizetype>(std::max<qint64>(0, peer.pendingDatagramSize())), '\0');
        peer.readDatagram(datagram.data(), datagram.size());
        received << QString::fromLatin1(datagram);
    }
    QCOMPARE(received, sent);
}

void EndOfGameTest::secondCallDoesNothing()
{
    make();
    setUp({GameTypeLinked, true, 1, 0, 0});
    expectEntry();
    program().FinishPlayerGame().nothingToCheck();
    QVERIFY(g().gGameOver);
    const QString text = f().lblStatistics->text();
    const QByteArray file = readFile(p_->iniPath());
    const auto played = p_->sound.played;

    // The other computer's game-over message coming back: no window (none is expected), nothing changes.
    g().gScore1 = 99999;
    g().gCurrentPlayer = 2;
    f().imgButtonBar(1)->setEnabled(false);
    // Hides the panel first, so that a second showing would be noticed.
    program().StatisticsClick();
    program().FinishPlayerGame().nothingToCheck();
    QCOMPARE(pump_->modalsShown(), QStringList{"frmHighScores"});
    QVERIFY(f().lblStatistics->isHidden());
    QCOMPARE(f().lblStatistics->text(), text);
    QVERIFY(!f().imgButtonBar(1)->isEnabled());
    QCOMPARE(readFile(p_->iniPath()), file);
    QCOMPARE(p_->sound.played, played);
}

// The caption is less strict than the table. It takes the first record's score as plain text, so
// "lots" appears as it stands and a bad second record doesn't matter. With the semicolon before
// the comma no score is found, and the caption ends empty.
void EndOfGameTest::damagedFileShowsNoWindowButGameEnds_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("caption");
    QTest::newRow("semicolon before comma") << QByteArray("[HiScores]\r\nScore1=1/1/2026;5000,Eve\r\n") << kCaption;
    QTest::newRow("bad date further down")
        << QByteArray("[HiScores]\r\nScore1=1/1/2026,5000;Eve\r\nScore2=someday,10;Dan\r\n") << kCaption + "5000";
    QTest::newRow("bad score") << QByteArray("[HiScores]\r\nScore1=1/1/2026,lots;Eve\r\n") << kCaption + "lots";
}

// A file that cannot be read as a table costs the player the entry but must not block the end of
// the game: buttons, board and statistics change as usual, and the file stays untouched.
void EndOfGameTest::damagedFileShowsNoWindowButGameEnds()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, caption);
    make();
    writeFile(p_->iniPath(), file);
    setUp({GameTypeLocal, true, 2, 0, 0});
    program().FinishPlayerGame().nothingToCheck(); // no window is expected: one would fail the test
    QVERIFY(pump_->modalsShown().isEmpty());
    QVERIFY(g().gGameOver);
    QCOMPARE(f().windowTitle(), caption);
    QVERIFY(f().imgButtonBar(1)->isEnabled());
    QVERIFY(f().imgButtonBar(2)->isEnabled());
    for (auto* piece : f().imgPiece)
        QVERIFY(piece->isHidden());
    QVERIFY(f().lblStatistics->isVisible());
    QCOMPARE(f().lblStatistics->text().split(QStringLiteral("\r\n")).size(), 10);
    QCOMPARE(readFile(p_->iniPath()), file);
}

// Ending the program from inside the window must stop FinishPlayerGame when the window returns.
// The game is then not marked as over and no statistics appear.
void EndOfGameTest::programEndingDuringTableStopsThere()
{
    make();
    setUp({});
    pump_->expectModal("frmHighScores", [this](QWidget&) { program().EndProgram(); });
    program().FinishPlayerGame().nothingToCheck();
    QCOMPARE(p_->endCount, 1);
    QCOMPARE(pump_->modalsShown(), QStringList{"frmHighScores"});
    QVERIFY(!g().gGameOver);
    QVERIFY(f().lblStatistics->isHidden());
}

QTEST_MAIN(EndOfGameTest)
#include "tst_end_of_game.moc"
