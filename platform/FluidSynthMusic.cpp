#include "platform/FluidSynthMusic.h"

#include "platform/Clock.h"
#include "platform/FluidSynthLibrary.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <algorithm>
#include <cstring>
#include <fluidsynth.h>
#include <mutex>

Q_LOGGING_CATEGORY(lcMusic, "qz.music", QtWarningMsg)

namespace platform {

namespace {

constexpr int kFrameBytes = FluidSynthMusic::kChannels * static_cast<int>(sizeof(std::int16_t));
// Small chunks keep the player's events on time; large ones quantize them.
constexpr int kChunkFrames = 256;
// FluidSynth's default gain leaves the pieces too quiet.
constexpr double kGain = 0.8;
// A quarter of a second in the output's buffer: few wake-ups, and a stop is still quick.
constexpr int kSinkBufferBytes = FluidSynthMusic::kSampleRate / 4 * kFrameBytes;
// A clock that jumped (a machine that slept) is not made up for in full.
constexpr double kMaxCatchUpSeconds = 120.0;
constexpr double kSecondsPerDay = 86400.0;

// Only reached once ensureSynth() found the library.
const FluidSynthLibrary& fs()
{
    return *fluidSynthLibrary();
}

const char* const kSoundFonts[] = {
    "/usr/share/sounds/sf2/TimGM6mb.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2",
};

void toQtLog(int level, const char* message, void* /*data*/)
{
    if (level <= FLUID_ERR)
        qCWarning(lcMusic, "fluidsynth: %s", message);
    else
        qCDebug(lcMusic, "fluidsynth: %s", message);
}

void routeFluidLogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fs().fluid_set_log_function(level, toQtLog, nullptr);
    });
}

// The synthesizer as a stream that never runs dry, pulled by the audio output.
// Qt's sink goes idle unless bytesAvailable() says there is more to read.
class SynthStream final : public QIODevice {
public:
    explicit SynthStream(FluidSynthMusic& music) : music_(music) {}

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return QIODevice::bytesAvailable() + kSinkBufferBytes; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 frames = maxSize / kFrameBytes;
        // The sink's buffer need not be aligned for 16-bit samples.
        buffer_.resize(static_cast<std::size_t>(frames * FluidSynthMusic::kChannels));
        music_.render(buffer_.data(), frames);
        std::memcpy(data, buffer_.data(), static_cast<std::size_t>(frames * kFrameBytes));
        return frames * kFrameBytes;
    }
    qint64 writeData(const char* /*data*/, qint64 /*size*/) override { return -1; }

private:
    FluidSynthMusic& music_;
    std::vector<std::int16_t> buffer_;
};

} // namespace

struct FluidSynthMusic::Fluid {
    struct SettingsDeleter {
        void operator()(fluid_settings_t* p) const { fs().delete_fluid_settings(p); }
    };
    struct SynthDeleter {
        void operator()(fluid_synth_t* p) const { fs().delete_fluid_synth(p); }
    };
    struct PlayerDeleter {
        void operator()(fluid_player_t* p) const { fs().delete_fluid_player(p); }
    };
    // Declared in the order of making; the player goes before its synthesizer.
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings;
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth;
    std::unique_ptr<fluid_player_t, PlayerDeleter> player;
};

FluidSynthMusic::FluidSynthMusic(Clock& clock, Output output) : clock_(clock), output_(output) {}

FluidSynthMusic::~FluidSynthMusic()
{
    close();
    sink_.reset();
}

QString FluidSynthMusic::soundFontPath()
{
    for (const char* path : kSoundFonts)
        if (QFileInfo(QString::fromLatin1(path)).isFile())
            return QString::fromLatin1(path);
    return {};
}

bool FluidSynthMusic::ensureSynth()
{
    if (fluid_ && fluid_->synth)
        return true;
    if (!fluidSynthLibrary())
        return false; // no library: silent, as with no soundfont
    routeFluidLogs();
    auto fluid = std::make_unique<Fluid>();
    fluid->settings.reset(fs().new_fluid_settings());
    if (!fluid->settings)
        return false;
    fluid_settings_t* settings = fluid->settings.get();
    fs().fluid_settings_setnum(settings, "synth.sample-rate", kSampleRate);
    fs().fluid_settings_setnum(settings, "synth.gain", kGain);
    // The player moves with the samples we render, not with a timer thread of its own.
    fs().fluid_settings_setstr(settings, "player.timing-source", "sample");
    // Only the instruments a piece uses are loaded, by the thread that plays,
    // rather than the whole soundfont by a pool of threads; none is pinned to RAM.
    fs().fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fs().fluid_settings_setint(settings, "synth.lock-memory", 0);

    // Without an output nothing is heard: a synthesizer without soundfont and
    // effects still moves the player on, at a small fraction of the cost.
    if (output_ == Output::Clock
        || (output_ == Output::Speakers && QMediaDevices::defaultAudioOutput().isNull()))
        clockTimed_ = true;
    if (clockTimed_) {
        fs().fluid_settings_setint(settings, "synth.reverb.active", 0);
        fs().fluid_settings_setint(settings, "synth.chorus.active", 0);
    }
    fluid->synth.reset(fs().new_fluid_synth(settings));
    if (!fluid->synth)
        return false;
    if (!clockTimed_) {
        const QString path = soundFontPath();
        if (!path.isEmpty())
            soundFontId_ = fs().fluid_synth_sfload(fluid->synth.get(), QFile::encodeName(path).constData(), 1);
    }
    fluid_ = std::move(fluid);
    return true;
}

void FluidSynthMusic::open(const MusicOpenRequest& request)
{
    close();
    // Only the sequencer is here, and it plays standard MIDI files alone. The
    // file is checked first, as the player takes a missing one without complaint.
    const QFileInfo file(request.fileName);
    if (!file.isFile() || !file.isReadable())
        return;
    const QByteArray name = QFile::encodeName(file.absoluteFilePath());
    if (!ensureSynth() || !fs().fluid_is_midifile(name.constData()))
        return;
    fluid_->player.reset(fs().new_fluid_player(fluid_->synth.get()));
    if (!fluid_->player)
        return;
    if (fs().fluid_player_add(fluid_->player.get(), name.constData()) != FLUID_OK)
        fluid_->player.reset();
}

void FluidSynthMusic::play()
{
    if (!fluid_ || !fluid_->player || playing_)
        return;
    fs().fluid_player_play(fluid_->player.get());
    playing_ = true;
    lastClockSeconds_ = clockSeconds();
    owedFrames_ = 0.0;
    if (!clockTimed_ && output_ == Output::Speakers)
        startSink();
}

void FluidSynthMusic::close()
{
    if (!fluid_ || !fluid_->player)
        return;
    stopSink();
    // Stopping the player leaves its notes sounding; the cut must be hard.
    fs().fluid_player_stop(fluid_->player.get());
    fs().fluid_synth_all_sounds_off(fluid_->synth.get(), -1);
    fluid_->player.reset();
    playing_ = false;
}

MusicMode FluidSynthMusic::mode()
{
    if (!fluid_ || !fluid_->player)
        return MusicMode::NotOpen;
    if (!playing_)
        return MusicMode::Stopped;
    if (clockTimed_)
        catchUpWithClock();
    // The player reports done also after a stop; playing_ tells the two apart.
    return fs().fluid_player_get_status(fluid_->player.get()) == FLUID_PLAYER_PLAYING ? MusicMode::Playing
                                                                                 : MusicMode::Stopped;
}

void FluidSynthMusic::render(std::int16_t* out, std::int64_t frames)
{
    if (!fluid_ || !fluid_->synth) {
        std::fill_n(out, frames * kChannels, std::int16_t{0});
        return;
    }
    while (frames > 0) {
        const int chunk = static_cast<int>(std::min<std::int64_t>(frames, kChunkFrames));
        fs().fluid_synth_write_s16(fluid_->synth.get(), chunk, out, 0, kChannels, out, 1, kChannels);
        out += chunk * kChannels;
        frames -= chunk;
    }
}

double FluidSynthMusic::clockSeconds() const
{
    return clock_.secondsSinceMidnight();
}

void FluidSynthMusic::catchUpWithClock()
{
    const double now = clockSeconds();
    double elapsed = now - lastClockSeconds_;
    if (elapsed < 0.0)
        elapsed += kSecondsPerDay;
    lastClockSeconds_ = now;
    owedFrames_ += std::min(elapsed, kMaxCatchUpSeconds) * kSampleRate;
    scratch_.resize(static_cast<std::size_t>(kChunkFrames * kChannels));
    fluid_player_t* player = fluid_->player.get();
    while (owedFrames_ >= 1.0 && fs().fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) {
        const auto chunk = static_cast<std::int64_t>(std::min(owedFrames_, static_cast<double>(kChunkFrames)));
        render(scratch_.data(), chunk);
        owedFrames_ -= static_cast<double>(chunk);
    }
}

void FluidSynthMusic::keepTimeOnClock()
{
    if (clockTimed_)
        return;
    clockTimed_ = true;
    lastClockSeconds_ = clockSeconds();
    owedFrames_ = 0.0;
    if (fluid_ && fluid_->synth) {
        // Nobody hears it now: drop the costly part, keep the player's time.
        fs().fluid_synth_reverb_on(fluid_->synth.get(), -1, 0);
        fs().fluid_synth_chorus_on(fluid_->synth.get(), -1, 0);
        if (soundFontId_ >= 0)
            fs().fluid_synth_sfunload(fluid_->synth.get(), soundFontId_, 1);
        soundFontId_ = -1;
    }
}

void FluidSynthMusic::startSink()
{
    if (!sink_) {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            keepTimeOnClock();
            return;
        }
        QAudioFormat format;
        format.setSampleRate(kSampleRate);
        format.setChannelCount(kChannels);
        format.setSampleFormat(QAudioFormat::Int16);
        sink_ = std::make_unique<QAudioSink>(device, format);
        sink_->setBufferSize(kSinkBufferBytes);
        // An output that fails while playing (the sound server went away) hands
        // the time over to the clock; the sink itself stays until we go.
        connect(sink_.get(), &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && sink_ && sink_->error() != QAudio::NoError && playing_)
                keepTimeOnClock();
        });
        stream_ = std::make_unique<SynthStream>(*this);
        stream_->open(QIODevice::ReadOnly);
    }
    sink_->start(stream_.get());
    if (sink_->error() == QAudio::OpenError || sink_->error() == QAudio::FatalError)
        keepTimeOnClock();
}

void FluidSynthMusic::stopSink()
{
    if (sink_ && !clockTimed_) {
        sink_->reset();
        sink_->stop();
    }
}

} // namespace platform
