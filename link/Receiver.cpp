#include "game/Program.h"

#include "link/LinkControls.h"
#include "link/MessageCheck.h"

#include <array>

namespace qz {

namespace {

using Receive = void (Program::*)(const QString& payload);

// Each code, from 10 to 29, with the handler of its receiving side.
constexpr std::array<Receive, 20> kReceivers{
    &Program::ReceiveChat,        // 10
    &Program::ReceiveDeal,        // 11
    &Program::ReceivePlayerName,  // 12
    &Program::ReceiveRoundBegun,  // 13
    &Program::ReceivePick,        // 14
    &Program::ReceiveTimeCell,    // 15
    &Program::ReceiveScoreText,   // 16
    &Program::ReceiveTurnStats,   // 17
    &Program::ReceiveLifeLost,    // 18
    &Program::ReceiveStatusText,  // 19
    &Program::ReceiveRoundNumber, // 20
    &Program::ReceiveTurnOver,    // 21
    &Program::ReceiveGameOver,    // 22
    &Program::ReceiveHello,       // 23
    &Program::ReceiveLinkTest,    // 24
    &Program::ReceiveQuit,        // 25
    &Program::ReceiveFloaterMove, // 26
    &Program::ReceiveExtraLife,   // 27
    &Program::ReceiveVersionMismatch, // 28
    &Program::ReceiveNewGame,     // 29
};

constexpr int kFirstCode = 10;

} // namespace

void Program::DataIn(const QString& datagram, const QString& sourceAddress, std::int16_t sourcePort)
{
    platform::UdpPort& udp = link_->udpConnect;
    const int port = static_cast<std::uint16_t>(sourcePort);
    const bool peerKnown = !udp.RemoteHost().isEmpty() && udp.RemotePort() != 0;
    if (peerKnown && (sourceAddress != udp.RemoteHost() || port != udp.RemotePort()))
        return;
    const std::optional<wire::Message> message = wire::checkMessage(datagram);
    if (!message)
        return;

    if (!peerKnown) {
        // A waiting slave learns its master from the master's hello only: a
        // stray datagram from anyone else must not take the master's place.
        // A slave linking again keeps the first master's address.
        if (!wire::isMastersHello(*message) || port == 0)
            return;
        const bool hostKnown = !udp.RemoteHost().isEmpty();
        if ((hostKnown && sourceAddress != udp.RemoteHost()) || (udp.RemotePort() != 0 && port != udp.RemotePort()))
            return;
        if (!hostKnown) {
            try {
                udp.setRemoteHost(sourceAddress);
            } catch (const platform::UdpError&) {
                return;
            }
        }
        udp.setRemotePort(port);
    }

    // A late datagram of the other player's last round, or a forged one, must
    // not play into the round that this computer's player is playing.
    if (ownRoundUnderWay_ && wire::foreignToOwnRound(*message))
        return;
    // A master linking again may hear the old game of a slave still in it:
    // none of it acts on him, and nothing may stop his set-up but its end.
    if (masterAwaitsReply() && wire::foreignToLinkSetUp(*message))
        return;
    (this->*kReceivers[static_cast<std::size_t>(message->code - kFirstCode)])(message->payload);
}

} // namespace qz
