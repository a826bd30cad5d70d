#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "platform/EventPump.h"

#include <QDir>

namespace qz {

Program::Program(Services services) : services_(std::move(services))
{
    frmBoard_ = std::make_unique<frmGameBoard>(services_.pump);
    wireMainWindow();
}

Program::~Program() = default;

QString Program::programFile(const QString& name) const
{
    return QDir(services_.programFolder).filePath(name);
}

void Program::start()
{
    Load();
    frmBoard_->show();
    frmBoard_->activateWindow();
}

void Program::wireMainWindow()
{
    frmBoard_->setUnloadHandler([this] { Unload(); });
    frmBoard_->setActivateHandler([this] { Activate(); });
}

void Program::ProcessPendingEvents()
{
    services_.pump.processPendingEventsOnce();
}

void Program::EndProgram()
{
    if (ended_)
        return;
    ended_ = true;
    for (platform::Timer* timer : {&frmBoard_->tmrRound, &frmBoard_->tmrBeginButton, &frmBoard_->tmrFloaters,
                                   &frmBoard_->tmrRevive, &frmBoard_->tmrButtonBar, &frmBoard_->tmrReadMessage,
                                   &frmBoard_->tmrEndRound, &frmBoard_->tmrTestConnection})
        timer->setEnabled(false);
    // Every other window of this program is a child of the main window or owned
    // by the program; closing them silently skips their closing handlers.
    for (auto* form : frmBoard_->findChildren<platform::Form*>())
        form->endSilently();
    frmBoard_->endSilently();
    if (services_.onProgramEnd)
        services_.onProgramEnd();
}

} // namespace qz
