#include "game/Program.h"

// Where the two-player set-up, the handshake and the turn-over wait join the
// game. Until the setup window exists a two-player game keeps the game type
// already chosen.

namespace qz {

void Program::ShowConnectWindow() {}

void Program::CheckVersions() {}

void Program::TurnOverTimer() {}

} // namespace qz
