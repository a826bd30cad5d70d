#include "game/Program.h"

// Where the two-player set-up, the handshake and the turn-over wait join the
// game. Until the setup window exists, the two-player button starts a game
// for two players on this computer, as the window's own first choice does.

namespace qz {

void Program::ShowConnectWindow()
{
    g.gGameType = GameTypeLocal;
}

void Program::CheckVersions() {}

void Program::TurnOverTimer() {}

} // namespace qz
