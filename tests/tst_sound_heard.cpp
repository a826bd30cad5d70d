// The sound effects are really heard: a sound server of the suite's own, with
// a null sink as its only output, records what the game's real player sends.
// Without a server the player stays silent and harmless.
#include "platform/QtSoundOutput.h"
#include "records/SoundEffects.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/prctl.h>

using namespace qz;

namespace {

// Runs the player once with no server to talk to, in a process of its own:
// the sound layer of a process picks its server once and keeps it.
constexpr char kQuietRun[] = "--play-without-sound-server";

const QString kSink = QStringLiteral("qz_null");
constexpr int kRate = 22050;
// A 16-bit sample this far from zero is sound; the null sink gives pure zeros.
constexpr int kLoud = 300;
// Bounds that only fail a hung run; a healthy one needs a fraction of them.
constexpr int kStartBoundMs = 10000;
constexpr int kHearBoundMs = 10000;
constexpr int kQuietRunBoundMs = 30000;
// Playing and stopping without a server must not hold the game up.
constexpr qint64 kAtOnceMs = 3000;

QString runtimeFolder(const QString& home)
{
    return QDir(home).filePath(QStringLiteral("runtime"));
}

QString socketPath(const QString& home)
{
    return QDir(runtimeFolder(home)).filePath(QStringLiteral("native"));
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
    qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(runtimeFolder(home)));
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

// Handles events until `done` holds, the process ends or the bound passes.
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

    // Starts the server and returns once it takes clients; false with the
    // reason otherwise.
    bool start(const QString& program, QString& failure)
    {
        const QString script = QDir(home_).filePath(QStringLiteral("server.pa"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)) {
            failure = QStringLiteral("cannot write ") + script;
            return false;
        }
        file.write("load-module module-null-sink sink_name=" + kSink.toLatin1()
                   + " rate=22050 channels=1\n"
                     "set-default-sink "
                   + kSink.toLatin1()
                   + "\n"
                     "load-module module-native-protocol-unix auth-anonymous=1 socket="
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
        // Its later chatter is of no interest; reading it keeps the pipe from filling.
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

// Records the null sink's monitor: what everyone plays, as 16-bit mono samples.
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

    // Handles events until `done` holds; false when the bound passed first.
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

int playWithoutServer(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QElapsedTimer took;
    took.start();
    bool available = true;
    {
        platform::QtSoundOutput output;
        for (std::int16_t id : {Sfx::Startup, Sfx::Purchase, Sfx::SoftPop})
            output.play(id, loadSoundEffect(id));
        output.stop();
        QCoreApplication::processEvents();
        available = output.available();
    }
    std::printf("available=%d took_ms=%lld\n", available ? 1 : 0, static_cast<long long>(took.elapsed()));
    return 0;
}

} // namespace

class SoundHeard : public QObject {
    Q_OBJECT
public:
    explicit SoundHeard(QString home) : home_(std::move(home)) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void effectIsHeard_data();
    void effectIsHeard();
    void playingEffectIsCut_data();
    void playingEffectIsCut();
    void withoutServerPlayingIsSilentAndHarmless();

private:
    bool serverReady();

    QString home_;
    QString parec_;
    QString whyNoServer_;
    std::unique_ptr<PrivateSoundServer> server_;
};

void SoundHeard::initTestCase()
{
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    parec_ = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (pulseaudio.isEmpty() || parec_.isEmpty()) {
        whyNoServer_ = QStringLiteral("pulseaudio and parec are needed to hear the sound");
        return;
    }
    server_ = std::make_unique<PrivateSoundServer>(home_);
    QString failure;
    QVERIFY2(server_->start(pulseaudio, failure), qPrintable(failure));
}

void SoundHeard::cleanupTestCase()
{
    server_.reset();
}

bool SoundHeard::serverReady()
{
    return server_ && server_->running();
}

void SoundHeard::effectIsHeard_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("Purchase, 22050 a second") << int{Sfx::Purchase};
    QTest::newRow("Connection, 11025 a second") << int{Sfx::Connection};
}

void SoundHeard::effectIsHeard()
{
    QFETCH(int, id);
    if (!whyNoServer_.isEmpty())
        QSKIP(qPrintable(whyNoServer_));
    QVERIFY(serverReady());
    Recorder recorder;
    QVERIFY(recorder.start(parec_));
    // The sink is silent before anything plays.
    QVERIFY2(recorder.waitFor([&] { return recorder.samples() >= kRate / 10; }), qPrintable(recorder.errors()));
    QCOMPARE(recorder.loud(), 0);

    platform::QtSoundOutput output;
    output.play(id, loadSoundEffect(static_cast<std::int16_t>(id)));
    const bool heard = recorder.waitFor([&] { return recorder.loud() >= kRate / 10; });
    QVERIFY(output.available());
    QVERIFY2(heard, qPrintable(QStringLiteral("%1 of %2 samples were sound").arg(recorder.loud()).arg(recorder.samples())));
    output.stop();
}

void SoundHeard::playingEffectIsCut_data()
{
    QTest::addColumn<bool>("byNewEffect");
    QTest::newRow("stopped") << false;
    QTest::newRow("cut by a short effect") << true;
}

void SoundHeard::playingEffectIsCut()
{
    QFETCH(bool, byNewEffect);
    if (!whyNoServer_.isEmpty())
        QSKIP(qPrintable(whyNoServer_));
    QVERIFY(serverReady());
    Recorder recorder;
    QVERIFY(recorder.start(parec_));
    QVERIFY2(recorder.waitFor([&] { return recorder.samples() > 0; }), qPrintable(recorder.errors()));

    // Death sounds for 2.4 seconds without a break.
    platform::QtSoundOutput output;
    output.play(Sfx::Death, loadSoundEffect(Sfx::Death));
    QVERIFY(recorder.waitFor([&] { return recorder.loud() >= kRate / 10; }));
    if (byNewEffect)
        output.play(Sfx::SoftPop, loadSoundEffect(Sfx::SoftPop)); // 0.21 seconds
    else
        output.stop();

    // A second later, counted in recorded samples, the last half second is quiet;
    // had Death played on, it would still sound.
    const qint64 cutAt = recorder.samples();
    QVERIFY(recorder.waitFor([&] { return recorder.samples() >= cutAt + kRate; }));
    QVERIFY2(recorder.quietRun() >= kRate / 2,
             qPrintable(QStringLiteral("only %1 quiet samples at the end").arg(recorder.quietRun())));
}

void SoundHeard::withoutServerPlayingIsSilentAndHarmless()
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"),
                       QStringLiteral("unix:") + QDir(home_).filePath(QStringLiteral("no-such-server")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    run.setProcessEnvironment(environment);
    endWithSuite(run);
    run.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kQuietRun)});
    QVERIFY(run.waitForFinished(kQuietRunBoundMs));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 0);

    const QString report = QString::fromLatin1(run.readAllStandardOutput()).trimmed();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("available=(\\d) took_ms=(\\d+)")).match(report);
    QVERIFY2(match.hasMatch(), qPrintable(report + run.readAllStandardError()));
    QCOMPARE(match.captured(1), QStringLiteral("0"));
    QVERIFY2(match.captured(2).toLongLong() < kAtOnceMs, qPrintable(report));
}

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], kQuietRun) == 0)
        return playWithoutServer(argc, argv);

    // The sound layer reads where its server is when it first starts, so this
    // comes before the application object.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "no temporary folder for the sound server\n");
        return 1;
    }
    pointSoundAt(home.path());
    QApplication app(argc, argv);
    SoundHeard suite(home.path());
    return QTest::qExec(&suite, argc, argv);
}

#include "tst_sound_heard.moc"
