#include "game/Program.h"

namespace qz {

void Program::RoundTimer() {}

void Program::FloatersTimer() {}

} // namespace qz
