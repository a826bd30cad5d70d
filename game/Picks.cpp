#include "game/Program.h"

namespace qz {

void Program::BeginRoundClick() {}

void Program::PieceClick(std::int16_t) {}

} // namespace qz
