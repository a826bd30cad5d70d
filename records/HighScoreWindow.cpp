#include "game/Program.h"

namespace qz {

bool Program::CheckHighScore(std::int32_t, const QString&, const QString&)
{
    return false;
}

} // namespace qz
