#include "game/Program.h"

// Places where the music, the about box and the link join the main window.
// They do nothing until those parts of the game exist.

namespace qz {

void Program::CloseMusicDevice() {}

void Program::CloseAboutBox() {}

bool Program::LinkActive() const
{
    return false;
}

void Program::SendQuitMessage() {}

} // namespace qz
