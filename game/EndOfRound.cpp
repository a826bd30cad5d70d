#include "game/Program.h"

namespace qz {

void Program::EndRound() {}

} // namespace qz
