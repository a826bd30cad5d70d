#include "game/Program.h"

namespace qz {

void Program::SendMessage(const QString&) {}

bool Program::LinkActive() const
{
    return false;
}

void Program::SendQuitMessage() {}

} // namespace qz
