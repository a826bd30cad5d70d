#include "platform/ProfileFile.h"

#include "platform/Cp1252.h"

#include <QFile>
#include <QSaveFile>
#include <optional>
#include <vector>

namespace platform {

namespace {

// Lines longer than this are read in pieces; a damaged file stays cheap to scan.
constexpr qint64 kMaxLineBytes = 64 * 1024;

QByteArray stripLineEnd(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// The section name when `line` is a "[name]" header.
std::optional<QString> sectionOf(const QByteArray& rawLine)
{
    const QByteArray line = stripLineEnd(rawLine).trimmed();
    if (!line.startsWith('['))
        return std::nullopt;
    const qsizetype close = line.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return fromCp1252(line.mid(1, close - 1)).trimmed();
}

struct KeyLine {
    QString key;
    QString value;
};

std::optional<KeyLine> keyOf(const QByteArray& rawLine)
{
    const QByteArray line = stripLineEnd(rawLine);
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    QString value = fromCp1252(line.mid(equals + 1)).trimmed();
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return KeyLine{fromCp1252(line.left(equals)).trimmed(), value};
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

int ProfileFile::getString(const QString& section, const QString& key, const QString& fallback, QString& out,
                           int size, const QString& path)
{
    const auto deliver = [&](const QString& value) {
        out = value.left(qMax(0, size - 1));
        return static_cast<int>(out.size());
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return deliver(fallback);
    bool inSection = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine(kMaxLineBytes);
        if (const auto name = sectionOf(line)) {
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto entry = keyOf(line); entry && sameName(entry->key, key))
            return deliver(entry->value);
    }
    return deliver(fallback);
}

bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value, const QString& path)
{
    std::vector<QByteArray> lines;
    if (QFile in(path); in.open(QIODevice::ReadOnly)) {
        while (!in.atEnd())
            lines.push_back(in.readLine(kMaxLineBytes));
    }
    const QByteArray newLine = toCp1252(key) + '=' + toCp1252(value) + "\r\n";

    // Where the section starts, where its last key line is, and the key's own line.
    std::optional<std::size_t> sectionHeader, lastInSection, keyLine;
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionOf(lines[i])) {
            inSection = !sectionHeader && sameName(*name, section);
            if (inSection) {
                sectionHeader = i;
                lastInSection = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!stripLineEnd(lines[i]).trimmed().isEmpty())
            lastInSection = i;
        if (const auto entry = keyOf(lines[i]); entry && !keyLine && sameName(entry->key, key))
            keyLine = i;
    }

    if (keyLine) {
        lines[*keyLine] = newLine;
    } else if (lastInSection) {
        if (!lines[*lastInSection].endsWith('\n'))
            lines[*lastInSection].append("\r\n");
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(*lastInSection + 1), newLine);
    } else {
        if (!lines.empty() && !lines.back().endsWith('\n'))
            lines.back().append("\r\n");
        lines.push_back('[' + toCp1252(section) + "]\r\n");
        lines.push_back(newLine);
    }

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray& line : lines)
        if (out.write(line) != line.size())
            return false;
    return out.commit();
}

} // namespace platform
