#include "records/HighScoreFile.h"

#include "game/Program.h"
#include "game/frmGameBoard.h"
#include "platform/Clock.h"
#include "platform/EventPump.h"
#include "platform/ProfileFile.h"
#include "records/NumberText.h"

#include <QLockFile>
#include <QRegularExpression>
#include <chrono>
#include <utility>

namespace qz {

namespace {
const QString kSection = QStringLiteral("HiScores");
const QDate kZeroDay(1899, 12, 30);
// 31 December 9999: later days need a five-digit year, which the short form does not read.
constexpr int kLastSerialDay = 2958465;
constexpr int kValueBuffer = 255;
const QString kClearedValue = QStringLiteral("0,0;0");
// The lock is held only for one read and one write of a small file: one older
// than this was left by a copy that died, and a longer wait would freeze the window.
constexpr std::chrono::seconds kStaleLock{10};
constexpr std::chrono::seconds kLockWait{3};

QString keyFor(int n)
{
    return QStringLiteral("Score%1").arg(n);
}

QString readValue(const QString& path, int n, int& count)
{
    QString value;
    count = platform::ProfileFile::getString(kSection, keyFor(n), QString(), value, kValueBuffer, path);
    return value;
}

// A line end would split the file's line; the name keeps its place as blanks.
QString storedName(const QString& name)
{
    QString stored = name;
    stored.replace(u'\r', u' ').replace(u'\n', u' ');
    return trimBlanks(stored);
}

QString entryValue(const HighScoreEntry& entry)
{
    return shortDateText(entry.EntryDate) + u',' + QString::number(entry.Score) + u';' + storedName(entry.Name);
}
} // namespace

QString shortDateText(const QDate& date)
{
    if (!date.isValid())
        return QStringLiteral("0");
    return date.toString(QStringLiteral("M/d/yyyy"));
}

std::optional<QDate> parseShortDate(const QString& text)
{
    const QString trimmed = trimBlanks(text);
    static const QRegularExpression serial(QStringLiteral(R"(^\d{1,7}$)"));
    if (serial.match(trimmed).hasMatch()) {
        const int days = trimmed.toInt();
        if (days > kLastSerialDay)
            return std::nullopt;
        if (days == 0)
            return QDate();
        return kZeroDay.addDays(days);
    }
    static const QRegularExpression mdy(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    const auto match = mdy.match(trimmed);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(3).toInt(), match.captured(1).toInt(), match.captured(2).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool writeHighScoreEntries(const QString& path, const QStringList& values)
{
    QList<platform::ProfileFile::Entry> entries;
    for (qsizetype i = 0; i < values.size(); ++i)
        entries.push_back({keyFor(static_cast<int>(i + 1)), values[i]});
    return platform::ProfileFile::writeStrings(kSection, entries, path);
}

bool clearHighScoreFile(const QString& path)
{
    return writeHighScoreEntries(path, QStringList(5, kClearedValue));
}

QString Program::highScoreFilePath() const
{
    return programFile(QStringLiteral("QuorrinZibbo.ini"));
}

void Program::ReadHighScores(const QString& path)
{
    for (int n = 1; n <= 5; ++n) {
        int count = 0;
        const QString value = readValue(path, n, count);
        if (count == 0) {
            g.gHighScoreCount = static_cast<std::int16_t>(n - 1);
            return;
        }
        const qsizetype semicolon = value.indexOf(u';');
        const qsizetype comma = value.indexOf(u',');
        if (comma < 0 || semicolon < 0)
            continue; // the slot keeps what it held and still counts
        HighScoreEntry& entry = g.gHighScores(static_cast<std::size_t>(n));
        const auto date = parseShortDate(value.left(comma));
        if (!date)
            throw HighScoreReadError("high-score date cannot be read");
        entry.EntryDate = *date;
        if (semicolon < comma)
            throw HighScoreReadError("high-score value has its semicolon before its comma");
        const auto score = parseWholeNumber(value.mid(comma + 1, semicolon - comma - 1));
        if (!score)
            throw HighScoreReadError("high-score score cannot be read");
        entry.Score = *score;
        entry.Name = value.mid(semicolon + 1);
    }
    g.gHighScoreCount = 5;
}

void Program::WriteHighScoreEntry(const QString& path, std::int16_t n, const QString& value)
{
    // A failed write goes unnoticed, as the table in memory holds the entry anyway.
    platform::ProfileFile::writeString(kSection, keyFor(n), value, path);
}

void Program::InsertHighScore(const QString& name, std::int32_t score)
{
    // Another copy of the game beside the same file may have entered a score
    // since this window read the table: read it again, and let no other copy
    // write between that read and our write.
    QLockFile lock(g.gScoreFile + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLock);
    // A lock that cannot be had must not cost the player his entry: go on without it.
    static_cast<void>(lock.tryLock(kLockWait));
    const platform::OneBased<HighScoreEntry> shown = g.gHighScores;
    const std::int16_t shownCount = g.gHighScoreCount;
    try {
        ReadHighScores(g.gScoreFile);
    } catch (const HighScoreReadError&) {
        // Damaged since the window opened: the entry goes into the table it showed.
        g.gHighScores = shown;
        g.gHighScoreCount = shownCount;
    }

    const int filled = g.gHighScoreCount + 1;
    HighScoreEntry& fresh = g.gHighScores(static_cast<std::size_t>(filled));
    fresh.Name = name;
    fresh.Score = score;
    fresh.EntryDate = services_.pump.clock().today();

    // Bubble sort that never swaps equal scores: a newcomer stays below its equals.
    for (int pass = 1; pass <= filled; ++pass)
        for (int i = 1; i < filled; ++i) {
            auto& upper = g.gHighScores(static_cast<std::size_t>(i));
            auto& lower = g.gHighScores(static_cast<std::size_t>(i + 1));
            if (upper.Score < lower.Score)
                std::swap(upper, lower);
        }

    if (g.gHighScoreCount < 5)
        ++g.gHighScoreCount;
    // One replacement of the file: a crash or a full disk leaves the old table whole.
    QStringList values;
    for (int n = 1; n <= g.gHighScoreCount; ++n)
        values << entryValue(g.gHighScores(static_cast<std::size_t>(n)));
    // A failed write goes unnoticed, as the table in memory holds the entry anyway.
    writeHighScoreEntries(g.gScoreFile, values);
}

bool Program::ScoreQualifies(std::int32_t score) const
{
    const int count = g.gHighScoreCount;
    if (count == 5 && score == g.gHighScores(5).Score)
        return false;
    if (count < 5)
        return true;
    for (int i = 1; i <= count; ++i)
        if (score > g.gHighScores(static_cast<std::size_t>(i)).Score)
            return true;
    return false;
}

void Program::ShowTopScoreInCaption()
{
    g.gScoreFile = highScoreFilePath();
    int count = 0;
    const QString value = readValue(g.gScoreFile, 1, count);
    QString scoreText;
    const qsizetype comma = value.indexOf(u',');
    const qsizetype semicolon = value.indexOf(u';');
    if (count >= 1 && comma >= 0 && semicolon > comma)
        scoreText = value.mid(comma + 1, semicolon - comma - 1);
    frmBoard_->setWindowTitle(QStringLiteral(" QUORRIN' ZIBBO               HighScore: ") + scoreText);
}

} // namespace qz
