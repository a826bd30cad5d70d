/*
 * Builds one program's link controls, taking network and resolver from the owner's services where
 * these are set and from the platform otherwise.
 */
#include "link/LinkControls.h"

#include "game/Program.h"
#include "link/frmDeadPlayer.h"

namespace qz {

LinkControls::LinkControls(Program& owner)
    : program(owner),
      udpConnect(owner.services().network ? *owner.services().network : platform::socketNetwork()),
      ipiGameBoard(owner.services().resolver ? *owner.services().resolver : platform::systemResolver()),
      send(owner.state(), udpConnect)
{
    // The control is its own context object, so the connection ends with it.
    QObject::connect(&udpConnect, &platform::UdpPort::activeChanged, &udpConnect, [this] { ++generation; });
}

LinkControls::~LinkControls() = default;

} // namespace qz
