// Random input for the whole program, seed by seed: clicks, keys, clipboard
// changes and closes on every open window while virtual time runs. The program
// must neither crash nor hang, it ends only by a close of its main window, and
// afterwards a new one-player game still starts and plays. A program left as a
// slave that waits for its master (nobody plays master here) must still answer;
// the one-player game then starts in a fresh program.
//
// A failure names its seed and event. To replay one:
//   QZ_MONKEY_SEED=<seed> QZ_MONKEY_EVENTS=<event> tests/tst_monkey
#include "platform/MediaControl.h"
#include "platform/MusicDevice.h"
#include "platform/Timer.h"
#include "link/LinkControls.h"
#include "support/Checks.h"
#include "support/CrashNote.h"
#include "support/GameDriver.h"
#include "support/Monkey.h"
#include "support/TestProgram.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>
#include <array>
#include <memory>

using namespace qz;
using qz::test::GameDriver;
using qz::test::Monkey;
using qz::test::TestProgram;

namespace {

constexpr int kEventsPerSeed = 3000;
constexpr std::array<unsigned, 5> kSeeds = {1, 2, 3, 4, 5};

QString shippedHelpFile()
{
    QString assets = qEnvironmentVariable("QZ_ASSETS");
    if (assets.isEmpty())
        assets = QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../assets"));
    return QDir(assets).filePath(QStringLiteral("help/QuorrinZibbo.HLP"));
}

// A started program with its help file beside it. Its music device only
// records: rendering minutes of MIDI would cost the run its speed.
struct MonkeyProgram {
    explicit MonkeyProgram(platform::VirtualEventPump& pump)
        : media(pump, std::make_unique<platform::RecordingMusicDevice>()),
          test(pump, {}, [this](Services& services) { services.media = &media; })
    {
        QFile::copy(shippedHelpFile(), QDir(test.folder()).filePath(QStringLiteral("QuorrinZibbo.HLP")));
        test->start();
    }

    platform::MediaControl media;
    TestProgram test;
};

QByteArray said(const QString& where, const QString& what)
{
    return (where + QStringLiteral(": ") + what).toUtf8();
}

// Set up as slave, and no master has said hello: it waits as long as it
// takes, with buttons 1 and 2 disabled.
bool waitingSlave(TestProgram& p)
{
    const GameState& g = p.g();
    const frmGameBoard& f = p.board();
    return g.gGameType == GameTypeLinked && !g.gIsMaster && !g.SlaveConnectFlag && p->link().udpConnect.Active()
        && f.tmrButtonBar.Enabled() && !f.imgButtonBar(1)->isEnabled() && !f.imgButtonBar(2)->isEnabled();
}

} // namespace

class MonkeyTest : public QObject {
    Q_OBJECT
private slots:
    void modalWindowsNobodyExpectsGoToTheFallback();
    void randomInput_data();
    void randomInput();

private:
    void playOutTheGameUnderWay(platform::VirtualEventPump& pump, TestProgram& p, const QString& where);
    void expectTheWaitingSlaveAnswers(platform::VirtualEventPump& pump, TestProgram& p, const QString& where);
    void startOnePlayerGame(platform::VirtualEventPump& pump, TestProgram& p, const QString& where);
};

void MonkeyTest::modalWindowsNobodyExpectsGoToTheFallback()
{
    platform::VirtualEventPump pump;
    platform::Form outer;
    outer.setObjectName(QStringLiteral("frmOuter"));
    int ticks = 0;
    platform::Timer timer(pump, 250, [&] { ++ticks; });
    timer.setEnabled(true);
    QStringList handed;
    bool boxWasModal = false;
    pump.setModalFallback([&](QWidget& window) {
        handed << window.objectName();
        if (&window == &outer) {
            // A message box opens on top of it, then the window is closed.
            pump.after(1.0, [&] { pump.messageBox(&outer, QStringLiteral("TITLE!"), QStringLiteral("text")); });
            pump.after(3.0, [&] { outer.close(); });
            return;
        }
        boxWasModal = QApplication::activeModalWidget() == &window;
        pump.after(0.5, [box = QPointer<QWidget>(&window)] {
            if (box)
                QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
        });
    });

    pump.runModal(outer);
    QCOMPARE(handed, (QStringList{QStringLiteral("frmOuter"), QStringLiteral("MessageBox")}));
    QVERIFY(boxWasModal);
    QCOMPARE(pump.messageBoxes().size(), std::size_t{1});
    QCOMPARE(pump.nowSeconds(), 3.0);
    QCOMPARE(ticks, 12); // time ran on while both windows were open
    QCOMPARE(pump.waitDepth(), 0);

    // A test's own responder still comes first.
    platform::Form expected;
    expected.setObjectName(QStringLiteral("frmExpected"));
    pump.expectModal(QStringLiteral("frmExpected"), [&](QWidget&) { expected.close(); });
    pump.runModal(expected);
    QCOMPARE(handed.size(), 2);
    QCOMPARE(pump.pendingExpectations(), 0);
}

void MonkeyTest::randomInput_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("events");
    if (const QByteArray seed = qgetenv("QZ_MONKEY_SEED"); !seed.isEmpty()) {
        const QByteArray events = qgetenv("QZ_MONKEY_EVENTS");
        QTest::addRow("seed %s", seed.constData()) << seed.toUInt() << (events.isEmpty() ? kEventsPerSeed : events.toInt());
        return;
    }
    for (unsigned seed : kSeeds)
        QTest::addRow("seed %u", seed) << seed << kEventsPerSeed;
}

void MonkeyTest::randomInput()
{
    QFETCH(unsigned, seed);
    QFETCH(int, events);
    platform::VirtualEventPump pump;
    Monkey monkey(pump, seed, events);
    auto program = std::make_unique<MonkeyProgram>(pump);
    monkey.start();
    // Time always moves on: each event comes at most 15 s after the last, and
    // a modal window is given up on after a minute.
    const double limit = 15.0 * events + 3600.0;
    for (;;) {
        const bool rested =
            pump.runUntil([&] { return monkey.spent() || program->test->ended(); }, limit);
        QVERIFY2(monkey.faults().isEmpty(), qPrintable(monkey.faults().join(QLatin1Char('\n'))));
        QVERIFY2(rested, said(monkey.where(), QStringLiteral("the events never ran out")).constData());
        QCOMPARE(pump.waitDepth(), 0);
        TestProgram& p = program->test;
        if (!p->ended()) {
            QVERIFY2(p.endCount == 0, said(monkey.where(), QStringLiteral("ended without its flag")).constData());
            QVERIFY2(p.board().isVisible(), said(monkey.where(), QStringLiteral("main window gone")).constData());
            break;
        }
        // Only a close of the main window ends the program, and it ends once.
        QVERIFY2(p.endCount == 1, said(monkey.where(), QStringLiteral("ended %1 times").arg(p.endCount)).constData());
        QVERIFY2(!p.board().isVisible(), said(monkey.where(), QStringLiteral("main window still shown")).constData());
        if (monkey.spent())
            break;
        program = std::make_unique<MonkeyProgram>(pump);
    }

    const QString after = QStringLiteral("seed %1, after %2 events").arg(seed).arg(monkey.sent());
    qz::test::CrashNote::set(QStringLiteral("monkey: ") + after);
    if (program->test->ended())
        program = std::make_unique<MonkeyProgram>(pump);
    CHECK(playOutTheGameUnderWay(pump, program->test, after));
    if (waitingSlave(program->test)) {
        CHECK(expectTheWaitingSlaveAnswers(pump, program->test, after));
        program = std::make_unique<MonkeyProgram>(pump);
    }
    startOnePlayerGame(pump, program->test, after);
}

void MonkeyTest::playOutTheGameUnderWay(platform::VirtualEventPump& pump, TestProgram& p, const QString& where)
{
    frmGameBoard& f = p.board();
    GameDriver driver(pump, p);
    // A game still running plays out first: its rounds run out one by one.
    for (int i = 0; i < 400 && !f.imgButtonBar(1)->isEnabled() && !waitingSlave(p); ++i) {
        if (f.cmdBeginRound->isVisible() && f.cmdBeginRound->isEnabled())
            driver.clickBegin();
        pump.runFor(5.0);
    }
    QVERIFY2(f.imgButtonBar(1)->isEnabled() || waitingSlave(p),
             said(where, QStringLiteral("button 1 never came back")).constData());
    QVERIFY2(!p->ended(), said(where, QStringLiteral("the program ended on its own")).constData());
}

void MonkeyTest::expectTheWaitingSlaveAnswers(platform::VirtualEventPump& pump, TestProgram& p, const QString& where)
{
    frmGameBoard& f = p.board();
    QVERIFY2(!QApplication::activeModalWidget(), said(where, QStringLiteral("a window blocks the waiting slave")).constData());
    // The pointer on a button that is not lit shows its hint; the blink then
    // empties it and puts the waiting text back.
    const std::size_t button = p.g().gHotButton == 6 ? 4 : 3;
    QTest::mouseMove(f.lblButtonBar);
    QTest::mouseMove(f.imgButtonBar(button));
    QVERIFY2(f.lblButtonBar->caption().startsWith(QStringLiteral("Click This To")),
             said(where, QStringLiteral("the waiting slave shows no hint")).constData());
    QStringList shown;
    for (int tick = 0; tick < 4; ++tick) {
        pump.runFor(0.5);
        shown << f.lblButtonBar->caption();
    }
    const QString waiting = QStringLiteral("Waiting For Master Player To Connect");
    QVERIFY2(shown.count(waiting) == 2 && shown.count(QString()) == 2,
             said(where, QStringLiteral("the waiting slave does not blink: ") + shown.join(u'|')).constData());
    QVERIFY2(waitingSlave(p), said(where, QStringLiteral("the slave stopped waiting")).constData());
}

void MonkeyTest::startOnePlayerGame(platform::VirtualEventPump& pump, TestProgram& p, const QString& where)
{
    frmGameBoard& f = p.board();
    GameDriver driver(pump, p);
    QVERIFY2(f.imgButtonBar(1)->isEnabled(), said(where, QStringLiteral("button 1 never came back")).constData());
    QVERIFY2(!p->ended(), said(where, QStringLiteral("the program ended on its own")).constData());

    driver.answerName(QStringLiteral("Monkey"));
    driver.clickButtonBar(1);
    QVERIFY2(pump.pendingExpectations() == 0, said(where, QStringLiteral("no name window")).constData());
    QCOMPARE(p.g().gGameType, GameTypeOnePlayer);
    QCOMPARE(p.g().gName1, QStringLiteral("Monkey"));
    QCOMPARE(p.g().gLives1, 3);
    QCOMPARE(p.g().gRound1, 1);
    QVERIFY(f.cmdBeginRound->isVisible());
    QVERIFY(f.cmdBeginRound->isEnabled());
    driver.winRound();
    QCOMPARE(p.g().gRound1, 2);
    QVERIFY(p.g().gScore1 > 0);
}

QTEST_MAIN(MonkeyTest)
#include "tst_monkey.moc"
