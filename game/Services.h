#pragma once

#include <QString>
#include <functional>

namespace platform {
class EventPump;
class SoundOutput;
class MediaControl;
class HelpViewer;
class DatagramNetwork;
class HostResolver;
}

namespace qz {

// What one running copy of the game gets from outside: how it waits, where its
// sound goes, its folder and command line, and what ending the program means.
struct Services {
    platform::EventPump& pump;
    platform::SoundOutput& sound;
    QString programFolder;
    QString commandLine;
    // Runs once the program has ended (the real program leaves its event loop).
    std::function<void()> onProgramEnd;
    // Test doubles; when null the program makes the real ones.
    platform::MediaControl* media = nullptr;
    platform::HelpViewer* help = nullptr;
    platform::DatagramNetwork* network = nullptr;
    platform::HostResolver* resolver = nullptr;
};

} // namespace qz
