#include "game/Program.h"

namespace qz {

void Program::MediaPeriodicStatus() {}

void Program::CloseMusicDevice() {}

} // namespace qz
