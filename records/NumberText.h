#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace qz {

// A decimal number, optionally signed and with a fraction, blanks around it
// allowed, rounded to a whole number with halves to even; nullopt when the
// text is no such number or the result lies outside the 32-bit signed range.
std::optional<std::int32_t> parseWholeNumber(const QString& text);

// Removes the blanks (spaces only) at both ends.
QString trimBlanks(const QString& text);

} // namespace qz
