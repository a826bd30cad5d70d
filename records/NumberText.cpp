/*
 * Turns text into a 32-bit whole number without trusting the general conversion alone: the blanks
 * go first, then a pattern limits the form, and the range is checked last.
 */
#include "records/NumberText.h"

#include <QRegularExpression>
#include <cfenv>
#include <cmath>
#include <limits>

namespace qz {

std::optional<std::int32_t> parseWholeNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));
    const QString trimmed = trimBlanks(text);
    if (!number.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // So 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(value); // the default mode rounds halves to even
    // Must precede the cast, which is undefined for a value out of range.
    if (rounded < std::numeric_limits<std::int32_t>::min() || rounded > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(rounded);
}

QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first] == u' ')
        ++first;
    while (last > first && text[last - 1] == u' ')
        --last;
    return text.mid(first, last - first);
}

} // namespace qz
