#include "game/Program.h"

namespace qz {

void Program::AboutButtonClick() {}

void Program::CloseAboutBox() {}

} // namespace qz
