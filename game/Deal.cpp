#include "game/Program.h"

namespace qz {

void Program::DealRound() {}

void Program::BeginButtonTimer() {}

} // namespace qz
