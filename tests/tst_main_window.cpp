// The main window at start-up and shut-down, the board and its covering.
#include "game/frmNameEntry.h"
#include "link/LinkControls.h"
#include "platform/MediaControl.h"
#include "records/RecordsControls.h"
#include "records/frmAbout.h"
#include "records/frmHighScores.h"
#include "records/frmPreferences.h"
#include "support/TestProgram.h"

#include <QCloseEvent>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QWindow>

#include <QtTest>

using namespace qz;
using qz::test::TestProgram;

// Runs the main window through its life: defaults, the built board, start-up, covering, height
// changes and the ways it can close. QtTest runs the slots in turn, and a slot with a `_data`
// partner once per row. Every check starts from its own event pump and a program built on that
// pump, so nothing carries over. The first two call the set-up steps themselves to see the state
// between them; the others mostly call `start()` first, then compare globals, widgets and
// recorders of sound, music and program end.
class MainWindow : public QObject {
    Q_OBJECT
private slots:
    void defaultsComeBeforeTheBoard();
    void boardIsBuiltRowByRow();
    void startUpShowsWindowAsDesigned();
    void startUpPlaysStartSoundOnly();
    void clickOnPieceBeforeFirstGameDoesNothing();
    void coverAllPiecesNeverShowsHiddenPiece();
    void initDefaultsKeepsKindsAndResetsStartValues();
    void heightChangeKeepsTopEdge();
    void unloadStopsSoundAndEndsProgram();
    void unloadClosesMusicSendsQuitThenStopsSound_data();
    void unloadClosesMusicSendsQuitThenStopsSound();
    void everyCloseEndsTheProgram_data();
    void everyCloseEndsTheProgram();
    void onlyTheMainWindowCanBeMinimised_data();
    void onlyTheMainWindowCanBeMinimised();
};

void MainWindow::defaultsComeBeforeTheBoard()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->InitDefaults();
    QCOMPARE(p.g().gPieceCount, 1);
    QCOMPARE(p.g().gLastPiece, 1);
    QCOMPARE(p.g().gPieces.size(), std::size_t{25});
    // The 25 records exist before the board does. `InitDefaults` alone leaves them blank, with
    // `Kind` 0 and not `NoTile`; the next test finds `NoTile` and the slot numbers only once
    // `BuildBoard` has run.
    for (const PieceRecord& slot : p.g().gPieces) {
        QCOMPARE(slot.Kind, 0);
        QCOMPARE(slot.Slot, 0);
    }
    QCOMPARE(p.board().imgPiece(1)->size(), QSize(60, 60));
    QVERIFY(p.g().gSoundOn);
    QVERIFY(!p.g().gRingerOff);
    QVERIFY(p.g().gIsMaster);
    QVERIFY(p.g().gScoreViewOnly);
    QCOMPARE(p.g().gPlayer1Version, GameVersion);
    QCOMPARE(p.g().gPlayer2Version, GameVersion);
    QCOMPARE(p.g().gRound1, 1);
    QCOMPARE(p.g().gRound2, 1);
}

void MainWindow::boardIsBuiltRowByRow()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->InitDefaults();
    p->BuildBoard();
    QCOMPARE(p.g().gPieceCount, 25);
    QCOMPARE(p.g().gLastPiece, 25);
    QCOMPARE(p.board().imgPiece.size(), std::size_t{25});
    // Pieces and records count from 1, so n is lowered by one before it is split into row and
    // column. Piece 6 gives 5 / 5 = 1 and 5 % 5 = 0, the start of the second row at (0, 60); piece
    // 25 gives row 4 and column 4, at (240, 240).
    for (std::size_t n = 1; n <= 25; ++n) {
        const PieceRecord& slot = p.g().gPieces(n);
        QCOMPARE(slot.Slot, static_cast<std::int16_t>(n));
        QCOMPARE(slot.SlotAgain, static_cast<std::int16_t>(n));
        QCOMPARE(slot.Kind, NoTile);
        QCOMPARE(slot.Spare, 0);
        const auto* piece = p.board().imgPiece(n);
        const int row = static_cast<int>(n - 1) / 5;
        const int column = static_cast<int>(n - 1) % 5;
        QCOMPARE(piece->geometry(), QRect(column * 60, row * 60, 60, 60));
        QCOMPARE(piece->pictureNumber(), static_cast<int>(NoTile));
        QVERIFY(!piece->isEnabled());
        // `isHidden` reads the piece's own flag, so the check does not depend on the window being
        // on screen; `isVisible` would also need a shown parent.
        QVERIFY(!piece->isHidden());
        QVERIFY(piece->hasBorder());
    }
    QCOMPARE(p.board().imgPiece(6)->pos(), QPoint(0, 60));
    QCOMPARE(p.board().imgPiece(25)->pos(), QPoint(240, 240));
}

void MainWindow::startUpShowsWindowAsDesigned()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    frmGameBoard& f = p.board();
    QCOMPARE(f.heightTwips(), 6350);
    QCOMPARE(f.outerWidthTwips(), 7305);
    QVERIFY(f.isVisible());
    QCOMPARE(f.windowTitle(), QStringLiteral(" QUORRIN' ZIBBO               HighScore: "));
    QCOMPARE(p.g().gCrLf, QStringLiteral("\r\n"));
    // Buttons 1 to 4 show pictures 1, 3, 5 and 7: each button has a pair of numbers and starts on
    // the odd one.
    for (int i = 1; i <= 4; ++i)
        QCOMPARE(f.imgButtonBar(static_cast<std::size_t>(i))->pictureNumber(), 2 * i - 1);
    QCOMPARE(f.cmdBeginRound->text(), QStringLiteral("Click To Begin!"));
    QVERIFY(f.cmdBeginRound->isHidden());
    QVERIFY(!f.cmdBeginRound->isEnabled());
    QVERIFY(f.lblStatistics->isHidden());
    QVERIFY(!f.cmdTestConnection->isEnabled());
    QVERIFY(f.lblButtonBar->text().isEmpty());
    for (std::size_t n = 1; n <= 12; ++n) {
        QVERIFY(f.imgTimeCell(n)->isVisible());
        // The twelve life pictures fall into two groups of six, with the first three of each
        // showing. Numbers 1 to 3 and 7 to 9 are shown; 4 gives 3 % 6 = 3 and is hidden, as are 5,
        // 6 and 10 to 12.
        QCOMPARE(f.imgLives(n)->isHidden(), (n - 1) % 6 >= 3);
    }
    // Cell 12 top left, cell 1 bottom right of the block.
    QCOMPARE(f.imgTimeCell(12)->pos(), QPoint(4680 / 15, 60 / 15));
    // Positions are written in twips, 15 to the pixel: 6480 / 15 = 432 and 420 / 15 = 28.
    QCOMPARE(f.imgTimeCell(1)->pos(), QPoint(6480 / 15, 420 / 15));
    QCOMPARE(f.imgLives(10)->pos(), QPoint(5880 / 15, 3720 / 15));
    // The chat row lies below the window at the short height.
    QVERIFY(f.txtMessage->geometry().top() >= f.height());
    QVERIFY(f.cmdAboutBox->geometry().bottom() < f.height());
    f.setHeightTwips(frmGameBoard::kTallHeightTwips);
    QVERIFY(f.cmdTestConnection->geometry().bottom() < f.height());
    QCOMPARE(f.cmdIpAddress->text(), QStringLiteral("&View Your  IP Address"));
}

void MainWindow::startUpPlaysStartSoundOnly()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    // Comparing the whole list, not just looking for sound 1, makes any further sound at start-up
    // fail the test.
    QCOMPARE(p.sound.played, std::vector<int>{1});
    QVERIFY(p.sound.lastWave.startsWith("RIFF"));
}

void MainWindow::clickOnPieceBeforeFirstGameDoesNothing()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    // Start-up has already played a sound, so the click is judged against this copy and not
    // against an empty list.
    const auto played = p.sound.played;
    QTest::mouseClick(p.board().imgPiece(7), Qt::LeftButton);
    QCOMPARE(p.board().imgPiece(7)->pictureNumber(), static_cast<int>(NoTile));
    QCOMPARE(p.sound.played, played);
    QCOMPARE(p.g().gPickCount, 0);
}

void MainWindow::coverAllPiecesNeverShowsHiddenPiece()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    frmGameBoard& f = p.board();
    // Pieces 3 and 9 get a tile, but 9 is taken off the screen and 3 lies face up. That separates
    // the two things covering must do: turn the picture back, and leave a removed piece out of
    // sight.
    p.g().gPieces(3).Kind = 4;
    p.g().gPieces(9).Kind = 4;
    f.imgPiece(9)->hide();
    frmGameBoard::showPicture(*f.imgPiece(3), f.imlTiles, 4);
    p->CoverAllPieces();
    QVERIFY(f.imgPiece(3)->isVisible());
    QVERIFY(f.imgPiece(3)->isEnabled());
    QCOMPARE(f.imgPiece(3)->pictureNumber(), static_cast<int>(NoTile));
    QVERIFY(f.imgPiece(9)->isHidden());
    // Covering enables a piece that has a tile even when it is hidden, so being enabled does not
    // mean that a piece is on the board.
    QVERIFY(f.imgPiece(9)->isEnabled());
    QCOMPARE(f.imgPiece(9)->pictureNumber(), static_cast<int>(NoTile));
    for (std::size_t n : {1u, 2u, 25u})
        QVERIFY(f.imgPiece(n)->isHidden());
}

void MainWindow::initDefaultsKeepsKindsAndResetsStartValues()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    // Each value is moved away from its default first, so the checks can tell what a second
    // `InitDefaults` resets from what it leaves alone: the sound and ringer flags go back, while
    // the tile, game type and lives stay.
    p.g().gPieces(5).Kind = 7;
    p.g().gSoundOn = false;
    p.g().gRingerOff = true;
    p.g().gGameType = GameTypeLocal;
    p.g().gLives1 = 2;
    p->InitDefaults();
    QCOMPARE(p.g().gPieces(5).Kind, 7);
    QCOMPARE(p.g().gPieces(6).Kind, NoTile);
    QVERIFY(p.g().gSoundOn);
    QVERIFY(!p.g().gRingerOff);
    QCOMPARE(p.g().gGameType, GameTypeLocal);
    QCOMPARE(p.g().gLives1, 2);
}

void MainWindow::heightChangeKeepsTopEdge()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    const QPoint topLeft = p.board().pos();
    p.board().setHeightTwips(frmGameBoard::kTallHeightTwips);
    QCOMPARE(p.board().pos(), topLeft);
    QCOMPARE(p.board().heightTwips(), 7000);
    p.board().setHeightTwips(frmGameBoard::kShortHeightTwips);
    QCOMPARE(p.board().pos(), topLeft);
}

void MainWindow::unloadStopsSoundAndEndsProgram()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    // The round timer is switched on by hand, so that finding it off after the close shows that
    // closing stopped it.
    p.board().tmrRound.setEnabled(true);
    p.board().close();
    QCOMPARE(p.sound.stops, 1);
    QCOMPARE(p.endCount, 1);
    QVERIFY(p->ended());
    QVERIFY(!p.board().isVisible());
    QVERIFY(!p.board().tmrRound.Enabled());
}

void MainWindow::unloadClosesMusicSendsQuitThenStopsSound_data()
{
    QTest::addColumn<int>("gameType");
    QTest::addColumn<bool>("linkActive");
    QTest::addColumn<QStringList>("received");
    // Only this row expects the quit message "25": it takes both a linked game and an active link.
    // The values are made `int` because QtTest insists that a row's types match its columns.
    QTest::newRow("linked") << int{GameTypeLinked} << true << QStringList{"25"};
    QTest::newRow("linked, link already off") << int{GameTypeLinked} << false << QStringList{};
    QTest::newRow("one computer, link on") << int{GameTypeLocal} << true << QStringList{};
    QTest::newRow("one player") << int{GameTypeOnePlayer} << false << QStringList{};
}

void MainWindow::unloadClosesMusicSendsQuitThenStopsSound()
{
    QFETCH(int, gameType);
    QFETCH(bool, linkActive);
    QFETCH(QStringList, received);
    platform::VirtualEventPump pump;
    auto device = std::make_unique<platform::RecordingMusicDevice>();
    // The reference is taken before the device moves into `media`, which owns it from then on.
    // `media` is declared before the program, so it outlives the program that points to it.
    platform::RecordingMusicDevice& music = *device;
    platform::MediaControl media(pump, std::move(device));
    TestProgram p(pump, {}, [&](Services& s) { s.media = &media; });
    p->start();

    QUdpSocket peer;
    // Port 0 lets the system choose a free port, which is read back below as the program's remote
    // port.
    QVERIFY(peer.bind(QHostAddress::LocalHost, 0));
    platform::UdpPort& udp = p->link().udpConnect;
    udp.setRemoteHost(QStringLiteral("127.0.0.1"));
    udp.setRemotePort(peer.localPort());
    if (linkActive) {
        udp.setLocalPort(0);
        udp.setActive(true);
    }
    p.g().gGameType = static_cast<std::int16_t>(gameType);

    // What had happened when the music device was closed.
    int stopsAtClose = -1;
    // Both start values would fail the checks below, so a hook that never ran cannot pass for the
    // right order.
    bool quitSentAtClose = true;
    music.beforeCommand = [&] {
        stopsAtClose = p.sound.stops;
        quitSentAtClose = peer.hasPendingDatagrams();
    };
    p.board().close();

    // The recording covers the whole run, so a count of one also shows that start-up sent the
    // device nothing, and that the hook's values come from the close command.
    QCOMPARE(music.commands.size(), 1);
    QVERIFY(music.commands.first().startsWith(QStringLiteral("Close")));
    QCOMPARE(stopsAtClose, 0);
    QVERIFY(!quitSentAtClose);
    QCOMPARE(p.sound.stops, 1);
    QCOMPARE(p.endCount, 1);
    QStringList got;
    // The quit travels over a real socket and may need a moment to arrive, so the wait is capped
    // at 1.0. When nothing is expected it ends at once.
    pump.runUntil([&] { return peer.hasPendingDatagrams() || received.isEmpty(); }, 1.0);
    while (peer.hasPendingDatagrams())
        got << QString::fromLatin1(peer.receiveDatagram().data());
    QCOMPARE(got, received);
}

namespace {

// The close box, as the window system delivers a click on it.
void pressCloseBox(QWidget& window)
{
    // `sendEvent` delivers at once and does not take ownership, so the event can live on the
    // stack. The queued case below uses `postEvent`, which deletes its event and so needs one from
    // the heap.
    QCloseEvent close;
    QCoreApplication::sendEvent(window.windowHandle(), &close);
}

enum class CloseWhen { AtRest, QueuedBehindAClick, InAPause, Minimised, Hidden, AboutBoxOpen };

} // namespace

void MainWindow::everyCloseEndsTheProgram_data()
{
    QTest::addColumn<CloseWhen>("when");
    // Whether the close reached the program inside a wait: the real program
    // then ends on the spot, as the handler that waited must not go on.
    QTest::addColumn<bool>("insideAWait");
    QTest::newRow("at rest") << CloseWhen::AtRest << false;
    // The click's sound lets pending events through, the queued close among them.
    QTest::newRow("queued behind a click") << CloseWhen::QueuedBehindAClick << true;
    QTest::newRow("in a pause") << CloseWhen::InAPause << true;
    QTest::newRow("minimised") << CloseWhen::Minimised << false;
    QTest::newRow("hidden") << CloseWhen::Hidden << false;
    QTest::newRow("about box open") << CloseWhen::AboutBoxOpen << false;
}

void MainWindow::everyCloseEndsTheProgram()
{
    QFETCH(CloseWhen, when);
    QFETCH(bool, insideAWait);
    platform::VirtualEventPump pump;
    int waitsAtEnd = -1;
    TestProgram p(pump, {}, [&](Services& s) {
        // The hook already installed is copied into `counted` before it is replaced, and called
        // first; without that call `endCount` would stay at 0. The wait depth is read here because
        // it is gone once the waits have unwound.
        s.onProgramEnd = [&pump, &waitsAtEnd, counted = s.onProgramEnd] {
            counted();
            waitsAtEnd = pump.waitDepth();
        };
    });
    p->start();
    frmGameBoard& f = p.board();
    switch (when) {
    case CloseWhen::AtRest:
        pressCloseBox(f);
        break;
    case CloseWhen::QueuedBehindAClick:
        QCoreApplication::postEvent(f.windowHandle(), new QCloseEvent);
        QTest::mouseClick(f.cmdAboutBox, Qt::LeftButton);
        break;
    case CloseWhen::InAPause:
        // The close lands halfway through the one-second pause, and the pause reports the end to
        // its caller through `programEnded()`.
        pump.after(0.5, [&f] { pressCloseBox(f); });
        QVERIFY(p->Pause(1.0f).programEnded());
        break;
    case CloseWhen::Minimised:
        f.showMinimized();
        QCoreApplication::processEvents();
        pressCloseBox(f);
        break;
    case CloseWhen::Hidden:
        f.hide();
        f.close();
        break;
    case CloseWhen::AboutBoxOpen:
        QTest::mouseClick(f.cmdAboutBox, Qt::LeftButton);
        QVERIFY(p->records().about->isVisible());
        pressCloseBox(f);
        // The about box may be destroyed or merely hidden by now, so the pointer is tested before
        // it is used.
        QVERIFY(!p->records().about || !p->records().about->isVisible());
        break;
    }
    QVERIFY(p->ended());
    QCOMPARE(p.endCount, 1);
    // A depth of -1, left if the hook never ran, would read as "not in a wait"; the `endCount`
    // check above rules that out.
    QCOMPARE(waitsAtEnd > 0, insideAWait);
    QVERIFY(!f.isVisible());
    QVERIFY(!f.tmrRound.Enabled());
}

void MainWindow::onlyTheMainWindowCanBeMinimised_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("minimise");
    QTest::newRow("main window") << QStringLiteral("frmGameBoard") << true;
    QTest::newRow("name window") << QStringLiteral("frmNameEntry") << false;
    QTest::newRow("high-score window") << QStringLiteral("frmHighScores") << false;
    QTest::newRow("preferences") << QStringLiteral("frmPreferences") << false;
    QTest::newRow("about box") << QStringLiteral("frmAbout") << false;
}

void MainWindow::onlyTheMainWindowCanBeMinimised()
{
    QFETCH(QString, window);
    QFETCH(bool, minimise);
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    std::unique_ptr<platform::Form> other;
    if (window == QStringLiteral("frmNameEntry"))
        other = std::make_unique<frmNameEntry>();
    else if (window == QStringLiteral("frmHighScores"))
        other = std::make_unique<frmHighScores>(*p, &p.board());
    else if (window == QStringLiteral("frmPreferences"))
        other = std::make_unique<frmPreferences>(&p.board());
    else if (window == QStringLiteral("frmAbout"))
        other = std::make_unique<frmAbout>(&p.board());
    // No window is built for the main window's row, so `other` stays null and the board is used.
    // Any unmatched name ends here too, so a new row needs its own branch above. `other` is
    // declared after the program and so is destroyed before the board that is parent to some of
    // these windows.
    const platform::Form& form = other ? *other : p.board();
    const Qt::WindowFlags flags = form.windowFlags();
    // A fixed single border: title, system menu and close box, never maximised.
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(flags.testFlag(Qt::WindowMinimizeButtonHint), minimise);
}

QTEST_MAIN(MainWindow)
#include "tst_main_window.moc"
