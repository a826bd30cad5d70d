#pragma once

#include "platform/MediaControl.h"

#include <QPointer>
#include <memory>

namespace qz {

class Program;
class frmPreferences;
class frmAbout;

// What the preferences, the music and the about box keep for one program.
struct RecordsControls {
    explicit RecordsControls(Program& owner);
    ~RecordsControls();
    RecordsControls(const RecordsControls&) = delete;
    RecordsControls& operator=(const RecordsControls&) = delete;

    Program& program;
    // Ours unless the services bring one (a test double).
    std::unique_ptr<platform::MediaControl> ownMedia;
    platform::MediaControl& mmcGameBoard;
    // Children of the main window: they go with it, and the pointers know it.
    QPointer<frmPreferences> preferences;
    QPointer<frmAbout> about;
};

} // namespace qz
