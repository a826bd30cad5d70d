#pragma once

#include "platform/MusicDevice.h"
#include "platform/Timer.h"

#include <QObject>
#include <QString>
#include <memory>

namespace platform {

class EventPump;

// The media control's MIDI sequencer: a device type and a file name, the commands
// "Open", "Play" and "Close", the device's mode, and a status event that comes
// every StatusInterval milliseconds on the program's clock. No command reports
// an outcome; a piece that cannot be played is simply not heard.
class MediaControl : public QObject {
    Q_OBJECT
public:
    static constexpr int ModeNotOpen = 524;
    static constexpr int ModeStop = 525;
    static constexpr int ModePlay = 526;

    MediaControl(EventPump& pump, std::unique_ptr<MusicDevice> device);
    ~MediaControl() override;

    const QString& DeviceType() const { return deviceType_; }
    void setDeviceType(const QString& type) { deviceType_ = type; }
    const QString& FileName() const { return fileName_; }
    void setFileName(const QString& name) { fileName_ = name; }

    // The last command given; commands are not case-sensitive, unknown ones do nothing.
    const QString& Command() const { return command_; }
    void setCommand(const QString& command);

    int DeviceMode();

    int StatusInterval() const { return statusTimer_.Interval(); }
    // 0 (or less) turns the status event off.
    void setStatusInterval(int ms);

    MusicDevice& device() { return *device_; }

signals:
    void PeriodicStatus();

private:
    std::unique_ptr<MusicDevice> device_;
    Timer statusTimer_;
    QString deviceType_;
    QString fileName_;
    QString command_;
};

} // namespace platform
