/*
 * Sets up the media control for a program's music and makes a finished piece repeat. The control's
 * periodic status signal leads to MediaPeriodicStatus, which reopens the file once the device has
 * stopped.
 */
#include "game/Program.h"
#include "platform/EventPump.h"
#include "platform/FluidSynthMusic.h"
#include "platform/MediaControl.h"
#include "records/RecordsControls.h"

namespace qz {

namespace {

using platform::MediaControl;

std::unique_ptr<MediaControl> makeMediaControl(Program& program)
{
    // Null tells the constructor to bind to the control that the services bring.
    if (program.services().media)
        return nullptr;
    platform::EventPump& pump = program.services().pump;
    return std::make_unique<MediaControl>(pump, std::make_unique<platform::FluidSynthMusic>(pump.clock()));
}

} // namespace

// ownMedia must stay declared before mmcGameBoard, because members initialise in that order and
// the reference may bind to *ownMedia.
RecordsControls::RecordsControls(Program& owner)
    : program(owner), ownMedia(makeMediaControl(owner)),
      mmcGameBoard(owner.services().media ? *owner.services().media : *ownMedia)
{
    QObject::connect(&mmcGameBoard, &MediaControl::PeriodicStatus, &program, [&p = program] {
        // No timer of an ended program acts any more.
        if (!p.ended())
            p.MediaPeriodicStatus();
    });
}

RecordsControls::~RecordsControls() = default;

void Program::MediaPeriodicStatus()
{
    MediaControl& mmc = records().mmcGameBoard;
    // A closed device is not in stop mode, so music that was switched off stays off.
    if (mmc.DeviceMode() != MediaControl::ModeStop)
        return;
    // The piece has played to its end: the same file again, from its beginning.
    mmc.setCommand(QStringLiteral("Close"));
    mmc.setCommand(QStringLiteral("Open"));
    mmc.setCommand(QStringLiteral("Play"));
}

void Program::CloseMusicDevice()
{
    records().mmcGameBoard.setCommand(QStringLiteral("Close"));
}

} // namespace qz
