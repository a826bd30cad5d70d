// The preferences window: sound effects, the chat ring, the background music
// with its repeat, the clearing of the high-score table, and how the window
// keeps or forgets its selections.
#include "platform/MediaControl.h"
#include "platform/ProfileFile.h"
#include "records/RecordsControls.h"
#include "records/SoundEffects.h"
#include "records/frmPreferences.h"
#include "support/TestProgram.h"

#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

using namespace qz;
using platform::MediaControl;
using qz::test::TestProgram;

namespace {

// Gives the device away as a unique_ptr and keeps a plain pointer to it in `out`, so the test can
// read the recorded commands. That pointer is good only as long as the new owner keeps the device.
std::unique_ptr<platform::MusicDevice> recordingMusic(platform::RecordingMusicDevice*& out)
{
    auto device = std::make_unique<platform::RecordingMusicDevice>();
    out = device.get();
    return device;
}

// A started program whose media control plays into the recording double. Its
// journal lists the music commands with the sound effects between them, in
// the order they happened: "sound 11", "Close", "Open Selection1.mid", "Play".
struct Fixture {
    platform::VirtualEventPump pump;
    // Must be declared before media, whose initializer fills it in. Declared after it, this
    // nullptr would overwrite the pointer just stored.
    platform::RecordingMusicDevice* music = nullptr;
    // Takes ownership of the recording device and gets its time from the pump, so runFor() drives
    // the periodic status.
    MediaControl media{pump, recordingMusic(music)};
    // The program receives a plain pointer to media through its services. As media is declared
    // first, it is destroyed after the program that uses it.
    TestProgram p{pump, {}, [this](Services& s) { s.media = &media; }};
    // How many of the played sounds are already in the journal or were deliberately left out of
    // it.
    std::size_t soundsSeen = 0;

    // Counts the sounds after the start, so those of starting up never reach the journal. The hook
    // then runs ahead of each music command and writes down the sounds played before it, which
    // keeps the two kinds in their true order.
    Fixture()
    {
        p->start();
        soundsSeen = p.sound.played.size();
        music->beforeCommand = [this] { noteSounds(); };
    }

    void noteSounds()
    {
        // Continues where the last call stopped, so a sound is noted once however often this runs.
        for (; soundsSeen < p.sound.played.size(); ++soundsSeen)
            music->commands << QStringLiteral("sound %1").arg(p.sound.played[soundsSeen]);
    }

    // What happened since the last look.
    QStringList journal()
    {
        // Sounds played after the last music command have not passed through the hook yet.
        noteSounds();
        QStringList entries = music->commands;
        music->commands.clear();
        const QString folder = p.folder() + u'/';
        // Cuts the folder out so that expectations need only file names. "Open " has five
        // characters: with the folder "/x/" the entry "Open /x/Selection1.mid" is cut at 5 + 3 =
        // 8, leaving "Selection1.mid".
        for (QString& entry : entries)
            if (entry.startsWith(QLatin1String("Open ") + folder))
                entry = QLatin1String("Open ") + entry.mid(5 + folder.size());
        return entries;
    }

    frmPreferences& show()
    {
        p->ShowPreferences();
        return window();
    }
    // Usable only after show(), as it follows the program's pointer to the window.
    frmPreferences& window() { return *p->records().preferences; }
    QString piece(int n) { return p->programFile(QStringLiteral("Selection%1.mid").arg(n)); }

    // A real mouse click, so handlers run as they would for a player. The option buttons are 13 by
    // 13 pixels, so (6, 6) is their middle, and it lies inside the larger buttons too.
    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, 6)); }
    void chooseMusic(int index) { click(window().optMidiMusic(static_cast<std::size_t>(index))); }
    void chooseSound(int index) { click(window().optSound(static_cast<std::size_t>(index))); }
};

// Returns the number of the checked option, 1 to 3 for a piece and 4 for Music Off, or 0 if none
// is checked.
int checkedMusic(frmPreferences& w)
{
    for (int i = 1; i <= 4; ++i)
        if (w.optMidiMusic(static_cast<std::size_t>(i))->isChecked())
            return i;
    return 0;
}

// 1 is on, 2 is off, and 0 means that neither is checked.
int checkedSound(frmPreferences& w)
{
    for (int i = 1; i <= 2; ++i)
        if (w.optSound(static_cast<std::size_t>(i))->isChecked())
            return i;
    return 0;
}

} // namespace

// Tests build a Fixture, open the window and click its controls, then compare the journal, the
// game flags and the state of the media control. Reading the journal also empties it, so a bare
// f.journal() throws away the entries of the preparation. The choices act on the program at once;
// OK and the close box differ only in what the window remembers.
class Preferences : public QObject {
    Q_OBJECT
private slots:
    void windowIsLaidOutAsDesigned();
    void showingAgainRaisesTheOneWindow();
    void soundOption_data();
    void soundOption();
    void ringerBoxMutesOnlyTheRing();
    void musicChoice_data();
    void musicChoice();
    void musicOpensAsASequencerWithItsSettings();
    void periodicStatus_data();
    void periodicStatus();
    void okKeepsSelectionsAndMusic();
    void closeBoxForgetsSelections_data();
    void closeBoxForgetsSelections();
    void clearingWritesZeroScoresWithoutQuestion();
    void shutDownClosesMusicDevice_data();
    void shutDownClosesMusicDevice();
};

void Preferences::windowIsLaidOutAsDesigned()
{
    Fixture f;
    frmPreferences& w = f.show();
    QVERIFY(w.isVisible());
    QCOMPARE(w.windowModality(), Qt::NonModal);
    QCOMPARE(w.windowTitle(), QStringLiteral(" Preferences"));
    QCOMPARE(w.size(), QSize(300, 160));
    QVERIFY(!w.windowIcon().isNull());
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Sizes here are in units of 15 to the pixel. The window counts as (4500 + 120) / 15 = 308 by
    // (2400 + 435) / 15 = 189 pixels, a little more than its inner 300 by 160. On an 800 by 600
    // screen at the origin that puts it at (246, 205), the halves being cut off.
    QCOMPARE(w.pos(), QPoint(screen.x() + (screen.width() - (4500 + 120) / 15) / 2,
                             screen.y() + (screen.height() - (2400 + 435) / 15) / 2));

    QCOMPARE(w.Shape1->geometry(), QRect(0, 0, 300, 160));
    QCOMPARE(w.lblSoundEffects->geometry(), QRect(20, 19, 57, 57));
    QCOMPARE(w.picSound->geometry(), QRect(24, 40, 49, 34));
    QVERIFY(!w.picSound->picture().isNull());
    QCOMPARE(w.picSound->palette().color(QPalette::Window), QColor(128, 128, 128));
    // The sound options sit inside the picture box, so the positions of its children are relative
    // to it: (0, 18) there is (24, 58) in the window. Qt also groups exclusive buttons by parent,
    // which keeps these apart from the music options.
    QCOMPARE(w.optSound(1)->parentWidget(), w.picSound);
    QCOMPARE(w.optSound(2)->geometry(), QRect(0, 18, 13, 13));
    QCOMPARE(w.lblSoundOff->geometry(), QRect(20, 18, 33, 17));
    QCOMPARE(w.lblbackgroundMusic->geometry(), QRect(94, 19, 184, 57));
    QCOMPARE(w.optMidiMusic(2)->geometry(), QRect(96, 56, 13, 13));
    QCOMPARE(w.lblSelection3->geometry(), QRect(212, 40, 69, 17));
    QCOMPARE(w.optMidiMusic(4)->geometry(), QRect(192, 56, 13, 13));
    QCOMPARE(w.cmdClearHighScores->geometry(), QRect(32, 86, 17, 17));
    QVERIFY(w.cmdClearHighScores->text().isEmpty());
    QCOMPARE(w.chkTurnRingerOff->geometry(), QRect(168, 88, 13, 13));
    QVERIFY(w.chkTurnRingerOff->text().isEmpty());
    QCOMPARE(w.cmdPreferences->geometry(), QRect(20, 115, 260, 23));
    QCOMPARE(w.cmdPreferences->text(), QStringLiteral("&OK"));

    const std::pair<platform::Label*, const char*> labels[] = {
        {w.lblSoundEffects, "Sound"},           {w.lblSoundOn, "On"},
        {w.lblSoundOff, "Off"},                 {w.lblbackgroundMusic, "Background Music"},
        {w.lblSelection1, "Selection1"},        {w.lblSelection2, "Selection2"},
        {w.lblSelection3, "Selection3"},        {w.lblMusicOff, "Music Off"},
        {w.lblClearHighScores, "Clear All High Scores"}, {w.lblTurnRingerOff, "Turn Your Ringer Off"},
    };
    for (const auto& [label, text] : labels) {
        QCOMPARE(label->text(), QString::fromLatin1(text));
        // Plain text keeps Qt from guessing whether a caption is markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(192, 192, 255));
        QVERIFY(label->font().bold());
    }
    QVERIFY(w.lblbackgroundMusic->frameShape() == QFrame::Box);
    QVERIFY(w.lblSelection1->frameShape() == QFrame::NoFrame);
    QVERIFY(w.lblbackgroundMusic->font().pixelSize() > w.lblSelection1->font().pixelSize());

    // As the window was built, and the two groups are apart.
    QCOMPARE(checkedSound(w), 1);
    QCOMPARE(checkedMusic(w), 4);
    QVERIFY(!w.chkTurnRingerOff->isChecked());
    // A choice in one group must leave the other alone, checked in both directions.
    f.chooseMusic(3);
    QCOMPARE(checkedSound(w), 1);
    f.chooseSound(2);
    QCOMPARE(checkedMusic(w), 3);
}

void Preferences::showingAgainRaisesTheOneWindow()
{
    Fixture f;
    frmPreferences* first = &f.show();
    frmPreferences* again = &f.show();
    QCOMPARE(again, first);
    // The window is a child of the board, so a second one would be found here even if the program
    // had lost track of it.
    QCOMPARE(f.p.board().findChildren<frmPreferences*>().size(), qsizetype{1});
    QVERIFY(again->isVisible());
    // Showing changes nothing audible.
    QCOMPARE(f.journal(), QStringList());
}

// Going off, the click must sound before the flag falls; going on, it must sound after the flag
// has risen. That is why only choosing off while already off is silent.
void Preferences::soundOption_data()
{
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("heard");
    QTest::addColumn<bool>("soundOnAfter");

    QTest::newRow("off: the click still sounds") << true << 2 << QStringList{"sound 11"} << false;
    QTest::newRow("on: the click sounds") << false << 1 << QStringList{"sound 11"} << true;
    QTest::newRow("off again: silent") << false << 2 << QStringList() << false;
    QTest::newRow("on again") << true << 1 << QStringList{"sound 11"} << true;
}

void Preferences::soundOption()
{
    QFETCH(bool, soundOn);
    QFETCH(int, index);
    QFETCH(QStringList, heard);
    QFETCH(bool, soundOnAfter);

    Fixture f;
    // Set before the window is first shown, because a new window takes its sound option from this
    // flag.
    f.p.g().gSoundOn = soundOn;
    frmPreferences& w = f.show();
    QCOMPARE(checkedSound(w), soundOn ? 1 : 2);
    f.chooseSound(index);
    QCOMPARE(f.journal(), heard);
    QCOMPARE(f.p.g().gSoundOn, soundOnAfter);
    QCOMPARE(checkedSound(w), index);

    // The flag rules the next effect.
    f.p->PlaySoundEffect(Sfx::Ding).nothingToCheck();
    QCOMPARE(f.journal(), soundOnAfter ? QStringList{"sound 18"} : QStringList());
}

void Preferences::ringerBoxMutesOnlyTheRing()
{
    Fixture f;
    frmPreferences& w = f.show();
    f.click(w.chkTurnRingerOff);
    QVERIFY(w.chkTurnRingerOff->isChecked());
    QVERIFY(f.p.g().gRingerOff);
    QCOMPARE(f.journal(), QStringList{"sound 11"});
    // With the box ticked the ring leaves no entry, while the other effect still comes through as
    // 2.
    f.p->PlaySoundEffect(Sfx::Ring).nothingToCheck();
    f.p->PlaySoundEffect(Sfx::SoftPop).nothingToCheck();
    QCOMPARE(f.journal(), QStringList{"sound 2"});

    f.click(w.chkTurnRingerOff);
    QVERIFY(!f.p.g().gRingerOff);
    f.p->PlaySoundEffect(Sfx::Ring).nothingToCheck();
    // 11 is the click that unticks the box, 12 the ring that is audible again.
    QCOMPARE(f.journal(), (QStringList{"sound 11", "sound 12"}));

    // With the effects off the box still sets the flag, in silence.
    f.chooseSound(2);
    // Drops the click of switching the effects off, which still sounds.
    f.journal();
    f.click(w.chkTurnRingerOff);
    QVERIFY(f.p.g().gRingerOff);
    QCOMPARE(f.journal(), QStringList());
}

// `before` lists the choices made first, `choice` the one under test. A "Close" is expected only
// when a piece is open, so Music Off without music, or a second time, gives just the click. The
// status interval is 15000 ms while a piece is chosen and 0 otherwise.
void Preferences::musicChoice_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("mode");

    const QString pop = QStringLiteral("sound 11");
    QTest::newRow("Selection1 from silence")
        << QList<int>{} << 1 << QStringList{pop, "Open Selection1.mid", "Play"} << 15000 << MediaControl::ModePlay;
    QTest::newRow("Selection3 from silence")
        << QList<int>{} << 3 << QStringList{pop, "Open Selection3.mid", "Play"} << 15000 << MediaControl::ModePlay;
    QTest::newRow("Selection2 while Selection1 plays")
        << QList<int>{1} << 2 << QStringList{pop, "Close", "Open Selection2.mid", "Play"} << 15000
        << MediaControl::ModePlay;
    QTest::newRow("the playing piece again starts over")
        << QList<int>{1} << 1 << QStringList{pop, "Close", "Open Selection1.mid", "Play"} << 15000
        << MediaControl::ModePlay;
    QTest::newRow("Music Off while a piece plays")
        << QList<int>{2} << 4 << QStringList{pop, "Close"} << 0 << MediaControl::ModeNotOpen;
    QTest::newRow("Music Off without music") << QList<int>{} << 4 << QStringList{pop} << 0 << MediaControl::ModeNotOpen;
    QTest::newRow("Music Off twice") << QList<int>{1, 4} << 4 << QStringList{pop} << 0 << MediaControl::ModeNotOpen;
    QTest::newRow("a piece after Music Off")
        << QList<int>{1, 4} << 2 << QStringList{pop, "Open Selection2.mid", "Play"} << 15000 << MediaControl::ModePlay;
}

void Preferences::musicChoice()
{
    QFETCH(QList<int>, before);
    QFETCH(int, choice);
    QFETCH(QStringList, expected);
    QFETCH(int, interval);
    QFETCH(int, mode);

    Fixture f;
    f.show();
    for (int index : before)
        f.chooseMusic(index);
    // Only the commands of the choice under test are to be compared.
    f.journal();
    f.chooseMusic(choice);
    QCOMPARE(f.journal(), expected);
    QCOMPARE(f.media.StatusInterval(), interval);
    QCOMPARE(f.media.DeviceMode(), mode);
    QCOMPARE(checkedMusic(f.window()), choice);
}

void Preferences::musicOpensAsASequencerWithItsSettings()
{
    Fixture f;
    // The program must be using the fixture's media control, or the recordings below would say
    // nothing about it.
    QCOMPARE(&f.p->records().mmcGameBoard, &f.media);
    f.show();
    f.chooseMusic(2);
    const platform::MusicOpenRequest& open = f.music->lastOpen;
    QCOMPARE(open.deviceType, QStringLiteral("Sequencer"));
    QCOMPARE(open.fileName, f.piece(2));

    // A piece that cannot be played: the selection shows all the same, nothing is said.
    f.music->unplayable << f.piece(3);
    f.chooseMusic(3);
    QCOMPARE(checkedMusic(f.window()), 3);
    QCOMPARE(f.media.DeviceMode(), MediaControl::ModeNotOpen);
    QVERIFY(f.pump.messageBoxes().empty());
}

// `atStatus` is what a status event should cause, and `statusEvents` how many come in about 30
// seconds. A piece that has ended is closed, opened and played again; one still playing is not
// touched.
void Preferences::periodicStatus_data()
{
    QTest::addColumn<QList<int>>("choices");
    QTest::addColumn<bool>("pieceEnds");
    QTest::addColumn<QStringList>("atStatus");
    QTest::addColumn<int>("statusEvents");

    const QStringList again{"Close", "Open Selection1.mid", "Play"};
    QTest::newRow("an ended piece starts again") << QList<int>{1} << true << again << 2;
    QTest::newRow("an ended second choice starts again")
        << QList<int>{3, 1} << true << again << 2;
    QTest::newRow("a playing piece is left alone") << QList<int>{1} << false << QStringList() << 2;
    QTest::newRow("no events after Music Off") << QList<int>{1, 4} << true << QStringList() << 0;
    QTest::newRow("no events before any music") << QList<int>{} << false << QStringList() << 0;
}

void Preferences::periodicStatus()
{
    QFETCH(QList<int>, choices);
    QFETCH(bool, pieceEnds);
    QFETCH(QStringList, atStatus);
    QFETCH(int, statusEvents);

    Fixture f;
    f.show();
    for (int index : choices)
        f.chooseMusic(index);
    f.journal();
    // Made after the choices, so it counts only the events that follow them.
    QSignalSpy events(&f.media, &MediaControl::PeriodicStatus);

    // The waits add up to 5.0, 14.9, 15.1 and 30.1 seconds, so the events at 15 and 30 fall just
    // inside the third and the last. A piece that ends at 5 s therefore stays silent for about ten
    // seconds.
    f.pump.runFor(5.0);
    if (pieceEnds)
        f.music->finishPiece();
    // Silence until the next status event, at most 15 seconds after the start.
    f.pump.runFor(9.9);
    QCOMPARE(f.journal(), QStringList());
    f.pump.runFor(0.2);
    QCOMPARE(f.journal(), atStatus);

    // Each time the piece ends it comes back at the following event.
    if (pieceEnds)
        f.music->finishPiece();
    // The second ending, at 15.1 s, is picked up at 30 s, which shows that the repeat works more
    // than once.
    f.pump.runFor(15.0);
    QCOMPARE(f.journal(), atStatus);
    QCOMPARE(events.count(), statusEvents);
}

void Preferences::okKeepsSelectionsAndMusic()
{
    Fixture f;
    frmPreferences* w = &f.show();
    f.chooseMusic(2);
    f.click(w->chkTurnRingerOff);
    f.journal();
    f.click(w->cmdPreferences);
    // The OK button has its own effect, 2, and sends no command to the music.
    QCOMPARE(f.journal(), QStringList{"sound 2"});
    QVERIFY(!w->isVisible());
    // Hidden but still open: OK does not unload the window, so the pointer stays good and the next
    // show brings the same one back.
    QVERIFY(w->isOpen());
    QCOMPARE(f.media.DeviceMode(), MediaControl::ModePlay);

    // The flags change elsewhere; the hidden window keeps what it showed.
    f.p.g().gSoundOn = false;
    f.p.g().gRingerOff = false;
    QCOMPARE(&f.show(), w);
    QVERIFY(w->isVisible());
    QCOMPARE(checkedSound(*w), 1);
    QCOMPARE(checkedMusic(*w), 2);
    QVERIFY(w->chkTurnRingerOff->isChecked());
    QCOMPARE(f.journal(), QStringList());
    QCOMPARE(f.media.StatusInterval(), 15000);
}

// Both settings are tried because the sound option of the new window has to come from the flag,
// not from a fixed default.
void Preferences::closeBoxForgetsSelections_data()
{
    QTest::addColumn<bool>("soundOn");
    QTest::newRow("sound on") << true;
    QTest::newRow("sound off") << false;
}

void Preferences::closeBoxForgetsSelections()
{
    QFETCH(bool, soundOn);

    Fixture f;
    // Unloaded by its close box, so it may be gone afterwards.
    QPointer<frmPreferences> first = &f.show();
    f.chooseMusic(1);
    f.click(first->chkTurnRingerOff);
    f.chooseSound(soundOn ? 1 : 2);
    f.journal();
    first->close();
    QCoreApplication::processEvents();
    QVERIFY(!first || !first->isVisible());
    // The close box makes no sound and leaves the music playing.
    QCOMPARE(f.journal(), QStringList());
    QCOMPARE(f.media.DeviceMode(), MediaControl::ModePlay);

    frmPreferences& w = f.show();
    QVERIFY(&w != first.data());
    QVERIFY(w.isVisible());
    // The new window reads only the sound flag. The ringer box starts unticked though the ringer
    // is still off, and the music group shows Music Off though the piece plays on.
    QCOMPARE(checkedSound(w), soundOn ? 1 : 2);
    QVERIFY(!w.chkTurnRingerOff->isChecked());
    QVERIFY(f.p.g().gRingerOff);
    QCOMPARE(checkedMusic(w), 4);
    QCOMPARE(f.journal(), QStringList());
    QCOMPARE(f.media.DeviceMode(), MediaControl::ModePlay);
}

void Preferences::clearingWritesZeroScoresWithoutQuestion()
{
    Fixture f;
    const QString ini = f.p.iniPath();
    // Five entries of date, score and name, with scores 8000, 7000, 6000, 5000 and 4000.
    for (int n = 1; n <= 5; ++n)
        platform::ProfileFile::writeString(QStringLiteral("HiScores"), QStringLiteral("Score%1").arg(n),
                                           QStringLiteral("3/4/2025,%1;Zed").arg(9000 - 1000 * n), ini);
    // The file was written behind the program's back, so the caption has to be refreshed before
    // its 8000 can be compared with the 0 that follows clearing.
    f.p->ShowTopScoreInCaption();
    QVERIFY(f.p.board().windowTitle().endsWith(QStringLiteral("HighScore: 8000")));
    // The table in memory gets a score of its own, and the file name is emptied, so that the
    // checks below can tell which of the two clearing touches.
    f.p.g().gHighScores(1).Score = 8000;
    f.p.g().gScoreFile.clear();

    frmPreferences& w = f.show();
    f.journal();
    f.click(w.cmdClearHighScores);
    QCOMPARE(f.journal(), (QStringList{"sound 2", "sound 16"}));
    for (int n = 1; n <= 5; ++n) {
        QString value;
        // The default is an empty string, so a missing entry would not pass for a cleared one:
        // clearing must write zeros, not delete the keys.
        platform::ProfileFile::getString(QStringLiteral("HiScores"), QStringLiteral("Score%1").arg(n), QString(),
                                         value, 255, ini);
        QCOMPARE(value, QStringLiteral("0,0;0"));
    }
    QCOMPARE(f.p.g().gScoreFile, ini);
    QVERIFY(f.p.board().windowTitle().endsWith(QStringLiteral("HighScore: 0")));
    // Clearing rewrites the file and the caption but leaves the scores held in memory as they
    // were.
    QCOMPARE(f.p.g().gHighScores(1).Score, 8000);
    QVERIFY(f.pump.messageBoxes().empty());
    QVERIFY(w.isVisible());
}

// The device is to be closed in all three cases, even with nothing open, unlike Music Off, which
// then sends no command.
void Preferences::shutDownClosesMusicDevice_data()
{
    QTest::addColumn<QList<int>>("choices");
    QTest::newRow("while a piece plays") << QList<int>{2};
    QTest::newRow("after Music Off") << QList<int>{2, 4};
    QTest::newRow("without music") << QList<int>{};
}

void Preferences::shutDownClosesMusicDevice()
{
    QFETCH(QList<int>, choices);

    Fixture f;
    f.show();
    for (int index : choices)
        f.chooseMusic(index);
    f.journal();
    // Closing the board ends the whole program, the preferences window included.
    f.p.board().close();
    QVERIFY(f.p->ended());
    const QStringList journal = f.journal();
    // Must come first, as first() needs a list that is not empty.
    QVERIFY(!journal.isEmpty());
    // The music stops before anything else is heard or sent, and is closed just once.
    QCOMPARE(journal.first(), QStringLiteral("Close"));
    QCOMPARE(journal.count(QStringLiteral("Close")), 1);
    QCOMPARE(f.media.DeviceMode(), MediaControl::ModeNotOpen);
    QVERIFY(!f.window().isVisible());

    // Nothing of the music comes back after the end.
    f.pump.runFor(60.0);
    QCOMPARE(f.journal(), QStringList());
}

QTEST_MAIN(Preferences)
#include "tst_preferences.moc"
