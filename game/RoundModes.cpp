/*
 * Turns a round number into its mirrors, modes and title ending through a fixed table, with one
 * shared entry for round 24 and above.
 */
#include "game/RoundModes.h"

namespace qz {

RoundMode roundModeFor(std::int16_t round)
{
    const QString mirrors = QStringLiteral(" [Mirrors]");
    const QString mirrorsBlackout = QStringLiteral(" [Mirrors && Blackout]");
    if (round >= 24)
        return {2, false, true, mirrorsBlackout};
    switch (round) {
    case 2:
    case 6:
        return {1, false, false, mirrors};
    case 3:
    case 7:
    case 11:
    case 15:
    case 19:
    case 23:
        return {0, true, false, QStringLiteral(" [Floaters]")};
    case 4:
    case 8:
        return {0, false, true, QStringLiteral(" [Blackout]")};
    case 10:
    case 14:
    case 18:
        return {2, false, false, mirrors};
    case 12:
    case 16:
    case 20:
        return {1, false, true, mirrorsBlackout};
    case 22:
        return {3, false, false, QStringLiteral(" [MIRRORS]")};
    default:
        // Rounds not listed, such as 1, 5, 13 or 21, and also zero or negative numbers, get no
        // mirrors, neither mode and an empty suffix.
        return {};
    }
}

} // namespace qz
