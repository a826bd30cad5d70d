/*
 * Reads a key by scanning lines until section and key match, and writes by patching the bytes of
 * the old file. A write checks the names, merges repeated keys, surveys the old file for lines to
 * replace and a place to insert, and turns the findings into edits sorted by offset. The ranges
 * between the edits are then copied unchanged into a replacement, which is committed last. Survey,
 * edits and copying share byte offsets counted from the start of the old file, mark included, so
 * its content must stay the same throughout.
 */
#include "platform/ProfileFile.h"

#include "platform/FileBlocks.h"
#include "platform/FileReplacement.h"
#include "platform/ProfileEncoding.h"
#include "platform/ProfileLineScanner.h"

#include <QFile>
#include <algorithm>
#include <optional>
#include <vector>

namespace platform {

namespace {

// The section name when `line` is a "[name]" header.
std::optional<QString> sectionOf(const QString& line)
{
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    // For "[Game] x" the bracket closes at 5, so four characters from 1 give "Game" and the rest
    // is ignored. "[]" is a header too, with an empty name.
    return trimmed.mid(1, close - 1).trimmed();
}

struct KeyLine {
    QString key;
    QString value;
};

std::optional<KeyLine> keyOf(const QString& line)
{
    // The first '=' splits the line: "a=b=c" is key "a" with value "b=c".
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    QString value = line.mid(equals + 1).trimmed();
    // One matching pair of quotes comes off after trimming, so blanks inside the quotes survive.
    // The size test keeps a lone quote, which is its own front and back, as the value.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return KeyLine{line.left(equals).trimmed(), value};
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool holdsLineEnd(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// A name that a later read finds again as the same section or key.
bool usableSection(const QString& name)
{
    // A ']' would end the name early: "[a]b]" reads back as "a".
    return !name.trimmed().isEmpty() && !holdsLineEnd(name) && !name.contains(u']');
}

bool usableKey(const QString& name)
{
    // Readers test for a header before a key, so a line such as "[a]=1" would open a section
    // instead of setting a key.
    return !name.trimmed().isEmpty() && !holdsLineEnd(name) && !name.contains(u'=')
        && !name.trimmed().startsWith(u'[');
}

// Opens an existing file for reading past its mark; false when there is none
// or it cannot be read.
bool openProfile(QFile& file, ProfileTextForm& form)
{
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // Three bytes cover the longest mark. With a shorter mark or none, the read has gone into the
    // content, and the seek goes back to where it begins.
    form = profileTextForm(file.read(3));
    return file.seek(form.markBytes);
}

QString lineText(ProfileEncoding encoding, const ProfileLine& line)
{
    // The scanner caps the head at kProfileLineHeadBytes, so the end of a longer line is missing
    // here. Copying goes by offsets and is not affected.
    return line.head.isEmpty() ? QString() : decodeProfileText(encoding, line.head);
}

// A change to the old content: the bytes from `at` up to `resume` give way to `text`.
struct Edit {
    qint64 at = 0;
    qint64 resume = 0;
    QByteArray text;
};

// What a write needs to know of the old file, found in one pass over it.
struct Survey {
    bool sectionFound = false;
    qint64 insertAt = 0;         // after the section's last non-blank line, or its header
    // Tells plannedEdits whether the line before the insertion is itself being replaced.
    qint64 insertAfter = 0;      // where that line begins
    bool insertAfterEnd = false; // that line has its line end
    std::vector<std::optional<ProfileLine>> keyLines; // one per entry
    bool hasLines = false;
    bool lastHasLineEnd = false;
    qint64 fileEnd = 0;
};

// False means that reading failed; a missing section or key is an ordinary result, left in
// `found`.
bool survey(QFile& file, const ProfileTextForm& form, const QString& section,
            const std::vector<ProfileFile::Entry>& entries, Survey& found)
{
    found.keyLines.assign(entries.size(), std::nullopt);
    ProfileLineScanner lines(file, form.encoding, form.markBytes);
    ProfileLine line;
    bool inSection = false;
    while (lines.next(line)) {
        found.hasLines = true;
        found.lastHasLineEnd = line.hasLineEnd();
        const QString text = lineText(form.encoding, line);
        if (const auto name = sectionOf(text)) {
            // The first section of this name takes the changes. A key that stands only in a later
            // one of the same name is added to the first, where getString meets it sooner.
            inSection = !found.sectionFound && sameName(*name, section);
            if (inSection) {
                found.sectionFound = true;
                found.insertAfter = line.begin;
                found.insertAt = line.end;
                found.insertAfterEnd = line.hasLineEnd();
            }
            continue;
        }
        // Blank lines do not move the insertion point, so new keys land before the gap that parts
        // this section from the next.
        if (!inSection || text.trimmed().isEmpty())
            continue;
        found.insertAfter = line.begin;
        found.insertAt = line.end;
        found.insertAfterEnd = line.hasLineEnd();
        const auto keyLine = keyOf(text);
        if (!keyLine)
            continue;
        // The first line with the key is the one replaced, as it is the one getString finds; later
        // duplicates stay untouched.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (!found.keyLines[i] && sameName(keyLine->key, entries[i].key)) {
                found.keyLines[i] = line;
                found.keyLines[i]->head.clear();
                break;
            }
    }
    found.fileEnd = lines.fileEnd();
    return !lines.failed();
}

// One entry per key: a key named twice keeps its first place and takes its last spelling and value.
std::vector<ProfileFile::Entry> distinctKeys(const QList<ProfileFile::Entry>& entries)
{
    std::vector<ProfileFile::Entry> distinct;
    for (const ProfileFile::Entry& entry : entries) {
        const auto same = std::find_if(distinct.begin(), distinct.end(),
                                       [&](const ProfileFile::Entry& e) { return sameName(e.key, entry.key); });
        // For example a=1, B=2, A=3 become A=3, B=2.
        if (same != distinct.end())
            *same = entry;
        else
            distinct.push_back(entry);
    }
    return distinct;
}

// Keys that have a line each get an edit for its content; the others are gathered in entry order
// into one block with a single insertion point.
std::vector<Edit> plannedEdits(const ProfileTextForm& form, const QString& section,
                               const std::vector<ProfileFile::Entry>& entries, const Survey& found)
{
    const auto encoded = [&](const QString& text) { return encodeProfileText(form.encoding, text); };
    const QByteArray lineEnd = encoded(QStringLiteral("\r\n"));
    std::vector<Edit> edits;
    QByteArray added;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QByteArray text = encoded(entries[i].key + u'=' + entries[i].value);
        if (const auto& keyLine = found.keyLines[i])
            edits.push_back({keyLine->begin, keyLine->contentEnd, text}); // its own line end stays
        else
            added += text + lineEnd;
    }
    if (!added.isEmpty()) {
        const qint64 at = found.sectionFound ? found.insertAt : found.fileEnd;
        // After a last line "a=1" without a line end, the block must start with one, or the new
        // key would join that value. An empty file has no such line and needs none.
        const bool endsOpenLine = found.sectionFound ? !found.insertAfterEnd : found.hasLines && !found.lastHasLineEnd;
        const bool afterReplaced = found.sectionFound
            && std::any_of(found.keyLines.begin(), found.keyLines.end(),
                           [&](const auto& keyLine) { return keyLine && keyLine->begin == found.insertAfter; });
        // A last odd byte of a UTF-16 file is no character, and what follows it would be read a
        // byte off: it goes, as a rewrite by the Windows profile functions drops it. A line
        // written anew has whole units already.
        const bool oddByteGoes = endsOpenLine && !afterReplaced
            && (at - form.markBytes) % profileUnitBytes(form.encoding) != 0;
        QByteArray block = endsOpenLine ? lineEnd : QByteArray();
        if (!found.sectionFound)
            block += encoded(u'[' + section + u']') + lineEnd;
        // In a UTF-16 file with a 2-byte mark and an open last line ending at 9, 9 - 2 is odd, so
        // the edit starts at 8 and drops that byte.
        edits.push_back({oddByteGoes ? at - 1 : at, at, block + added});
    }
    // writeStrings copies forward from edit to edit, but the keys come in the caller's order, not
    // the file's.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });
    return edits;
}

bool copyRange(QFile& in, qint64 from, qint64 to, FileReplacement& out)
{
    // Ranges are empty where two edits touch. For a new file they all are, and this return comes
    // before `in`, which was not opened, is used.
    if (from >= to)
        return true;
    if (in.pos() != from && !in.seek(from))
        return false;
    QByteArray block(static_cast<qsizetype>(qMin<qint64>(kFileBlockBytes, to - from)), '\0');
    for (qint64 left = to - from; left > 0;) {
        // Getting nothing before `to` counts as failure: the file is shorter than the survey found
        // it.
        const qint64 got = in.read(block.data(), qMin<qint64>(block.size(), left));
        if (got <= 0 || !out.write(QByteArrayView(block.constData(), got)))
            return false;
        left -= got;
    }
    return true;
}

} // namespace

int ProfileFile::getString(const QString& section, const QString& key, const QString& fallback, QString& out,
                           int size, const QString& path)
{
    // A size of 5 lets four characters through; 0 or less gives an empty text. The fallback is cut
    // in the same way.
    const auto deliver = [&](const QString& value) {
        out = value.left(qMax(0, size - 1));
        return static_cast<int>(out.size());
    };
    QFile file(path);
    ProfileTextForm form;
    if (!openProfile(file, form))
        return deliver(fallback);
    ProfileLineScanner lines(file, form.encoding, form.markBytes);
    ProfileLine line;
    bool inSection = false;
    while (lines.next(line)) {
        const QString text = lineText(form.encoding, line);
        if (const auto name = sectionOf(text)) {
            // Turns true again at a later section of the same name, so the search goes on there
            // when the first lacks the key.
            inSection = sameName(*name, section);
            continue;
        }
        if (!inSection)
            continue;
        if (const auto entry = keyOf(text); entry && sameName(entry->key, key))
            return deliver(entry->value);
    }
    // Also reached when reading fails partway, which a caller cannot tell from a missing key.
    return deliver(fallback);
}

bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value, const QString& path)
{
    return writeStrings(section, {{key, value}}, path);
}

bool ProfileFile::writeStrings(const QString& section, const QList<Entry>& entries, const QString& path)
{
    // Every name and value is checked before the file is touched, so one bad entry refuses the
    // whole set.
    if (!usableSection(section))
        return false;
    for (const Entry& entry : entries)
        if (!usableKey(entry.key) || holdsLineEnd(entry.value))
            return false;
    const std::vector<Entry> distinct = distinctKeys(entries);
    // With no entries the call succeeds without creating the file.
    if (distinct.empty())
        return true;

    QFile in(path);
    ProfileTextForm form;
    Survey found;
    const bool hasOld = QFile::exists(path);
    if (hasOld && (!openProfile(in, form) || !survey(in, form, section, distinct, found)))
        return false; // what cannot be read is not replaced
    // plannedEdits looks up one slot per entry, and without a survey nobody has made them. The
    // empty slots and a fileEnd of 0 lead to a new header followed by the keys.
    if (!hasOld)
        found.keyLines.assign(distinct.size(), std::nullopt);

    FileReplacement out(path);
    if (!out.open())
        return false;
    // Starts at 0 rather than after the mark, so that the first copied range carries the mark
    // along.
    qint64 copied = 0;
    for (const Edit& edit : plannedEdits(form, section, distinct, found)) {
        if (!copyRange(in, copied, edit.at, out) || !out.write(edit.text))
            return false;
        copied = edit.resume;
    }
    // The rest after the last edit must be copied before the commit; an earlier failure returns
    // without reaching it.
    return copyRange(in, copied, found.fileEnd, out) && out.commit();
}

} // namespace platform
