#pragma once

#include "platform/SoundOutput.h"

#include <QAudioFormat>
#include <QBuffer>
#include <memory>

class QAudioSink;

namespace platform {

// Sound effects through Qt Multimedia. The sink is made once per sample format
// and kept, so a new effect only restarts it.
class QtSoundOutput final : public SoundOutput {
public:
    QtSoundOutput();
    ~QtSoundOutput() override;

    void play(int id, const QByteArray& wave) override;
    void stop() override;

    // False once the platform turned out to have no usable audio output.
    bool available() const { return available_; }

private:
    bool ensureSink(const QAudioFormat& format);

    bool available_ = true;
    QAudioFormat sinkFormat_;
    std::unique_ptr<QAudioSink> sink_;
    std::unique_ptr<QBuffer> buffer_;
    QByteArray playing_;
};

} // namespace platform
