// The background music is really heard: a sound server of the suite's own,
// with a null sink as its only output, records what the game's real player
// sends when a piece is chosen in the preferences window. Runs on the real clock.
#include "game/Program.h"
#include "game/frmGameBoard.h"
#include "platform/FluidSynthMusic.h"
#include "platform/MediaControl.h"
#include "platform/RealEventPump.h"
#include "platform/SoundOutput.h"
#include "records/RecordsParts.h"
#include "records/frmPreferences.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <sys/prctl.h>

using namespace qz;
using platform::MediaControl;

namespace {

const QString kSink = QStringLiteral("qz_music");
constexpr int kRate = 22050;
// A 16-bit sample this far from zero is sound; the null sink gives pure zeros.
constexpr int kLoud = 300;
// Bounds that only fail a hung run; a healthy one needs a fraction of them.
constexpr int kStartBoundMs = 10000;
constexpr int kHearBoundMs = 10000;

QString socketPath(const QString& home)
{
    return QDir(home).filePath(QStringLiteral("runtime/native"));
}

// Every sound client of this process, and the server, live in `home`.
void pointSoundAt(const QString& home)
{
    QDir(home).mkpath(QStringLiteral("runtime"));
    QDir(home).mkpath(QStringLiteral("state"));
    QFile clientConfig(QDir(home).filePath(QStringLiteral("client.conf")));
    if (clientConfig.open(QIODevice::WriteOnly))
        clientConfig.write("autospawn = no\n");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home));
    qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(QDir(home).filePath(QStringLiteral("runtime"))));
    qputenv("PULSE_STATE_PATH", QFile::encodeName(QDir(home).filePath(QStringLiteral("state"))));
    qputenv("PULSE_COOKIE", QFile::encodeName(QDir(home).filePath(QStringLiteral("cookie"))));
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(clientConfig.fileName()));
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socketPath(home)));
}

// Children go when the suite goes, also when it crashes.
void endWithSuite(QProcess& process)
{
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Handles events (the music's output among them) until `done` holds, the
// process ends or the bound passes.
bool waitOn(QProcess& process, const std::function<void()>& take, const std::function<bool()>& done, int boundMs)
{
    take();
    if (done() || process.state() == QProcess::NotRunning)
        return done();
    QEventLoop loop;
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    const auto check = [&] {
        take();
        if (done())
            loop.quit();
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, check);
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, check);
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    bound.start(boundMs);
    loop.exec();
    take();
    return done();
}

// A PulseAudio server whose only output is a null sink; ended with this object.
class PrivateSoundServer {
public:
    explicit PrivateSoundServer(QString home) : home_(std::move(home)) {}
    ~PrivateSoundServer()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.terminate();
        if (!process_.waitForFinished(kStartBoundMs)) {
            process_.kill();
            process_.waitForFinished(kStartBoundMs);
        }
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool start(const QString& program, QString& failure)
    {
        const QString script = QDir(home_).filePath(QStringLiteral("server.pa"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)) {
            failure = QStringLiteral("cannot write ") + script;
            return false;
        }
        file.write("load-module module-null-sink sink_name=" + kSink.toLatin1() + " rate=22050 channels=1\n"
                   + "set-default-sink " + kSink.toLatin1() + "\n"
                   + "load-module module-native-protocol-unix auth-anonymous=1 socket="
                   + QFile::encodeName(socketPath(home_)) + "\n");
        file.close();

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_);
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        process_.setProcessEnvironment(environment);
        endWithSuite(process_);
        process_.start(program, {QStringLiteral("-n"), QStringLiteral("-F"), script,
                                 QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                                 QStringLiteral("--use-pid-file=no"), QStringLiteral("--disable-shm=yes"),
                                 QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                                 QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=info")});
        const bool ready = waitOn(
            process_, [this] { log_ += process_.readAllStandardError(); },
            [this] { return log_.contains("Daemon startup complete"); }, kStartBoundMs);
        if (!ready || !QFileInfo::exists(socketPath(home_))) {
            failure = QStringLiteral("the sound server did not start:\n") + QString::fromLocal8Bit(log_);
            return false;
        }
        QObject::connect(&process_, &QProcess::readyReadStandardError, &process_,
                         [this] { process_.readAllStandardError(); });
        return true;
    }

    bool running() const { return process_.state() == QProcess::Running; }

private:
    QString home_;
    QProcess process_;
    QByteArray log_;
};

// Records the null sink's monitor as 16-bit mono samples.
class Recorder {
public:
    ~Recorder()
    {
        process_.kill();
        process_.waitForFinished(kStartBoundMs);
    }

    bool start(const QString& program)
    {
        endWithSuite(process_);
        process_.start(program, {QStringLiteral("-d"), kSink + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                                 QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
                                 QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
        return process_.waitForStarted(kStartBoundMs);
    }

    bool waitFor(const std::function<bool()>& done) { return waitOn(process_, [this] { take(); }, done, kHearBoundMs); }

    qint64 samples() const { return samples_; }
    qint64 loud() const { return loud_; }
    // Quiet samples since the last sound.
    qint64 quietRun() const { return quietRun_; }
    QString errors() { return QString::fromLocal8Bit(process_.readAllStandardError()); }

private:
    void take()
    {
        pending_ += process_.readAllStandardOutput();
        const qsizetype whole = pending_.size() / 2 * 2;
        for (qsizetype i = 0; i < whole; i += 2) {
            const auto low = static_cast<unsigned char>(pending_[i]);
            const auto high = static_cast<unsigned char>(pending_[i + 1]);
            const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
            ++samples_;
            if (sample > kLoud || sample < -kLoud) {
                ++loud_;
                quietRun_ = 0;
            } else {
                ++quietRun_;
            }
        }
        pending_.remove(0, whole);
    }

    QProcess process_;
    QByteArray pending_;
    qint64 samples_ = 0;
    qint64 loud_ = 0;
    qint64 quietRun_ = 0;
};

// The real program with its real media control, in a folder with the pieces.
struct RealProgram {
    platform::RealEventPump pump;
    platform::RecordingSoundOutput effects;
    QTemporaryDir folder;
    std::unique_ptr<Program> program;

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
    void chooseMusic(int index)
    {
        QTest::mouseClick(window().optMidiMusic(static_cast<std::size_t>(index)), Qt::LeftButton, {}, QPoint(6, 6));
    }
};

} // namespace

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
    QString whyNoServer_;
    std::unique_ptr<PrivateSoundServer> server_;
};

void MusicHeard::initTestCase()
{
    QVERIFY2(QFileInfo::exists(qEnvironmentVariable("QZ_ASSETS") + QStringLiteral("/music/Selection1.mid")),
             "QZ_ASSETS must name the assets folder");
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    parec_ = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (pulseaudio.isEmpty() || parec_.isEmpty()) {
        whyNoServer_ = QStringLiteral("pulseaudio and parec are needed to hear the music");
        return;
    }
    if (platform::FluidSynthMusic::soundFontPath().isEmpty()) {
        whyNoServer_ = QStringLiteral("no General MIDI soundfont is installed");
        return;
    }
    server_ = std::make_unique<PrivateSoundServer>(home_);
    QString failure;
    QVERIFY2(server_->start(pulseaudio, failure), qPrintable(failure));
}

void MusicHeard::cleanupTestCase()
{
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
    Recorder recorder;
    QVERIFY(recorder.start(parec_));
    QVERIFY2(recorder.waitFor([&] { return recorder.samples() >= kRate / 10; }), qPrintable(recorder.errors()));
    QCOMPARE(recorder.loud(), 0);

    RealProgram p;
    p.chooseMusic(piece);
    QCOMPARE(p.program->records().mmcGameBoard.DeviceMode(), MediaControl::ModePlay);
    const bool heard = recorder.waitFor([&] { return recorder.loud() >= kRate / 5; });
    QVERIFY2(heard, qPrintable(QStringLiteral("%1 of %2 samples were sound").arg(recorder.loud()).arg(recorder.samples())));
    p.program->CloseMusicDevice();
}

void MusicHeard::musicOffSilencesItUntilTheNextChoice()
{
    needServer();
    Recorder recorder;
    QVERIFY(recorder.start(parec_));
    QVERIFY2(recorder.waitFor([&] { return recorder.samples() > 0; }), qPrintable(recorder.errors()));

    RealProgram p;
    p.chooseMusic(1);
    QVERIFY(recorder.waitFor([&] { return recorder.loud() >= kRate / 5; }));
    p.chooseMusic(4);
    // A second later, counted in recorded samples, the last half second is quiet;
    // had the piece played on, it would still sound.
    const qint64 offAt = recorder.samples();
    QVERIFY(recorder.waitFor([&] { return recorder.samples() >= offAt + kRate; }));
    QVERIFY2(recorder.quietRun() >= kRate / 2,
             qPrintable(QStringLiteral("only %1 quiet samples at the end").arg(recorder.quietRun())));

    // The same output takes the next piece.
    const qint64 loudBefore = recorder.loud();
    p.chooseMusic(2);
    QVERIFY(recorder.waitFor([&] { return recorder.loud() >= loudBefore + kRate / 5; }));
    p.program->CloseMusicDevice();
}

void MusicHeard::okLeavesItPlaying()
{
    needServer();
    Recorder recorder;
    QVERIFY(recorder.start(parec_));
    QVERIFY2(recorder.waitFor([&] { return recorder.samples() > 0; }), qPrintable(recorder.errors()));

    RealProgram p;
    p.chooseMusic(3);
    QVERIFY(recorder.waitFor([&] { return recorder.loud() >= kRate / 5; }));
    QTest::mouseClick(p.window().cmdPreferences, Qt::LeftButton);
    QVERIFY(!p.window().isVisible());
    const qint64 loudAtOk = recorder.loud();
    QVERIFY(recorder.waitFor([&] { return recorder.loud() >= loudAtOk + kRate / 2; }));
    // The program's end closes the device.
    p.program->board().close();
    QCOMPARE(p.program->records().mmcGameBoard.DeviceMode(), MediaControl::ModeNotOpen);
}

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
