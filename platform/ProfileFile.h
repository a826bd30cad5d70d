#pragma once

#include <QList>
#include <QString>

namespace platform {

// Reads and writes "key=value" lines under "[section]" headers, the layout of
// the game's profile file. Section and key names match without regard to case;
// every other line of the file is kept byte for byte. A file that starts with
// a UTF-8 or UTF-16 mark is read and written in that encoding, any other in
// the single-byte code page; CR, LF and CR LF each end a line.
class ProfileFile {
public:
    struct Entry {
        QString key;
        QString value;
    };

    // Looks up `key` in `section` of the file at `path`. `out` gets the value,
    // cut to `size` - 1 characters, or `fallback` when the file, section or key
    // is missing. Returns the number of characters put into `out`.
    static int getString(const QString& section, const QString& key, const QString& fallback, QString& out,
                         int size, const QString& path);

    // Sets `key` in `section` to `value`, creating the file and the section when
    // missing. Returns false when the file cannot be written; it is then left
    // as it was.
    static bool writeString(const QString& section, const QString& key, const QString& value, const QString& path);

    // Sets several keys of one section in one replacement of the file: the file
    // then holds all of them, or, when false comes back, is left as it was. The
    // lines come out as writing the keys one by one in this order would leave
    // them. A line end in a value, or a name that would not read back, is refused.
    static bool writeStrings(const QString& section, const QList<Entry>& entries, const QString& path);
};

} // namespace platform
