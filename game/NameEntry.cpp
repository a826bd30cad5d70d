#include "game/Program.h"

namespace qz {

void Program::AskName() {}

} // namespace qz
