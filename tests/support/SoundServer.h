#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <functional>

// A PulseAudio server of a suite's own, with a null sink as its only output,
// and a recorder of that sink's monitor: how the suites hear what the game plays.
namespace qz::test {

constexpr int kRecordRate = 22050;
// A 16-bit sample this far from zero is sound; the null sink gives pure zeros.
constexpr int kLoud = 300;
// Bounds that only fail a hung run; a healthy one needs a fraction of them.
constexpr int kStartBoundMs = 10000;
constexpr int kHearBoundMs = 10000;

QString socketPath(const QString& home);
// Every sound client of this process, and the server, live in `home`. Call it
// before the application object exists.
void pointSoundAt(const QString& home);
// Children go when the suite goes, also when it crashes.
void endWithSuite(QProcess& process);
// Handles events until `done` holds, the process ends or the bound passes.
bool waitOn(QProcess& process, const std::function<void()>& take, const std::function<bool()>& done, int boundMs);

// A PulseAudio server whose only output is a null sink; ended with this object.
class PrivateSoundServer {
public:
    PrivateSoundServer(QString home, QString sink) : home_(std::move(home)), sink_(std::move(sink)) {}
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
        file.write("load-module module-null-sink sink_name=" + sink_.toLatin1()
                   + " rate=22050 channels=1\n"
                     "set-default-sink "
                   + sink_.toLatin1()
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
    QString sink_;
    QProcess process_;
    QByteArray log_;
};

// Records the null sink's monitor: what everyone plays, as 16-bit mono samples.
class Recorder {
public:
    explicit Recorder(QString sink) : sink_(std::move(sink)) {}
    ~Recorder()
    {
        process_.kill();
        process_.waitForFinished(kStartBoundMs);
    }

    bool start(const QString& program)
    {
        endWithSuite(process_);
        process_.start(program, {QStringLiteral("-d"), sink_ + QStringLiteral(".monitor"), QStringLiteral("--raw"),
                                 QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRecordRate),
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

    QString sink_;
    QProcess process_;
    QByteArray pending_;
    qint64 samples_ = 0;
    qint64 loud_ = 0;
    qint64 quietRun_ = 0;
};


} // namespace qz::test
