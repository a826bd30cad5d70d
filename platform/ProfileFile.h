#pragma once

#include <QString>

namespace platform {

// Reads and writes "key=value" lines under "[section]" headers, the layout of
// the game's profile file. Section and key names match without regard to case;
// every other line of the file is kept as it was.
class ProfileFile {
public:
    // Looks up `key` in `section` of the file at `path`. `out` gets the value,
    // cut to `size` - 1 characters, or `fallback` when the file, section or key
    // is missing. Returns the number of characters put into `out`.
    static int getString(const QString& section, const QString& key, const QString& fallback, QString& out,
                         int size, const QString& path);

    // Sets `key` in `section` to `value`, creating the file and the section when
    // missing. The new file replaces the old one whole, so a crash never leaves
    // half a file. Returns false when the file cannot be written.
    static bool writeString(const QString& section, const QString& key, const QString& value, const QString& path);
};

} // namespace platform
