#include "game/Program.h"

#include "link/LinkControls.h"
#include "link/WireMessages.h"

namespace qz {

void Program::SendMessage(const QString& text)
{
    platform::UdpPort& udp = link().udpConnect;
    // The chat box and the Test button can still send after the link was
    // dropped; such a send goes nowhere.
    if (!udp.Active())
        return;
    try {
        udp.setDataToSend(text);
    } catch (const platform::UdpError&) {
        // A lost send is like a lost datagram: the game goes on.
    }
}

bool Program::LinkActive() const
{
    return link_->udpConnect.Active();
}

void Program::SendQuitMessage()
{
    SendMessage(wire::msgQuit());
}

} // namespace qz
