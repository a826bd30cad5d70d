// Arbitrary datagrams from the peer into a linked program on the virtual
// clock, every modal window closed as it shows. Nothing may crash, and the
// game's state stays in range: tile kinds 1 to 20 or no tile, lives 0 to 6,
// picks 0 or a slot 1 to 25, the unread chat text bounded, and no stranger
// taken for the master.
//
// The input: its first byte sets the scene (bit 0: this program is the master;
// bit 1: its own player is next; bit 2: datagrams whose line starts with '!'
// come from another port than the peer's; bit 3: this program is a slave that
// still waits for its master's hello), then one datagram per line ('\n').
// The datagrams arrive together, as a burst from the peer would.
#include "game/Program.h"
#include "game/frmGameBoard.h"
#include "link/LinkControls.h"
#include "platform/MemoryNetwork.h"
#include "platform/SoundOutput.h"
#include "platform/VirtualEventPump.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

constexpr quint16 kProgramPort = 1;
constexpr quint16 kPeerPort = 2;
constexpr quint16 kStrangerPort = 3;

void require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "link datagrams: %s\n", what);
    std::abort();
}

// One world for the whole run: the program is made again only when a
// datagram (a version mismatch) has ended it.
struct World {
    World()
    {
        pump.setModalFallback([](QWidget& window) { window.close(); });
        peer = network.bind(kPeerPort);
        stranger = network.bind(kStrangerPort);
    }

    qz::Program& program()
    {
        if (!running || running->ended()) {
            running.reset();
            running = std::make_unique<qz::Program>(qz::Services{
                pump, sound, folder.path(), QString(), [] {}, nullptr, nullptr, &network, nullptr});
            // Loaded but never shown: nothing is painted, which keeps the runs fast.
            running->Load();
        }
        return *running;
    }

    platform::VirtualEventPump pump;
    platform::MemoryNetwork network;
    platform::RecordingSoundOutput sound;
    QTemporaryDir folder;
    std::unique_ptr<platform::DatagramEndpoint> peer;
    std::unique_ptr<platform::DatagramEndpoint> stranger;
    std::unique_ptr<qz::Program> running;
};

World* world = nullptr;

// A linked game as the handshake leaves it, whatever the last input did; or,
// for a program made afresh, a slave that has not heard its master yet.
void linkAfresh(qz::Program& p, bool master, bool ownTurn, bool waiting)
{
    qz::frmGameBoard& f = p.board();
    for (platform::Timer* timer : {&f.tmrRound, &f.tmrBeginButton, &f.tmrFloaters, &f.tmrRevive, &f.tmrButtonBar,
                                   &f.tmrReadMessage, &f.tmrEndRound, &f.tmrTestConnection})
        timer->setEnabled(false);
    platform::UdpPort& udp = p.link().udpConnect;
    udp.setActive(false);
    udp.setLocalPort(kProgramPort);
    if (!waiting)
        udp.setRemoteHost(QStringLiteral("127.0.0.1"));
    udp.setRemotePort(waiting ? 0 : kPeerPort);
    udp.setActive(true);
    qz::GameState& g = p.state();
    g.gGameType = qz::GameTypeLinked;
    g.gIsMaster = master && !waiting;
    g.SlaveConnectFlag = !waiting;
    g.gCurrentPlayer = static_cast<std::int16_t>(master == ownTurn ? 1 : 2);
    g.gLives1 = 3;
    g.gLives2 = 3;
    g.gNameAsked1 = true;
    g.gNameAsked2 = true;
    g.gRoundRunning = false;
    g.gPickBusy = false;
    g.gFirstPick = 0;
    g.gSecondPick = 0;
    g.gTestTries = 0;
    g.gTurnTries = 0;
    g.gPendingMessage.clear();
    p.NewGame();
}

void checkState(qz::Program& p)
{
    if (p.ended())
        return;
    const qz::GameState& g = p.state();
    require(g.gPieceCount == 25, "the board lost its pieces");
    for (std::size_t n = 1; n <= 25; ++n) {
        const std::int16_t kind = g.gPieces(n).Kind;
        require(kind >= 1 && kind <= qz::NoTile, "a tile kind out of range");
    }
    require(g.gLives1 >= 0 && g.gLives1 <= 6 && g.gLives2 >= 0 && g.gLives2 <= 6, "lives out of range");
    require(g.gFirstPick >= 0 && g.gFirstPick <= 25 && g.gSecondPick >= 0 && g.gSecondPick <= 25,
            "a pick out of range");
    require(g.gCurrentPlayer >= 0 && g.gCurrentPlayer <= 2, "no such player");
    require(g.gPendingMessage.size() <= 64 * 1024, "the unread chat text grew without bound");
    require(p.link().udpConnect.RemotePort() != kStrangerPort, "a stranger was taken for the master");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.warning=false");
    // The fuzzer's own options are not Qt's.
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static_cast<void>(argc);
    // Neither is ever taken down: at the fuzzer's exit Qt's own statics are
    // gone before ours, and taking windows down then crashes inside Qt.
    new QApplication(qtArgc, qtArgv);
    QApplication::setQuitOnLastWindowClosed(false);
    world = new World;
    // Nor is its folder, which the run would otherwise leave behind; the
    // removal touches nothing of Qt's.
    static const std::string folder = QFile::encodeName(world->folder.path()).toStdString();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t scene = data[0];
    world->pump.forgetShownWindows();
    world->sound.played.clear();
    const bool waiting = (scene & 8) != 0;
    // Only a new program has never learned a peer.
    if (waiting)
        world->running.reset();
    qz::Program& p = world->program();
    linkAfresh(p, (scene & 1) != 0, (scene & 2) != 0, waiting);
    const bool strangers = (scene & 4) != 0;

    const QByteArray datagrams(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
    for (QByteArray datagram : datagrams.split('\n')) {
        platform::DatagramEndpoint* from = world->peer.get();
        if (strangers && datagram.startsWith('!')) {
            datagram.remove(0, 1);
            // A stranger's hello would make him a master like any other.
            if (waiting && datagram.startsWith("231"))
                continue;
            from = world->stranger.get();
        }
        from->send(datagram, platform::MemoryNetwork::kAddress, kProgramPort);
    }
    // They arrive together and are handled one by one, each replay with its
    // pauses; then whatever they started plays to its end.
    const platform::UdpPort& udp = p.link().udpConnect;
    world->pump.runUntil([&] { return p.ended() || udp.pendingDeliveries() == 0; }, 600.0);
    world->pump.runFor(3.0);
    checkState(p);
    return 0;
}
