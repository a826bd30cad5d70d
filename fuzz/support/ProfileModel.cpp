/*
 * Works out what a profile file should read as and what a write should turn it into, from its
 * whole bytes held in memory. The constructor picks the encoding by the byte order mark and cuts
 * the bytes into lines once; the queries change nothing, so one model answers for the state before
 * and after a write. Lines are decoded only to be understood, while output is joined from the
 * original bytes, so untouched lines survive exactly.
 */
#include "fuzz/support/ProfileModel.h"

#include "platform/ProfileLineScanner.h"

namespace qz::fuzz {

namespace {

constexpr qsizetype kValueCut = 254;

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Text after the first closing bracket is ignored, so "[ A ] x" names A. Without that bracket the
// line is no header and may still be a key line.
std::optional<QString> sectionName(const QString& line)
{
    const QString trimmed = line.trimmed();
    const qsizetype close = trimmed.indexOf(u']');
    if (!trimmed.startsWith(u'[') || close < 0)
        return std::nullopt;
    return trimmed.mid(1, close - 1).trimmed();
}

std::optional<std::pair<QString, QString>> keyAndValue(const QString& line)
{
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    QString value = line.mid(equals + 1).trimmed();
    // Blanks were trimmed before the quotes come off, so blanks inside the quotes stay. A lone
    // quote character is kept, and just one pair is removed.
    const bool quoted = value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'')
        && value.back() == value.front();
    if (quoted)
        value = value.mid(1, value.size() - 2);
    return std::pair{line.left(equals).trimmed(), value.left(kValueCut)};
}

bool holdsLineEnd(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

ProfileModel::ProfileModel(QByteArray bytes) : bytes_(std::move(bytes))
{
    using platform::ProfileEncoding;
    if (bytes_.startsWith("\xEF\xBB\xBF")) {
        encoding_ = ProfileEncoding::Utf8;
        mark_ = 3;
    } else if (bytes_.startsWith("\xFF\xFE") || bytes_.startsWith("\xFE\xFF")) {
        encoding_ = bytes_.startsWith("\xFF") ? ProfileEncoding::Utf16Le : ProfileEncoding::Utf16Be;
        mark_ = 2;
        unit_ = 2;
    }
    const auto unitAt = [&](qsizetype at) { return platform::profileUnitAt(encoding_, bytes_, at); };
    qsizetype at = mark_;
    while (at < bytes_.size()) {
        // Until a line end is found the line runs to the end of the file, so contentEnd equal to
        // end marks a last line without one. "a\r\nb" gives 0, 1, 3 and then 3, 4, 4.
        Line line{at, bytes_.size(), bytes_.size()};
        for (; at + unit_ <= bytes_.size(); at += unit_) {
            const char16_t unit = unitAt(at);
            if (unit != u'\r' && unit != u'\n')
                continue;
            line.contentEnd = at;
            at += unit_;
            if (unit == u'\r' && at + unit_ <= bytes_.size() && unitAt(at) == u'\n')
                at += unit_;
            line.end = at;
            break;
        }
        // An odd byte at the end of UTF-16 stops the inner loop one short of the end; without this
        // jump the outer loop would never finish.
        if (line.end == bytes_.size())
            at = bytes_.size();
        lines_.push_back(line);
    }
}

QString ProfileModel::text(qsizetype begin, qsizetype contentEnd) const
{
    // Rounded down to whole units, so the cut can't split a UTF-16 unit.
    const qsizetype head = qMin(contentEnd - begin, platform::kProfileLineHeadBytes / unit_ * unit_);
    return platform::decodeProfileText(encoding_, QByteArrayView(bytes_).sliced(begin, head));
}

QString ProfileModel::value(const QString& section, const QString& key) const
{
    bool inSection = false;
    for (const Line& line : lines_) {
        const QString lineText = text(line);
        // Headers are tested first, so "[a]=1" opens a section and is no key. A later section of
        // the same name is searched too, but the earliest match wins.
        if (const auto name = sectionName(lineText))
            inSection = sameName(*name, section);
        else if (const auto entry = keyAndValue(lineText); inSection && entry && sameName(entry->first, key))
            return entry->second;
    }
    return {};
}

std::optional<QByteArray> ProfileModel::written(const QString& section,
                                                const QList<platform::ProfileFile::Entry>& entries) const
{
    for (const auto& entry : entries)
        if (holdsLineEnd(entry.value))
            return std::nullopt;
    const auto encoded = [&](const QString& text) { return platform::encodeProfileText(encoding_, text); };
    const QByteArray lineEnd = encoded(QStringLiteral("\r\n"));

    // The first section of that name, its last non-blank line, and the first line of each key in it.
    std::optional<std::size_t> header;
    std::size_t lastFilled = 0;
    std::vector<std::optional<std::size_t>> keyLines(static_cast<std::size_t>(entries.size()));
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const QString lineText = text(lines_[i]);
        if (const auto name = sectionName(lineText)) {
            if (header)
                break; // the first section ends here
            if (sameName(*name, section)) {
                header = i;
                lastFilled = i;
            }
            continue;
        }
        // Blank lines don't move lastFilled, so added keys go in before the blank lines that close
        // the section.
        if (!header || lineText.trimmed().isEmpty())
            continue;
        lastFilled = i;
        if (const auto entry = keyAndValue(lineText))
            for (std::size_t k = 0; k < keyLines.size(); ++k)
                if (!keyLines[k] && sameName(entry->first, entries[static_cast<qsizetype>(k)].key)) {
                    keyLines[k] = i;
                    // One line serves one entry: if entries names a key twice, the second takes
                    // the next line with that key or is added.
                    break;
                }
    }

    QByteArray added;
    for (std::size_t k = 0; k < keyLines.size(); ++k)
        if (!keyLines[k]) {
            const auto& entry = entries[static_cast<qsizetype>(k)];
            added += encoded(entry.key + u'=' + entry.value) + lineEnd;
        }
    // Ends a last line that has no line end, dropping a last odd byte of UTF-16 first.
    const auto closeLine = [&](QByteArray& out, const Line& line, bool replaced) {
        if (line.end != line.contentEnd)
            return;
        // A replaced line has already lost the odd byte with its old content.
        if (!replaced && (line.end - mark_) % unit_ != 0)
            out.chop(1);
        out += lineEnd;
    };

    QByteArray out = bytes_.left(mark_);
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        std::optional<std::size_t> replacing;
        for (std::size_t k = 0; k < keyLines.size(); ++k)
            if (keyLines[k] == i)
                replacing = k;
        if (replacing) {
            const auto& entry = entries[static_cast<qsizetype>(*replacing)];
            // Only the content is exchanged; the line keeps its own end, or none if it had none.
            out += encoded(entry.key + u'=' + entry.value) + bytes_.mid(line.contentEnd, line.end - line.contentEnd);
        } else {
            out += bytes_.mid(line.begin, line.end - line.begin);
        }
        // lastFilled is also 0 when no section was found, hence the test of header.
        if (header && i == lastFilled && !added.isEmpty()) {
            closeLine(out, line, replacing.has_value());
            out += added;
        }
    }
    if (!header) {
        if (!lines_.empty())
            closeLine(out, lines_.back(), false);
        out += encoded(u'[' + section + u']') + lineEnd + added;
    }
    return out;
}

// Takes the line through the file's encoding and the same head cut as text(), so characters that
// the encoding changes come back changed here too. The result is empty if the cut falls before the
// equals sign.
QString ProfileModel::readBack(const QString& key, const QString& value) const
{
    const QByteArray line = platform::encodeProfileText(encoding_, key + u'=' + value);
    const qsizetype head = qMin(line.size(), platform::kProfileLineHeadBytes / unit_ * unit_);
    const auto entry = keyAndValue(platform::decodeProfileText(encoding_, QByteArrayView(line).first(head)));
    return entry ? entry->second : QString();
}

} // namespace qz::fuzz
