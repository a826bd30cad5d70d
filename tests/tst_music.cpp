// The background music's player: the pieces sound through FluidSynth, a piece
// keeps its own time on the program's clock without a sound device, the game
// starts an ended piece again, and bad files stay silent.
#include "platform/FluidSynthMusic.h"
#include "platform/MediaControl.h"
#include "records/RecordsControls.h"
#include "records/frmPreferences.h"
#include "support/TestProgram.h"

#include <QDir>
#include <QMediaDevices>
#include <QAudioDevice>
#include <QtTest>
#include <cmath>
#include <fluidsynth.h>

using namespace qz;
using platform::FluidSynthMusic;
using platform::MediaControl;
using qz::test::TestProgram;

namespace {

QString musicFolder()
{
    return qEnvironmentVariable("QZ_ASSETS") + QStringLiteral("/music");
}

QString assetPiece(int n)
{
    return musicFolder() + QStringLiteral("/Selection%1.mid").arg(n);
}

// How long the piece's events last, measured by FluidSynth's own player on its
// sample clock, with nothing to sound.
double pieceSeconds(const QString& path)
{
    // The settings object is filled before the player is created, because the player takes its
    // timing source from it. With "sample", time advances with the frames rendered, so a piece of
    // minutes is measured as fast as blocks can be made.
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add(player, QFile::encodeName(path).constData());
    fluid_player_play(player);
    std::vector<std::int16_t> buffer(2 * 64);
    std::int64_t frames = 0;
    // Each pass renders one block of 64 frames, so the result is rounded up to a whole block,
    // about 1.5 ms. The cap of 44100 * 3600 frames, one hour of sound, ends the loop for a piece
    // that loops or never finishes.
    while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING && frames < 44100LL * 3600) {
        // Left and right go into one buffer: offsets 0 and 1 with a step of 2 interleave them,
        // which is why it holds 2 * 64 values. The contents are ignored; the call is made to move
        // the player's time on.
        fluid_synth_write_s16(synth, 64, buffer.data(), 0, 2, buffer.data(), 1, 2);
        frames += 64;
    }
    // Deleted in the reverse order of creation, since the player uses the synth and the synth uses
    // the settings.
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return static_cast<double>(frames) / 44100.0;
}

struct Level {
    double peak = 0.0;
    double rms = 0.0;
};

// Peak and root mean square over both channels together. For the samples 3 and -4 the peak is 4
// and the rms is sqrt(25 / 2), about 3.54. The squares are summed as doubles because seconds of
// loud sound would overflow a 32-bit integer.
Level levelOf(const std::vector<std::int16_t>& samples)
{
    Level level;
    double sum = 0.0;
    for (std::int16_t s : samples) {
        level.peak = std::max(level.peak, std::abs(static_cast<double>(s)));
        sum += static_cast<double>(s) * s;
    }
    // An empty buffer counts as silence; dividing by its size would give NaN, which fails
    // comparisons in a confusing way.
    level.rms = samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
    return level;
}

// Pulls sound straight from the player without moving the pump's clock. The buffer starts as
// zeros, so whatever render() leaves untouched reads as silence. Frames are counted per channel
// pair, hence the multiplication by kChannels for the size.
std::vector<std::int16_t> renderSeconds(FluidSynthMusic& music, double seconds)
{
    const auto frames = static_cast<std::int64_t>(seconds * FluidSynthMusic::kSampleRate);
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames * FluidSynthMusic::kChannels));
    music.render(samples.data(), frames);
    return samples;
}

platform::MusicOpenRequest sequencer(const QString& path)
{
    return {QStringLiteral("Sequencer"), path};
}

// The device reads the pump's clock, so pump.runFor() is what moves a piece towards its end. The
// pump has to outlive the device.
std::unique_ptr<platform::MusicDevice> clockTimed(platform::VirtualEventPump& pump)
{
    return std::make_unique<FluidSynthMusic>(pump.clock(), FluidSynthMusic::Output::Clock);
}

// Type and file name are set before "Open", which acts on them, and "Play" needs the opened piece.
// The results are not checked here; callers look at DeviceMode() afterwards.
void openAndPlay(MediaControl& media, const QString& path)
{
    media.setDeviceType(QStringLiteral("Sequencer"));
    media.setFileName(path);
    media.setCommand(QStringLiteral("Open"));
    media.setCommand(QStringLiteral("Play"));
}

void copyPieces(const QString& folder)
{
    for (int n = 1; n <= 3; ++n)
        QFile::copy(assetPiece(n), QDir(folder).filePath(QStringLiteral("Selection%1.mid").arg(n)));
}

} // namespace

// Each slot builds its own pump and player, so no state passes between tests. The player is driven
// in two ways: directly, with the test pulling samples, or through MediaControl, with virtual time
// deciding when a piece ends.
class Music : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void piecesRenderToSound_data();
    void piecesRenderToSound();
    void closeCutsTheSoundAtOnce();
    void pieceEndsOnTheClockWithoutDevice_data();
    void pieceEndsOnTheClockWithoutDevice();
    void endedPieceStartsAgainAtNextStatus();
    void badFilesAreSilentAndHarmless_data();
    void badFilesAreSilentAndHarmless();
};

void Music::initTestCase()
{
    // A failure in initTestCase() stops the whole suite, so a wrong folder is reported once here
    // and not as silence in later tests.
    QVERIFY2(QFileInfo(assetPiece(1)).isFile(), "QZ_ASSETS must name the assets folder");
    QVERIFY2(!FluidSynthMusic::soundFontPath().isEmpty(), "a General MIDI soundfont must be installed");
    // No sound server answers here, whatever the machine has: the player keeps time on the clock.
    qputenv("PULSE_SERVER", "unix:/nonexistent/qz-no-server");
}

void Music::piecesRenderToSound_data()
{
    QTest::addColumn<int>("piece");
    QTest::newRow("Selection1") << 1;
    QTest::newRow("Selection2") << 2;
    QTest::newRow("Selection3") << 3;
}

void Music::piecesRenderToSound()
{
    QFETCH(int, piece);
    platform::VirtualEventPump pump;
    // With Output::Caller the test itself asks for the samples through render(), so levels can be
    // measured without a sound device.
    FluidSynthMusic music(pump.clock(), FluidSynthMusic::Output::Caller);
    // Nothing is made before the first open.
    QVERIFY(!music.audible());
    QCOMPARE(music.mode(), platform::MusicMode::NotOpen);
    music.open(sequencer(assetPiece(piece)));
    QCOMPARE(music.mode(), platform::MusicMode::Stopped);
    QVERIFY(music.audible());
    music.play();
    QCOMPARE(music.mode(), platform::MusicMode::Playing);
    // The first four seconds must hold real sound. Peak alone could be met by a single click, so
    // the rms bound also asks for sustained sound.
    const Level level = levelOf(renderSeconds(music, 4.0));
    QVERIFY2(level.peak > 2000.0, qPrintable(QStringLiteral("peak %1").arg(level.peak)));
    QVERIFY2(level.rms > 150.0, qPrintable(QStringLiteral("rms %1").arg(level.rms)));
    // Strictly below the largest 16-bit value, so a sample clipped at either end, 32767 or -32768,
    // fails.
    QVERIFY(level.peak < 32767.0);
    QCOMPARE(music.mode(), platform::MusicMode::Playing);
}

void Music::closeCutsTheSoundAtOnce()
{
    platform::VirtualEventPump pump;
    FluidSynthMusic music(pump.clock(), FluidSynthMusic::Output::Caller);
    music.open(sequencer(assetPiece(1)));
    music.play();
    // Taken before the close as the yardstick: the later check is relative, so it holds for loud
    // and quiet soundfonts alike.
    const Level playing = levelOf(renderSeconds(music, 2.0));
    music.close();
    QCOMPARE(music.mode(), platform::MusicMode::NotOpen);
    // The synthesizer's last block of 64 frames was made before the close.
    renderSeconds(music, 64.0 / FluidSynthMusic::kSampleRate);
    // In the next twentieth of a second the peak must be under 5% of the playing peak: after a
    // peak of 10000, under 500. Notes left to fade by themselves would exceed that.
    const Level after = levelOf(renderSeconds(music, 0.05));
    QVERIFY2(after.peak < playing.peak * 0.05, qPrintable(QStringLiteral("%1 after %2").arg(after.peak).arg(playing.peak)));
    // Closing again, or playing with nothing open, does nothing.
    music.close();
    music.play();
    QCOMPARE(music.mode(), platform::MusicMode::NotOpen);
}

void Music::pieceEndsOnTheClockWithoutDevice_data()
{
    QTest::addColumn<int>("piece");
    QTest::addColumn<bool>("speakers");
    QTest::newRow("Selection1 without output") << 1 << false;
    QTest::newRow("Selection2 without output") << 2 << false;
    QTest::newRow("Selection3 without output") << 3 << false;
    QTest::newRow("Selection2 to speakers without a device") << 2 << true;
}

// The end is pinned to a half-second window around the length FluidSynth measured. For a piece of
// 100 s the mode must still be playing at 99.75 s and stopped at 100.25 s.
void Music::pieceEndsOnTheClockWithoutDevice()
{
    QFETCH(int, piece);
    QFETCH(bool, speakers);
    // The speakers row is about the player falling back to the clock when no output exists, so it
    // means nothing on a machine that has one.
    if (speakers && !QMediaDevices::defaultAudioOutput().isNull())
        QSKIP("an audio output answers here");

    platform::VirtualEventPump pump;
    auto device = std::make_unique<FluidSynthMusic>(
        pump.clock(), speakers ? FluidSynthMusic::Output::Speakers : FluidSynthMusic::Output::Clock);
    // Taken before the unique_ptr is moved into MediaControl. The move passes on ownership but
    // leaves the object where it is, so the reference stays valid as long as media lives.
    FluidSynthMusic& music = *device;
    MediaControl media(pump, std::move(device));
    const double length = pieceSeconds(assetPiece(piece));
    // Guards the measurement: if the file failed to load, the length would be near zero and the
    // checks below would prove little.
    QVERIFY(length > 30.0);

    QCOMPARE(media.DeviceMode(), MediaControl::ModeNotOpen);
    openAndPlay(media, assetPiece(piece));
    QVERIFY(!music.audible());
    QCOMPARE(media.DeviceMode(), MediaControl::ModePlay);
    pump.runFor(length - 0.25);
    QCOMPARE(media.DeviceMode(), MediaControl::ModePlay);
    pump.runFor(0.5);
    QCOMPARE(media.DeviceMode(), MediaControl::ModeStop);
    // Nothing here answers status events, so the piece stays stopped; starting again is the game's
    // doing, tested in the next slot.
    pump.runFor(30.0);
    QCOMPARE(media.DeviceMode(), MediaControl::ModeStop);

    // Open again without a new name: the same piece from its beginning.
    media.setCommand(QStringLiteral("Close"));
    QCOMPARE(media.DeviceMode(), MediaControl::ModeNotOpen);
    media.setCommand(QStringLiteral("Open"));
    media.setCommand(QStringLiteral("Play"));
    pump.runFor(length - 0.25);
    QCOMPARE(media.DeviceMode(), MediaControl::ModePlay);
    pump.runFor(0.5);
    QCOMPARE(media.DeviceMode(), MediaControl::ModeStop);
}

// With a piece of 100 s, the status events at multiples of 15 s make 105 s the restart. The checks
// then fall at 99.75 s (playing), 100.25 s (stopped), 104.75 s (still stopped), 105.25 s (playing)
// and 204.75 s (playing).
void Music::endedPieceStartsAgainAtNextStatus()
{
    platform::VirtualEventPump pump;
    MediaControl media(pump, clockTimed(pump));
    // The program gets this test's clock-timed control in place of its own. media is declared
    // first, so it is still there when the program is destroyed.
    TestProgram p(pump, {}, [&media](Services& s) { s.media = &media; });
    copyPieces(p.folder());
    p->start();
    p->ShowPreferences();
    frmPreferences& w = *p->records().preferences;

    const double length = pieceSeconds(assetPiece(1));
    // The first multiple of 15 s at or after the end; the click below starts both the piece and
    // the status interval, so the two are counted from the same moment.
    const double nextStatus = std::ceil(length / 15.0) * 15.0;
    // The checks below must not fall on a status event.
    QVERIFY(nextStatus - length > 0.5 && nextStatus - length < 14.5);

    QTest::mouseClick(w.optMidiMusic(1), Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(media.FileName(), p->programFile(QStringLiteral("Selection1.mid")));
    QCOMPARE(media.DeviceMode(), MediaControl::ModePlay);
    pump.runFor(length - 0.25);
    QCOMPARE(media.DeviceMode(), MediaControl::ModePlay);
    pump.runFor(0.5);
    QCOMPARE(media.DeviceMode(), MediaControl::ModeStop);
    // Silence until the status event, then the piece again from its beginning.
    pump.runFor(nextStatus - length - 0.5);
    QCOMPARE(media.DeviceMode(), MediaControl::ModeStop);
    pump.runFor(0.5);
    QCOMPARE(media.DeviceMode(), MediaControl::ModePlay);
    // This is 0.25 s before the second pass would end, so the piece must have begun again from its
    // start and not from somewhere further in.
    pump.runFor(length - 0.5);
    QCOMPARE(media.DeviceMode(), MediaControl::ModePlay);

    // "Music Off" ends it for good.
    QTest::mouseClick(w.optMidiMusic(4), Qt::LeftButton, {}, QPoint(6, 6));
    QCOMPARE(media.DeviceMode(), MediaControl::ModeNotOpen);
    QCOMPARE(media.StatusInterval(), 0);
    // Eight intervals of 15 s, in which a status event left running would have opened the piece
    // again.
    pump.runFor(120.0);
    QCOMPARE(media.DeviceMode(), MediaControl::ModeNotOpen);
}

void Music::badFilesAreSilentAndHarmless_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("text") << QStringLiteral("text");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("cut short") << QStringLiteral("cut");
    QTest::newRow("header with garbage") << QStringLiteral("garbage");
}

void Music::badFilesAreSilentAndHarmless()
{
    QFETCH(QString, kind);

    platform::VirtualEventPump pump;
    // The program's own media control, as it plays to the speakers.
    TestProgram p(pump);
    const QString path = p->programFile(QStringLiteral("Selection1.mid"));
    QFile source(assetPiece(1));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray piece = source.readAll();
    // The kind "missing" matches no branch, so no file is written. "cut" keeps the first 40 bytes
    // of a real piece, and "garbage" keeps its 14-byte header and follows it with 4000 bytes that
    // are no track.
    if (kind == QLatin1String("empty"))
        qz::test::writeFile(path, QByteArray());
    else if (kind == QLatin1String("text"))
        qz::test::writeFile(path, "not a piece of music\n");
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir(p.folder()).mkdir(QStringLiteral("Selection1.mid")));
    else if (kind == QLatin1String("cut"))
        qz::test::writeFile(path, piece.left(40));
    else if (kind == QLatin1String("garbage"))
        qz::test::writeFile(path, piece.left(14) + QByteArray(4000, '\xff'));

    p->start();
    p->ShowPreferences();
    QTest::mouseClick(p->records().preferences->optMidiMusic(1), Qt::LeftButton, {}, QPoint(6, 6));
    MediaControl& media = p->records().mmcGameBoard;
    // The status interval is set even when the piece could not be opened, so the bad file is tried
    // again at later events.
    QCOMPARE(media.StatusInterval(), 15000);
    // The cut and garbled files still begin like a real piece, so the player may accept them;
    // their mode is left open here.
    if (kind != QLatin1String("cut") && kind != QLatin1String("garbage"))
        QCOMPARE(media.DeviceMode(), MediaControl::ModeNotOpen);
    // Whatever the player made of it, nothing plays on and nothing is said
    // (looked at between two status events, which start it again).
    pump.runFor(67.5);
    QVERIFY(media.DeviceMode() != MediaControl::ModePlay);
    QVERIFY(pump.messageBoxes().empty());
    p.board().close();
    QCOMPARE(media.DeviceMode(), MediaControl::ModeNotOpen);
}

QTEST_MAIN(Music)
#include "tst_music.moc"
