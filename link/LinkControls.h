#pragma once

#include "link/LinkSender.h"
#include "platform/AddressLookup.h"
#include "platform/UdpPort.h"

#include <QPointer>


namespace qz {

class Program;
class frmDeadPlayer;

// What the link keeps for one program: the UDP control and the address
// lookup of the main window, the outgoing side of the link, and the
// lost-player window while it is open.
struct LinkControls {
    explicit LinkControls(Program& owner);
    ~LinkControls();
    LinkControls(const LinkControls&) = delete;
    LinkControls& operator=(const LinkControls&) = delete;

    Program& program;
    platform::UdpPort udpConnect;
    platform::AddressLookup ipiGameBoard;
    LinkSender send;
    QPointer<frmDeadPlayer> deadPlayer;
    // The turn-over request went unanswered three times: a reconnect from the
    // lost-player window sends it again. Without one, a reconnect tests the link.
    bool turnOverUnanswered = false;
    // Counts every switch of the UDP control, on or off: a wait that sees it
    // change knows that the link it waited in has gone.
    std::uint32_t generation = 0;
};

} // namespace qz
