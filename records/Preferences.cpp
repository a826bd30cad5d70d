#include "game/Program.h"

namespace qz {

void Program::ShowPreferences() {}

} // namespace qz
