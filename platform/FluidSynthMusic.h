#pragma once

#include "platform/MusicDevice.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

class QAudioSink;
class QIODevice;

namespace platform {

class Clock;

// A MIDI sequencer made of FluidSynth's file player and synthesizer with a
// General MIDI soundfont. The synthesizer is rendered by us: into the default
// audio output when there is one, otherwise only as far as the program's clock
// has gone, so that a piece still ends on time without a sound device.
class FluidSynthMusic final : public QObject, public MusicDevice {
    Q_OBJECT
public:
    enum class Output {
        Speakers, // the default audio output; keeps time on the clock when there is none
        Clock,    // no sound at all: the piece only keeps its time on the clock
        Caller,   // the caller renders the samples with render()
    };

    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 2;

    explicit FluidSynthMusic(Clock& clock, Output output = Output::Speakers);
    ~FluidSynthMusic() override;

    void open(const MusicOpenRequest& request) override;
    void play() override;
    void close() override;
    MusicMode mode() override;

    // Renders the next `frames` stereo frames (interleaved 16-bit) into `out`.
    void render(std::int16_t* out, std::int64_t frames);

    // The soundfont the synthesizer loads, or empty when none is installed.
    static QString soundFontPath();
    // Whether the music is heard (a soundfont and an audio output or a caller).
    bool audible() const { return soundFontId_ >= 0 && !clockTimed_; }

private:
    struct Fluid;
    bool ensureSynth();
    void startSink();
    void stopSink();
    void keepTimeOnClock();
    void catchUpWithClock();
    double clockSeconds() const;

    Clock& clock_;
    Output output_;
    std::unique_ptr<Fluid> fluid_;
    int soundFontId_ = -1;
    bool playing_ = false;
    // Time is kept by rendering up to the clock instead of by an audio output.
    bool clockTimed_ = false;
    double lastClockSeconds_ = 0.0;
    double owedFrames_ = 0.0;
    std::vector<std::int16_t> scratch_;
    std::unique_ptr<QIODevice> stream_;
    std::unique_ptr<QAudioSink> sink_;
};

} // namespace platform
