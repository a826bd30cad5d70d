/*
 * Walks the chunk list of a RIFF WAVE image and copies out the format fields and the sample bytes.
 * The little-endian readers do no bounds checks of their own, so parseWave checks each range
 * before it reads. Acceptance is decided once, after the walk.
 */
#include "platform/WaveFile.h"

#include <QtEndian>

namespace platform {

namespace {
quint32 le32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 le16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
} // namespace

std::optional<WaveImage> parseWave(const QByteArray& bytes)
{
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return std::nullopt;
    WaveImage image;
    bool haveFormat = false;
    bool haveData = false;
    qsizetype at = 12;
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = le32(bytes, at + 4);
        const qsizetype body = at + 8;
        // The loop condition keeps the difference from going negative. A chunk that claims more
        // bytes than remain rejects the whole image.
        if (size > static_cast<quint32>(bytes.size() - body))
            return std::nullopt;
        if (id == "fmt " && size >= 16) {
            image.formatTag = le16(bytes, body);
            image.channels = le16(bytes, body + 2);
            image.sampleRate = static_cast<int>(le32(bytes, body + 4));
            image.bitsPerSample = le16(bytes, body + 14);
            haveFormat = true;
        } else if (id == "data") {
            image.samples = bytes.mid(body, size);
            haveData = true;
        }
        // Chunks start on even offsets: a 5-byte body at 20 puts the next header at 26, not 25.
        at = body + size + (size & 1);
    }
    if (!haveFormat || !haveData || image.formatTag != 1 || image.channels < 1 || image.sampleRate <= 0)
        return std::nullopt;
    return image;
}

} // namespace platform
