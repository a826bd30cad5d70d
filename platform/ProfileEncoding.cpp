/*
 * Converts between the bytes of a profile file and text, in the encoding that the mark at the
 * file's start tells. A caller reads the form first, skips its markBytes and hands the encoding to
 * the other functions, which neither strip nor write a mark. UTF-16 is handled byte by byte, so
 * the result does not depend on the machine's own byte order.
 */
#include "platform/ProfileEncoding.h"

#include "platform/Cp1252.h"

namespace platform {

ProfileTextForm profileTextForm(QByteArrayView start)
{
    if (start.startsWith(QByteArrayView("\xEF\xBB\xBF")))
        return {ProfileEncoding::Utf8, 3};
    if (start.startsWith(QByteArrayView("\xFF\xFE")))
        return {ProfileEncoding::Utf16Le, 2};
    if (start.startsWith(QByteArrayView("\xFE\xFF")))
        return {ProfileEncoding::Utf16Be, 2};
    return {};
}

qsizetype profileUnitBytes(ProfileEncoding encoding)
{
    return encoding == ProfileEncoding::Utf16Le || encoding == ProfileEncoding::Utf16Be ? 2 : 1;
}

char16_t profileUnitAt(ProfileEncoding encoding, QByteArrayView bytes, qsizetype at)
{
    // Goes through unsigned char because plain char may be signed: 0xE9 would then widen to 0xFFE9
    // and overwrite the other half of a UTF-16 unit.
    const auto byte = [&](qsizetype i) { return static_cast<char16_t>(static_cast<unsigned char>(bytes[i])); };
    switch (encoding) {
    case ProfileEncoding::Utf16Le:
        // The bytes 41 00 give 0x0041 here; read as big-endian they would give 0x4100.
        return static_cast<char16_t>(byte(at) | byte(at + 1) << 8);
    case ProfileEncoding::Utf16Be:
        return static_cast<char16_t>(byte(at) << 8 | byte(at + 1));
    case ProfileEncoding::Ansi:
    case ProfileEncoding::Utf8:
        break;
    }
    return byte(at);
}

QString decodeProfileText(ProfileEncoding encoding, QByteArrayView bytes)
{
    switch (encoding) {
    case ProfileEncoding::Ansi:
        return fromCp1252(bytes.toByteArray());
    case ProfileEncoding::Utf8:
        return QString::fromUtf8(bytes);
    case ProfileEncoding::Utf16Le:
    case ProfileEncoding::Utf16Be:
        break;
    }
    // A last odd byte is no whole character and stays out of the text.
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype at = 0; at + 1 < bytes.size(); at += 2)
        text.append(QChar(profileUnitAt(encoding, bytes, at)));
    return text;
}

QByteArray encodeProfileText(ProfileEncoding encoding, const QString& text)
{
    switch (encoding) {
    case ProfileEncoding::Ansi:
        return toCp1252(text);
    case ProfileEncoding::Utf8:
        return text.toUtf8();
    case ProfileEncoding::Utf16Le:
    case ProfileEncoding::Utf16Be:
        break;
    }
    const bool littleEnd = encoding == ProfileEncoding::Utf16Le;
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    // Works on code units, so a surrogate pair goes out as two units in their order. U+20AC
    // becomes AC 20 in little-endian and 20 AC in big-endian order.
    for (const QChar c : text) {
        const auto low = static_cast<char>(c.unicode() & 0xFF);
        const auto high = static_cast<char>(c.unicode() >> 8);
        bytes.append(littleEnd ? low : high);
        bytes.append(littleEnd ? high : low);
    }
    return bytes;
}

} // namespace platform
