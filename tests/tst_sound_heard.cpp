// The sound effects are really heard: a sound server of the suite's own, with
// a null sink as its only output, records what the game's real player sends.
// Without a server the player stays silent and harmless.
#include "platform/QtSoundOutput.h"
#include "records/SoundEffects.h"
#include "support/SoundServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

using namespace qz;
using namespace qz::test;

namespace {

// Runs the player once with no server to talk to, in a process of its own:
// the sound layer of a process picks its server once and keeps it.
constexpr char kQuietRun[] = "--play-without-sound-server";

const QString kSink = QStringLiteral("qz_null");
// A bound that only fails a hung run.
constexpr int kQuietRunBoundMs = 30000;
// Playing and stopping without a server must not hold the game up.
constexpr qint64 kAtOnceMs = 3000;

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
    server_ = std::make_unique<PrivateSoundServer>(home_, kSink);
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
    Recorder recorder(kSink);
    QVERIFY(recorder.start(parec_));
    // The sink is silent before anything plays.
    QVERIFY2(recorder.waitFor([&] { return recorder.samples() >= kRecordRate / 10; }), qPrintable(recorder.errors()));
    QCOMPARE(recorder.loud(), 0);

    platform::QtSoundOutput output;
    output.play(id, loadSoundEffect(static_cast<std::int16_t>(id)));
    const bool heard = recorder.waitFor([&] { return recorder.loud() >= kRecordRate / 10; });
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
    Recorder recorder(kSink);
    QVERIFY(recorder.start(parec_));
    QVERIFY2(recorder.waitFor([&] { return recorder.samples() > 0; }), qPrintable(recorder.errors()));

    // Death sounds for 2.4 seconds without a break.
    platform::QtSoundOutput output;
    output.play(Sfx::Death, loadSoundEffect(Sfx::Death));
    QVERIFY(recorder.waitFor([&] { return recorder.loud() >= kRecordRate / 10; }));
    if (byNewEffect)
        output.play(Sfx::SoftPop, loadSoundEffect(Sfx::SoftPop)); // 0.21 seconds
    else
        output.stop();

    // A second later, counted in recorded samples, the last half second is quiet;
    // had Death played on, it would still sound.
    const qint64 cutAt = recorder.samples();
    QVERIFY(recorder.waitFor([&] { return recorder.samples() >= cutAt + kRecordRate; }));
    QVERIFY2(recorder.quietRun() >= kRecordRate / 2,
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
