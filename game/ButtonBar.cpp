#include "game/Program.h"

namespace qz {

void Program::ButtonBarClick(std::int16_t) {}

void Program::ButtonBarMouseMove(std::int16_t) {}

void Program::NewGame() {}

} // namespace qz
