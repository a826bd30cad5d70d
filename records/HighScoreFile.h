#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace qz {

// A stored value that cannot be read (bad date or score, ";" before ",").
class HighScoreReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The short date form of the file and the table window: month/day/four-digit
// year, so a date always reads back as the same day. The zero date of a
// cleared entry is the text "0".
QString shortDateText(const QDate& date);
// nullopt when the text is no date. A whole number n up to 2958465 (the last
// day of 9999, the last that the short form can write back) is the day n
// after 30 December 1899 (0 the zero date), as cleared entries store it.
std::optional<QDate> parseShortDate(const QString& text);

// Writes `values` into the keys Score1, Score2, ... of the high-score file at
// `path` in one replacement of the file: a failure leaves it as it was.
bool writeHighScoreEntries(const QString& path, const QStringList& values);
// Writes the cleared value into all five keys at once.
bool clearHighScoreFile(const QString& path);

} // namespace qz
