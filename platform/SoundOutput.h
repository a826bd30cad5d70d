#pragma once

#include <QByteArray>
#include <vector>

namespace platform {

// Plays one in-memory WAVE image at a time, asynchronously; a new one cuts the
// one playing. Without an audio device it stays silent and harmless.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // `id` names the effect for observers; the player plays `wave` alone.
    virtual void play(int id, const QByteArray& wave) = 0;
    virtual void stop() = 0;
};

// Test double: remembers what was played and stopped.
class RecordingSoundOutput final : public SoundOutput {
public:
    void play(int id, const QByteArray& wave) override;
    void stop() override { ++stops; }

    std::vector<int> played;
    QByteArray lastWave;
    int stops = 0;
};

} // namespace platform
