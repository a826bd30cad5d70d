#include "game/Program.h"

namespace qz {

void Program::CheckExtraLife() {}

void Program::AnimateLifeLost(std::int16_t) {}

void Program::ReviveTimer() {}

} // namespace qz
