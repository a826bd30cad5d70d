#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// What the media control asks of the player behind it when it opens a piece.
struct MusicOpenRequest {
    QString deviceType;
    QString fileName;
};

enum class MusicMode { NotOpen, Stopped, Playing };

// The device that makes the music. The media control hands it every command it
// is given, also one that makes no sense in the device's state (a "Close" with
// nothing open), so a recording double sees the game's whole sequence.
class MusicDevice {
public:
    virtual ~MusicDevice() = default;
    // Opens the piece stopped at its beginning; a piece that cannot be played
    // leaves the device closed, silently.
    virtual void open(const MusicOpenRequest& request) = 0;
    // Starts the open piece and returns at once; nothing when nothing is open.
    virtual void play() = 0;
    // Stops at once and closes; nothing when nothing is open.
    virtual void close() = 0;
    // Playing until the piece has played to its end, then Stopped.
    virtual MusicMode mode() = 0;
};

// Test double: records the commands ("Open <file>", "Play", "Close") and plays
// each piece until told that it ended.
class RecordingMusicDevice final : public MusicDevice {
public:
    void open(const MusicOpenRequest& request) override;
    void play() override;
    void close() override;
    MusicMode mode() override { return mode_; }

    // The open piece has played to its end.
    void finishPiece();

    QStringList commands;
    MusicOpenRequest lastOpen;
    // Runs before each command is recorded (a test can note what happened between).
    std::function<void()> beforeCommand;
    // Files that cannot be opened, as a missing or damaged file.
    QStringList unplayable;

private:
    void record(const QString& command);
    MusicMode mode_ = MusicMode::NotOpen;
};

} // namespace platform
