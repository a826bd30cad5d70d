#pragma once

#include "game/Program.h"
#include "game/frmGameBoard.h"
#include "platform/SoundOutput.h"
#include "platform/VirtualEventPump.h"

#include <QTemporaryDir>
#include <memory>

namespace qz::test {

// One program on the virtual clock, in a folder of its own, with a sound
// output that records what was played.
class TestProgram {
public:
    explicit TestProgram(platform::VirtualEventPump& pump, QString commandLine = {},
                         const std::function<void(Services&)>& adjust = {});
    ~TestProgram();

    Program& operator*() { return *program; }
    Program* operator->() { return program.get(); }
    GameState& g() { return program->state(); }
    frmGameBoard& board() { return program->board(); }
    QString folder() const { return dir.path(); }
    QString iniPath() const;

    QTemporaryDir dir;
    platform::RecordingSoundOutput sound;
    std::unique_ptr<Program> program;
    int endCount = 0;
};

// Closes a modal window when a test's responder leaves, also after a failed
// check, so the fault is reported instead of the window waiting.
class ClosesOnExit {
public:
    explicit ClosesOnExit(QWidget& window) : window_(window) {}
    ~ClosesOnExit() { window_.close(); }
    ClosesOnExit(const ClosesOnExit&) = delete;
    ClosesOnExit& operator=(const ClosesOnExit&) = delete;

private:
    QWidget& window_;
};

// Writes `text` as the whole of the file at `path`.
void writeFile(const QString& path, const QByteArray& text);
QByteArray readFile(const QString& path);

} // namespace qz::test
