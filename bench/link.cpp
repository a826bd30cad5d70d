// The link on the real clock, over loopback, between two processes.
//
//   bench_link latency [PICKS]      a playing program here and a watching one
//                                   in a child process: the time from the
//                                   playing program's pick to the watching
//                                   program painting the piece it shows
//   bench_link waiting-slave [SECONDS]
//                                   the CPU share of a slave waiting for its
//                                   master, its status line blinking
//   bench_link watcher WATCHER_PORT PLAYER_PORT
//                                   (the child of `latency`)
#include "game/Program.h"
#include "game/frmGameBoard.h"
#include "link/LinkControls.h"
#include "platform/QtSoundOutput.h"
#include "platform/RealEventPump.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sys/resource.h>
#include <vector>

namespace {

using qz::GameTypeLinked;
using qz::NoTile;

// Stamps from two processes are subtracted from each other, so they need a clock both share. On
// Linux the steady clock counts from one origin for the whole system and does not jump when the
// time of day is set.
std::int64_t nowNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// User and system time of the whole process, all threads together.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Binding to port 0 makes the system choose a free port. The probe closes on return, which leaves
// the number for the program to bind itself.
quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress);
    return probe.localPort();
}

// One program of the benchmark, in a folder of its own, without sound.
struct BenchProgram {
    // The last service is the callback that in the game leaves the process; here it does nothing,
    // so the benchmark decides when to stop.
    explicit BenchProgram(platform::RealEventPump& pump)
        : program(qz::Services{pump, sound, folder.path(), QString(), [] {}})
    {
        program.start();
    }
    // The order of these fields matters: the program is given the folder's path and a reference to
    // the sound, so both must be built before it and outlive it.
    QTemporaryDir folder;
    platform::QtSoundOutput sound;
    qz::Program program;
};

// Linked as the setup window would leave it, on the ports given.
void link(qz::Program& p, bool master, quint16 ownPort, quint16 otherPort)
{
    qz::GameState& g = p.state();
    g.gGameType = GameTypeLinked;
    g.gIsMaster = master;
    g.SlaveConnectFlag = true;
    platform::UdpPort& udp = p.link().udpConnect;
    // The ports and the host are set first and the port is opened last, so it opens with its final
    // settings.
    udp.setLocalPort(ownPort);
    udp.setRemoteHost(QStringLiteral("127.0.0.1"));
    udp.setRemotePort(otherPort);
    udp.setActive(true);
    // Both processes set the same player, so the two sides agree on whose turn it is when NewGame
    // runs.
    g.gCurrentPlayer = 1;
    g.gLives1 = 3;
    g.gLives2 = 3;
    p.NewGame();
}

// The watching program: prints "shown PIECE NANOS" whenever a piece that
// shows a face is painted for the first time since it was face down.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(qz::frmGameBoard& board) : board_(board)
    {
        for (std::size_t n = 1; n <= 25; ++n)
            board_.imgPiece(n)->installEventFilter(this);
    }

protected:
    // Runs before the piece handles the event itself, so the stamp marks the start of the
    // painting. The event is always passed on.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (std::size_t n = 1; n <= 25; ++n) {
                if (board_.imgPiece(n) != watched)
                    continue;
                const bool face = board_.imgPiece(n)->pictureNumber() != NoTile;
                // Only the change from no face to face is printed; repaints of an open piece are
                // not. A piece not seen before starts as false in the map, so its first face
                // counts.
                if (face && !showing_[n]) {
                    std::printf("shown %zu %lld\n", n, static_cast<long long>(nowNanos()));
                    // The output is a pipe, which stdio buffers in blocks; the flush hands each
                    // line over at once.
                    std::fflush(stdout);
                }
                showing_[n] = face;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    qz::frmGameBoard& board_;
    std::map<std::size_t, bool> showing_;
};

// Says "ready" only after its port is open, since the parent starts picking on that line. It then
// runs until the parent kills it.
int watcher(quint16 ownPort, quint16 playerPort)
{
    platform::RealEventPump pump;
    BenchProgram watching(pump);
    link(watching.program, false, ownPort, playerPort);
    PaintWatch watch(watching.program.board());
    std::printf("ready\n");
    std::fflush(stdout);
    return QApplication::exec();
}

double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

int latency(int picks)
{
    platform::RealEventPump pump;
    const quint16 watcherPort = freePort();
    const quint16 playerPort = freePort();
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("watcher"), QString::number(watcherPort), QString::number(playerPort)});
    // The first output is the "ready" line. It is only waited for, not read, so it is still in
    // front of the "shown" lines later.
    if (!child.waitForStarted() || !child.waitForReadyRead(10000)) {
        std::fprintf(stderr, "bench_link: the watching program did not start\n");
        return 1;
    }

    BenchProgram playing(pump);
    qz::Program& p = playing.program;
    // The mirror of the child's call: master here, slave there, with the two ports swapped.
    link(p, true, playerPort, watcherPort);
    p.state().gNameAsked1 = true;
    p.DealRound().nothingToCheck();
    p.BeginRoundClick();
    // Picks only: the round must not end under the measurement.
    p.board().tmrRound.setEnabled(false);
    p.board().tmrFloaters.setEnabled(false);
    p.Pause(0.5f).nothingToCheck();

    // Two tiles of different kinds: every turn is a miss and the board stays.
    std::vector<std::int16_t> tiles;
    for (std::int16_t n = 1; n <= 25; ++n)
        if (p.state().gPieces(static_cast<std::size_t>(n)).Kind != NoTile)
            tiles.push_back(n);
    struct Pick {
        std::int16_t piece;
        std::int64_t sent;
    };
    std::vector<Pick> sent;
    // Each turn adds two picks, so an odd request is rounded up: 5 asked for gives 6.
    for (int turn = 0; static_cast<int>(sent.size()) < picks; ++turn) {
        const std::int16_t first = tiles[static_cast<std::size_t>(turn) % tiles.size()];
        std::int16_t second = first;
        // Takes the first tile in the list whose kind differs from that of the turn's first pick.
        // The first pick itself moves on through the list with each turn.
        for (std::int16_t tile : tiles)
            if (p.state().gPieces(static_cast<std::size_t>(tile)).Kind
                != p.state().gPieces(static_cast<std::size_t>(first)).Kind) {
                second = tile;
                break;
            }
        for (const std::int16_t piece : {first, second}) {
            // Stamped before the click, so the playing program's own work on the pick is part of
            // the delay.
            sent.push_back({piece, nowNanos()});
            p.PieceClick(piece);
            p.Pause(piece == first ? 0.1f : 0.3f).nothingToCheck();
        }
    }
    // Gives the last picks time to be painted and reported before the output is read.
    p.Pause(0.5f).nothingToCheck();

    std::map<std::size_t, std::vector<std::int64_t>> shown;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Drops the "ready" line and the empty piece after the last newline.
        if (parts.size() == 3 && parts[0] == "shown")
            shown[parts[1].toULongLong()].push_back(parts[2].toLongLong());
    }
    child.kill();
    child.waitForFinished();

    std::vector<double> delays;
    for (const Pick& pick : sent) {
        auto& times = shown[static_cast<std::size_t>(pick.piece)];
        // The same piece is picked again in later turns, so each pick takes the first paint at or
        // after it. With picks at 100 and 500 and paints at 90, 130 and 540, the delays are 30 and
        // 40.
        const auto at = std::find_if(times.begin(), times.end(), [&](std::int64_t t) { return t >= pick.sent; });
        if (at == times.end())
            continue;
        delays.push_back(static_cast<double>(*at - pick.sent) / 1e6);
        // Used paints and older ones go, so that one paint cannot answer two picks. A pick without
        // a later paint was skipped above, which makes shown smaller than picks.
        times.erase(times.begin(), at + 1);
    }
    if (delays.empty()) {
        std::fprintf(stderr, "bench_link: the watching program showed none of the picks\n");
        return 1;
    }
    std::printf("picks=%zu shown=%zu median_ms=%.3f p99_ms=%.3f max_ms=%.3f\n", sent.size(), delays.size(),
                percentile(delays, 0.5), percentile(delays, 0.99), percentile(delays, 1.0));
    return 0;
}

int waitingSlave(float seconds)
{
    platform::RealEventPump pump;
    BenchProgram waiting(pump);
    qz::Program& p = waiting.program;
    qz::GameState& g = p.state();
    // As the setup window leaves a slave: its port open, its status line blinking.
    g.gGameType = GameTypeLinked;
    g.gIsMaster = false;
    platform::UdpPort& udp = p.link().udpConnect;
    udp.setLocalPort(freePort());
    // No master is known yet, so there is no port to send to.
    udp.setRemotePort(0);
    udp.setActive(true);
    g.gStatusText = QStringLiteral("Waiting For Master Player To Connect");
    p.board().lblButtonBar->setCaption(g.gStatusText);
    p.board().tmrButtonBar.setEnabled(true);

    // Read after the program is built and its port open, so that only the waiting is measured. A
    // CPU time of 0.03 s over 30 s of wall time prints as 0.100%.
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    p.Pause(seconds).nothingToCheck();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = cpuSeconds() - cpuBefore;
    std::printf("waiting_slave wall=%.2fs cpu=%.4fs share=%.3f%%\n", wall, cpu, 100.0 * cpu / wall);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList args = QApplication::arguments();
    // value() gives an empty string when the argument is missing, which matches no mode and ends
    // in the usage line.
    const QString mode = args.value(1);
    // Four arguments with the program's own name: the mode and the two ports, as latency() passes
    // them.
    if (mode == QStringLiteral("watcher") && args.size() == 4)
        return watcher(static_cast<quint16>(args[2].toUInt()), static_cast<quint16>(args[3].toUInt()));
    if (mode == QStringLiteral("latency"))
        return latency(args.size() > 2 ? args[2].toInt() : 200);
    if (mode == QStringLiteral("waiting-slave"))
        return waitingSlave(args.size() > 2 ? args[2].toFloat() : 30.0f);
    std::fprintf(stderr, "usage: bench_link latency [PICKS] | waiting-slave [SECONDS]\n");
    return 2;
}
