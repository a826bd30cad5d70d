/*
 * Parses a WAVE image, wraps its samples in a buffer and lets a Qt audio sink read from it. The
 * sink is rebuilt only when the sample format changes. Once no device is found or opening fails,
 * available_ stays false and later plays return at once.
 */
#include "platform/QtSoundOutput.h"

#include "platform/WaveFile.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QMediaDevices>

namespace platform {

QtSoundOutput::QtSoundOutput() = default;

QtSoundOutput::~QtSoundOutput()
{
    // playing_ and buffer_ are destroyed before sink_, so the sink must stop reading first.
    stop();
}

bool QtSoundOutput::ensureSink(const QAudioFormat& format)
{
    if (sink_ && sinkFormat_ == format)
        return true;
    // When no device is found, the empty sink_ keeps the old sinkFormat_ from counting as a match.
    sink_.reset();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) {
        available_ = false;
        return false;
    }
    sink_ = std::make_unique<QAudioSink>(device, format);
    sinkFormat_ = format;
    return true;
}

void QtSoundOutput::play(int /*id*/, const QByteArray& wave)
{
    if (!available_)
        return;
    const auto image = parseWave(wave);
    if (!image || (image->bitsPerSample != 8 && image->bitsPerSample != 16))
        return;
    QAudioFormat format;
    format.setSampleRate(image->sampleRate);
    format.setChannelCount(image->channels);
    format.setSampleFormat(image->bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);

    if (sink_)
        sink_->stop();
    if (!ensureSink(format))
        return;
    // The buffer must outlive the sink's reading of it, so it is replaced only after the stop.
    playing_ = image->samples;
    buffer_ = std::make_unique<QBuffer>(&playing_);
    buffer_->open(QIODevice::ReadOnly);
    sink_->start(buffer_.get());
    if (sink_->error() == QAudio::OpenError) {
        sink_.reset();
        available_ = false;
    }
}

void QtSoundOutput::stop()
{
    if (sink_)
        sink_->stop();
}

} // namespace platform
