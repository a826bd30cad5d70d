#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace platform {

// How the text of a profile file is stored, as the mark at its start tells:
// no mark is the single-byte code page, then UTF-8 and UTF-16 in both byte orders.
enum class ProfileEncoding { Ansi, Utf8, Utf16Le, Utf16Be };

struct ProfileTextForm {
    ProfileEncoding encoding = ProfileEncoding::Ansi;
    qsizetype markBytes = 0;
};

// Reads the form from the first bytes of a file (at least three when it has them).
ProfileTextForm profileTextForm(QByteArrayView start);

// Bytes per code unit: 2 for UTF-16, else 1.
qsizetype profileUnitBytes(ProfileEncoding encoding);

// The code unit at `at` of `bytes` (which holds a whole unit there).
char16_t profileUnitAt(ProfileEncoding encoding, QByteArrayView bytes, qsizetype at);

QString decodeProfileText(ProfileEncoding encoding, QByteArrayView bytes);
QByteArray encodeProfileText(ProfileEncoding encoding, const QString& text);

} // namespace platform
