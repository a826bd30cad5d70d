#include "game/Program.h"

namespace qz {

void Program::FinishPlayerGame() {}

void Program::ShowStatistics() {}

void Program::StatisticsClick() {}

std::int32_t Program::OfferedScore(std::int32_t playerScore) const
{
    return playerScore;
}

} // namespace qz
