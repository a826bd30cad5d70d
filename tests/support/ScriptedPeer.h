#pragma once

// Link tests against a peer that the test plays by hand. Header only.
#include "support/GameDriver.h"
#include "support/LinkDriver.h"
#include "support/TestProgram.h"

#include "game/Program.h"
#include "link/frmDeadPlayer.h"
#include "platform/AddressLookup.h"
#include "platform/Cp1252.h"
#include "platform/MemoryNetwork.h"
#include "platform/SoundOutput.h"

#include <QMetaObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace qz::test {

// Hands every effect on to a recorder, and lets a test act the moment an
// effect starts: what the test posts then runs in the effect's own pass
// over pending events.
class SoundWithHook final : public platform::SoundOutput {
public:
    explicit SoundWithHook(platform::SoundOutput& recorder) : recorder_(recorder) {}
    void play(int id, const QByteArray& wave) override
    {
        recorder_.play(id, wave);
        if (onPlay)
            onPlay(id);
    }
    void stop() override { recorder_.stop(); }

    std::function<void(int id)> onPlay;

private:
    platform::SoundOutput& recorder_;
};

// How the lost-player window looked as it opened.
struct LostWindowSeen {
    int opened = 0;
    double at = -1.0;
    QString title;
    QString text;
    bool dropEnabled = false;
    bool restoreEnabled = false;
    bool dropChosenAtOpen = false;
    bool hasIcon = false;
    QSize innerSize;
    std::size_t soundsAtOpen = 0;
};

// One program on the in-memory network, on port 1, and on port 2 a bare
// endpoint in place of the other computer: it records every datagram the
// program sends and sends the program whatever the test says.
class ScriptedPeer {
public:
    static constexpr quint16 kProgramPort = 1;
    static constexpr quint16 kPeerPort = 2;

    explicit ScriptedPeer(platform::HostResolver* resolver = nullptr)
        : p(pump, QString(), [this, resolver](Services& services) {
              services.network = &network;
              services.resolver = resolver;
          }),
          sound(p.sound)
    {
        // The same program, but its effects pass the hook on their way to p.sound.
        p.program = std::make_unique<Program>(Services{pump, sound, p.dir.path(), QString(), [this] { ++p.endCount; },
                                                       nullptr, nullptr, &network, resolver});
        p->start();
        peer = network.bind(kPeerPort);
        peer->setReceiver([this](const platform::Datagram& datagram) { sent << platform::fromCp1252(datagram.bytes); });
    }

    ~ScriptedPeer()
    {
        // The program goes before the network, the sound and the clock it uses.
        p.program.reset();
    }

    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;

    // The program as master: its setup window aimed at the peer, its name
    // typed, the peer's hello reply, then its first round dealt. What the
    // program sent on the way is left out of `sent`, and given to `sentOnTheWay`.
    bool linkAsMaster(const QString& name = QStringLiteral("Ann"), QStringList* sentOnTheWay = nullptr)
    {
        answerSetup(pump, SetupAnswer::master(kProgramPort, kPeerPort, QStringLiteral("127.0.0.1")));
        driver().answerName(name);
        driver().clickButtonBar(2);
        settle();
        if (!sent.contains(QStringLiteral("231101")))
            return false;
        send(QStringLiteral("232101"));
        const bool dealt = pump.runUntil([this] { return p.board().cmdBeginRound->isVisible(); }, 5.0);
        const QStringList taken = takeSent();
        if (sentOnTheWay)
            *sentOnTheWay = taken;
        return dealt;
    }

    // The program as slave: its setup window, then the peer's hello as
    // master and the master's name. The master's round is the peer's to play.
    // What the program sent on the way is left out of `sent`.
    bool linkAsSlave(const QString& masterName = QStringLiteral("Ann"))
    {
        answerSetup(pump, SetupAnswer::slave(kProgramPort));
        driver().clickButtonBar(2);
        send(QStringLiteral("231101"));
        settle();
        if (!sent.contains(QStringLiteral("232101")))
            return false;
        send(QStringLiteral("12") + masterName);
        takeSent();
        return true;
    }

    // The next time effect `effect` starts, `message` from the peer is handled
    // in the pass over pending events that the effect makes, then `after`
    // runs. `handedIn` tells whether that happened; the test clears
    // sound.onPlay once the effect has played.
    void handInDuring(int effect, const QString& message, std::function<void()> after = {})
    {
        handedIn = false;
        sound.onPlay = [this, effect, message, after](int id) {
            if (id != effect || handedIn)
                return;
            handedIn = true;
            QMetaObject::invokeMethod(
                p.program.get(),
                [this, message, after] {
                    p->DataIn(message, QStringLiteral("127.0.0.1"), kPeerPort);
                    if (after)
                        after();
                },
                Qt::QueuedConnection);
        };
    }
    bool handedIn = false;

    // A datagram from the peer; it arrives once pending events run.
    void send(const QString& message)
    {
        peer->send(platform::toCp1252(message), platform::MemoryNetwork::kAddress, kProgramPort);
    }

    // Runs what is pending, datagrams on their way included, without letting time pass.
    bool settle() { return pump.runUntil([] { return true; }, 0.0); }
    void run(double seconds)
    {
        pump.runFor(seconds);
        settle();
    }
    // Runs until `seconds` after `start` on the virtual clock.
    void runUntilTime(double start, double seconds) { run(start + seconds - pump.nowSeconds()); }

    // What the program sent since the last call.
    QStringList takeSent()
    {
        settle();
        QStringList taken;
        taken.swap(sent);
        return taken;
    }

    // The next lost-player window: noted as it opens, then `choose` acts on
    // it; the close box closes it when `choose` did not.
    void expectLostWindow(LostWindowSeen& seen, std::function<void(frmDeadPlayer&)> choose = {})
    {
        pump.expectModal(QStringLiteral("frmDeadPlayer"), [this, &seen, choose](QWidget& window) {
            auto& w = static_cast<frmDeadPlayer&>(window);
            const ClosesOnExit closer(w);
            ++seen.opened;
            seen.at = pump.nowSeconds();
            seen.title = w.windowTitle();
            seen.text = w.lblDeadPlayer->caption();
            seen.dropEnabled = w.cmdDrop->isEnabled();
            seen.restoreEnabled = w.cmdRestore->isEnabled();
            seen.dropChosenAtOpen = w.mDropOpponent;
            seen.hasIcon = !w.windowIcon().pixmap(16, 16).isNull();
            seen.innerSize = w.size();
            seen.soundsAtOpen = p.sound.played.size();
            if (choose)
                choose(w);
        });
    }

    // Clicks begin and lets the round clock run out; returns once the round's
    // end has sent its turn-over request.
    bool loseOwnRound()
    {
        driver().clickBegin();
        return pump.runUntil([this] { return board().tmrEndRound.Enabled(); }, 40.0);
    }

    // Finds every pair of a round whose preview is over; returns once the
    // round's end has run.
    void findAllPairs()
    {
        for (auto open = driver().pairs(); !open.empty() && g().gRoundRunning; open = driver().pairs()) {
            driver().clickPiece(open.front().first);
            driver().clickPiece(open.front().second);
        }
    }

    GameDriver driver() { return GameDriver(pump, p); }
    GameState& g() { return p.g(); }
    frmGameBoard& board() { return p.board(); }
    std::vector<int>& played() { return p.sound.played; }
    // The effects played since `from` of them had been played.
    QList<int> soundsSince(std::size_t from)
    {
        const std::vector<int>& all = played();
        return from >= all.size() ? QList<int>{}
                                  : QList<int>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
    }
    QString status() { return board().lblButtonBar->caption(); }

    // What a player of this computer could see of its game, and what would go on.
    QStringList snapshot()
    {
        const GameState& s = g();
        frmGameBoard& f = board();
        QString kinds;
        for (std::size_t n = 1; n <= 25; ++n)
            kinds += QStringLiteral(" %1").arg(s.gPieces(n).Kind);
        return {
            QStringLiteral("type %1 current %2 over %3").arg(s.gGameType).arg(s.gCurrentPlayer).arg(s.gGameOver),
            QStringLiteral("lives %1 %2 scores %3 %4 rounds %5 %6 asked %7 %8")
                .arg(s.gLives1).arg(s.gLives2).arg(s.gScore1).arg(s.gScore2).arg(s.gRound1).arg(s.gRound2)
                .arg(s.gNameAsked1).arg(s.gNameAsked2),
            QStringLiteral("running %1 begin %2 round timer %3 wait %4 tries %5 test %6 hello wait %7 test button %8")
                .arg(s.gRoundRunning).arg(f.cmdBeginRound->isVisible()).arg(f.tmrRound.Enabled())
                .arg(f.tmrEndRound.Enabled()).arg(s.gTurnTries).arg(f.tmrTestConnection.Enabled())
                .arg(f.tmrButtonBar.Enabled()).arg(f.cmdTestConnection->isEnabled()),
            QStringLiteral("status [%1] sounds %2 windows %3").arg(status()).arg(played().size())
                .arg(pump.modalsShown().size()),
            QStringLiteral("kinds") + kinds,
        };
    }

    platform::VirtualEventPump pump;
    platform::MemoryNetwork network;
    TestProgram p;
    SoundWithHook sound;
    std::unique_ptr<platform::DatagramEndpoint> peer;
    QStringList sent;
};

} // namespace qz::test
