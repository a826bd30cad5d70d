/*
 * Points PulseAudio clients at a server whose files live under one home folder, and helps run
 * child processes. The settings are environment variables, so they reach this process and children
 * started afterwards. waitOn() then follows a child's output until a condition holds, the child
 * ends or the time is up.
 */
#include "support/SoundServer.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <csignal>
#include <sys/prctl.h>

namespace qz::test {

namespace {
QString runtimeFolder(const QString& home)
{
    return QDir(home).filePath(QStringLiteral("runtime"));
}

} // namespace

QString socketPath(const QString& home)
{
    return QDir(runtimeFolder(home)).filePath(QStringLiteral("native"));
}

void pointSoundAt(const QString& home)
{
    QDir(home).mkpath(QStringLiteral("runtime"));
    QDir(home).mkpath(QStringLiteral("state"));
    QFile clientConfig(QDir(home).filePath(QStringLiteral("client.conf")));
    // Keeps a client from starting a server of its own when none answers.
    if (clientConfig.open(QIODevice::WriteOnly))
        clientConfig.write("autospawn = no\n");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home));
    qputenv("PULSE_RUNTIME_PATH", QFile::encodeName(runtimeFolder(home)));
    qputenv("PULSE_STATE_PATH", QFile::encodeName(QDir(home).filePath(QStringLiteral("state"))));
    qputenv("PULSE_COOKIE", QFile::encodeName(QDir(home).filePath(QStringLiteral("cookie"))));
    qputenv("PULSE_CLIENTCONFIG", QFile::encodeName(clientConfig.fileName()));
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socketPath(home)));
}

void endWithSuite(QProcess& process)
{
    // Runs in the child before exec, so it has to be set before the process starts.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

bool waitOn(QProcess& process, const std::function<void()>& take, const std::function<bool()>& done, int boundMs)
{
    // Output that came earlier signals no more, so look before waiting.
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
    // Picks up output left when the child's end or the time limit stopped the loop.
    take();
    return done();
}

} // namespace qz::test
