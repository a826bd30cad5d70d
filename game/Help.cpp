#include "game/Program.h"

namespace qz {

void Program::ShowHelp() {}

} // namespace qz
