#pragma once

#include <QString>
#include <cstdint>

namespace qz {

// What a round number makes of a round: how many drawn pictures also lie as
// mirror images, the Floaters and Blackout modes, and the end of its title.
struct RoundMode {
    std::int16_t mirrors = 0;
    bool floaters = false;
    bool blackout = false;
    QString suffix;
};

RoundMode roundModeFor(std::int16_t round);

} // namespace qz
