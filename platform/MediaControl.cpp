/*
 * Command words become calls on the music device, with the device type and file name read at the
 * moment of "Open", while a timer independent of those commands emits the status event.
 */
#include "platform/MediaControl.h"

#include "platform/EventPump.h"

#include <algorithm>

namespace platform {

MediaControl::MediaControl(EventPump& pump, std::unique_ptr<MusicDevice> device)
    : device_(std::move(device)), statusTimer_(pump, 0, [this] { emit PeriodicStatus(); })
{
}

MediaControl::~MediaControl() = default;

void MediaControl::setCommand(const QString& command)
{
    // Stored before it is matched, so Command() returns even an unknown word, in the spelling
    // given.
    command_ = command;
    if (command.compare(QLatin1String("Open"), Qt::CaseInsensitive) == 0)
        device_->open(MusicOpenRequest{deviceType_, fileName_});
    else if (command.compare(QLatin1String("Play"), Qt::CaseInsensitive) == 0)
        device_->play();
    else if (command.compare(QLatin1String("Close"), Qt::CaseInsensitive) == 0)
        device_->close();
}

int MediaControl::DeviceMode()
{
    switch (device_->mode()) {
    case MusicMode::NotOpen:
        return ModeNotOpen;
    case MusicMode::Stopped:
        return ModeStop;
    case MusicMode::Playing:
        return ModePlay;
    }
    return ModeNotOpen;
}

void MediaControl::setStatusInterval(int ms)
{
    // A negative interval becomes 0: setting -5 stores 0 and disables the timer.
    ms = std::max(ms, 0);
    statusTimer_.setInterval(ms);
    statusTimer_.setEnabled(ms > 0);
}

} // namespace platform
