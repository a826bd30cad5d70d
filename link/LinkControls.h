#pragma once

#include "platform/UdpPort.h"

namespace qz {

class Program;

// What the link keeps for one program: the UDP control and its peer.
struct LinkControls {
    explicit LinkControls(Program& owner) : program(owner) {}
    Program& program;
    platform::UdpPort udpConnect;
};

} // namespace qz
