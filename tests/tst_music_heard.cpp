// The background music is really heard: a sound server of the suite's own,
// with a null sink as its only output, records what the game's real player
// sends when a piece is chosen in the preferences window. Runs on the real clock.
#include "game/Program.h"
#include "game/frmGameBoard.h"
#include "platform/FluidSynthMusic.h"
#include "platform/MediaControl.h"
#include "platform/RealEventPump.h"
#include "platform/SoundOutput.h"
#include "records/RecordsControls.h"
#include "records/frmPreferences.h"
#include "support/SoundServer.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>

using namespace qz;
using namespace qz::test;
using platform::MediaControl;

namespace {

// PrivateSoundServer and Recorder are both given this name, so the recorder listens to the sink
// that the server offers.
const QString kSink = QStringLiteral("qz_music");
// The real program with its real media control, in a folder with the pieces.
struct RealProgram {
    // Members are destroyed in reverse order, so program, declared last, goes first while the
    // pump, the effects output and the folder it was given still exist.
    platform::RealEventPump pump;
    platform::RecordingSoundOutput effects;
    QTemporaryDir folder;
    std::unique_ptr<Program> program;

    // The pieces are copied before the program starts, so they are in its folder when one is
    // chosen. ShowPreferences() comes last and must have run before window() or chooseMusic() is
    // used, as both go through the preferences pointer.
    RealProgram()
    {
        const QString music = qEnvironmentVariable("QZ_ASSETS") + QStringLiteral("/music");
        for (int n = 1; n <= 3; ++n) {
            const QString name = QStringLiteral("Selection%1.mid").arg(n);
            QFile::copy(QDir(music).filePath(name), QDir(folder.path()).filePath(name));
        }
        program = std::make_unique<Program>(Services{pump, effects, folder.path(), QString(), [] {}});
        program->start();
        program->ShowPreferences();
    }

    frmPreferences& window() { return *program->records().preferences; }
    // Indexes 1 to 3 choose a piece and 4 turns the music off.
    void chooseMusic(int index)
    {
        QTest::mouseClick(window().optMidiMusic(static_cast<std::size_t>(index)), Qt::LeftButton, {}, QPoint(6, 6));
    }
};

} // namespace

// One sound server serves all the tests, while each test makes its own recorder and program. The
// recorder is started first, so that nothing the program sends is missed.
class MusicHeard : public QObject {
    Q_OBJECT
public:
    explicit MusicHeard(QString home) : home_(std::move(home)) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void chosenPieceIsHeard_data();
    void chosenPieceIsHeard();
    void musicOffSilencesItUntilTheNextChoice();
    void okLeavesItPlaying();

private:
    void needServer();

    QString home_;
    QString parec_;
    // Empty when the tools and the soundfont were found; otherwise the reason to report for
    // skipping.
    QString whyNoServer_;
    // Stays null when initTestCase() returns early with a reason.
    std::unique_ptr<PrivateSoundServer> server_;
};

void MusicHeard::initTestCase()
{
    QVERIFY2(QFileInfo::exists(qEnvironmentVariable("QZ_ASSETS") + QStringLiteral("/music/Selection1.mid")),
             "QZ_ASSETS must name the assets folder");
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    parec_ = QStandardPaths::findExecutable(QStringLiteral("parec"));
    // A missing tool or soundfont is a property of the machine, so it is noted as a reason and not
    // as a failure.
    if (pulseaudio.isEmpty() || parec_.isEmpty()) {
        whyNoServer_ = QStringLiteral("pulseaudio and parec are needed to hear the music");
        return;
    }
    if (platform::FluidSynthMusic::soundFontPath().isEmpty()) {
        whyNoServer_ = QStringLiteral("no General MIDI soundfont is installed");
        return;
    }
    server_ = std::make_unique<PrivateSoundServer>(home_, kSink);
    QString failure;
    // From here on everything needed is installed, so a server that does not start is a real
    // failure.
    QVERIFY2(server_->start(pulseaudio, failure), qPrintable(failure));
}

void MusicHeard::cleanupTestCase()
{
    // Destroyed here, while the application object and the temporary folder in main() still exist.
    server_.reset();
}

void MusicHeard::needServer()
{
    if (!whyNoServer_.isEmpty())
        QSKIP(qPrintable(whyNoServer_));
    QVERIFY(server_ && server_->running());
}

void MusicHeard::chosenPieceIsHeard_data()
{
    QTest::addColumn<int>("piece");
    QTest::newRow("Selection1") << 1;
    QTest::newRow("Selection2") << 2;
    QTest::newRow("Selection3") << 3;
}

void MusicHeard::chosenPieceIsHeard()
{
    QFETCH(int, piece);
    needServer();
    Recorder recorder(kSink);
    QVERIFY(recorder.start(parec_));
    // A tenth of a second must have been recorded before the silence check, because zero loud
    // samples mean nothing until the recorder is receiving.
    QVERIFY2(recorder.waitFor([&] { return recorder.samples() >= kRecordRate / 10; }), qPrintable(recorder.errors()));
    // The baseline: the sink is silent before the program exists, so what is loud later came from
    // the program.
    QCOMPARE(recorder.loud(), 0);

    RealProgram p;
    p.chooseMusic(piece);
    QCOMPARE(p.program->records().mmcGameBoard.DeviceMode(), MediaControl::ModePlay);
    // A fifth of a second of loud samples in total is asked for, so a single click at the start of
    // the stream is not taken for music.
    const bool heard = recorder.waitFor([&] { return recorder.loud() >= kRecordRate / 5; });
    QVERIFY2(heard, qPrintable(QStringLiteral("%1 of %2 samples were sound").arg(recorder.loud()).arg(recorder.samples())));
    // Leaves the sink quiet for the next row, which begins by asking for zero loud samples.
    p.program->CloseMusicDevice();
}

void MusicHeard::musicOffSilencesItUntilTheNextChoice()
{
    needServer();
    Recorder recorder(kSink);
    QVERIFY(recorder.start(parec_));
    QVERIFY2(recorder.waitFor([&] { return recorder.samples() > 0; }), qPrintable(recorder.errors()));

    RealProgram p;
    p.chooseMusic(1);
    QVERIFY(recorder.waitFor([&] { return recorder.loud() >= kRecordRate / 5; }));
    p.chooseMusic(4);
    // A second later, counted in recorded samples, the last half second is quiet;
    // had the piece played on, it would still sound.
    const qint64 offAt = recorder.samples();
    QVERIFY(recorder.waitFor([&] { return recorder.samples() >= offAt + kRecordRate; }));
    // The first half of that second is left for sound already on its way through the buffers; the
    // quiet run has to cover the second half without a break.
    QVERIFY2(recorder.quietRun() >= kRecordRate / 2,
             qPrintable(QStringLiteral("only %1 quiet samples at the end").arg(recorder.quietRun())));

    // The same output takes the next piece.
    const qint64 loudBefore = recorder.loud();
    p.chooseMusic(2);
    QVERIFY(recorder.waitFor([&] { return recorder.loud() >= loudBefore + kRecordRate / 5; }));
    p.program->CloseMusicDevice();
}

void MusicHeard::okLeavesItPlaying()
{
    needServer();
    Recorder recorder(kSink);
    QVERIFY(recorder.start(parec_));
    QVERIFY2(recorder.waitFor([&] { return recorder.samples() > 0; }), qPrintable(recorder.errors()));

    RealProgram p;
    p.chooseMusic(3);
    QVERIFY(recorder.waitFor([&] { return recorder.loud() >= kRecordRate / 5; }));
    QTest::mouseClick(p.window().cmdPreferences, Qt::LeftButton);
    QVERIFY(!p.window().isVisible());
    // Counted from the moment the window has closed: half a second of new sound must follow, so
    // what was heard before the click cannot satisfy the check.
    const qint64 loudAtOk = recorder.loud();
    QVERIFY(recorder.waitFor([&] { return recorder.loud() >= loudAtOk + kRecordRate / 2; }));
    // The program's end closes the device.
    p.program->board().close();
    QCOMPARE(p.program->records().mmcGameBoard.DeviceMode(), MediaControl::ModeNotOpen);
}

// Written out in place of QTEST_MAIN because the server's folder must exist, and the environment
// point to it, before QApplication is built. home is declared first, so the folder is removed
// last, after the suite and the application are gone.
int main(int argc, char* argv[])
{
    // The sound layer reads where its server is when it first starts, so this
    // comes before the application object.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary folder for the sound server\n");
        return 1;
    }
    pointSoundAt(home.path());
    QApplication app(argc, argv);
    MusicHeard suite(home.path());
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_music_heard.moc"
