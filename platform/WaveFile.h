#pragma once

#include <QByteArray>
#include <optional>

namespace platform {

// The parts of a RIFF WAVE image that a player needs.
struct WaveImage {
    int formatTag = 0;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    QByteArray samples; // the "data" chunk
};

// Parses an uncompressed PCM WAVE image; nullopt for anything else or a damaged one.
std::optional<WaveImage> parseWave(const QByteArray& bytes);

} // namespace platform
