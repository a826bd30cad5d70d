/*
 * Commands are recorded before they change the mode, so the log also holds those without effect,
 * such as "Play" with nothing open.
 */
#include "platform/MusicDevice.h"

namespace platform {

void RecordingMusicDevice::open(const MusicOpenRequest& request)
{
    record(QStringLiteral("Open ") + request.fileName);
    lastOpen = request;
    // The old mode is not consulted: opening an unplayable file during a piece ends in NotOpen.
    mode_ = unplayable.contains(request.fileName) ? MusicMode::NotOpen : MusicMode::Stopped;
}

void RecordingMusicDevice::play()
{
    record(QStringLiteral("Play"));
    if (mode_ != MusicMode::NotOpen)
        mode_ = MusicMode::Playing;
}

void RecordingMusicDevice::close()
{
    record(QStringLiteral("Close"));
    mode_ = MusicMode::NotOpen;
}

void RecordingMusicDevice::record(const QString& command)
{
    if (beforeCommand)
        beforeCommand();
    commands << command;
}

void RecordingMusicDevice::finishPiece()
{
    if (mode_ == MusicMode::Playing)
        mode_ = MusicMode::Stopped;
}

} // namespace platform
