/*
 * Builds one running copy of the game, ties its windows, timers and link to their handlers, and
 * shuts it down. The constructor makes the board window, the records and the link before it wires
 * anything, because the wiring reaches into both the window and the link. start() loads before it
 * shows the window. EndProgram() sets ended_, which every AfterWait check reads, so a procedure
 * still waiting further up the stack learns that it has to stop.
 */
#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkControls.h"
#include "platform/EventPump.h"
#include "platform/KeyCodes.h"
#include "records/RecordsControls.h"

#include <QDir>

namespace qz {

Program::Program(Services services) : services_(std::move(services))
{
    // The pump comes from services_ because the parameter has already been moved from.
    frmBoard_ = std::make_unique<frmGameBoard>(services_.pump);
    records_ = std::make_unique<RecordsControls>(*this);
    link_ = std::make_unique<LinkControls>(*this);
    wireMainWindow();
}

LinkSender& Program::send()
{
    return link_->send;
}

Program::~Program()
{
    // The windows go first: their handlers reach into the parts.
    frmBoard_.reset();
}

// An absolute name comes back unchanged, since QDir::filePath puts the folder only before relative
// ones. The file need not exist.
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

// Every event of the main window and of the controls it hosts, with its handler.
void Program::wireMainWindow()
{
    frmGameBoard& f = *frmBoard_;
    f.setUnloadHandler([this] { Unload(); });
    f.setActivateHandler([this] { Activate(); });
    // The window's signals carry int while the handlers take 16-bit indexes. The indexes count
    // from 1, so the button bar sends 1 to 4.
    const auto index = [](int i) { return static_cast<std::int16_t>(i); };
    connect(&f, &frmGameBoard::pieceClicked, this, [this, index](int i) { PieceClick(index(i)); });
    // The click handler returns an AfterWait, but nothing follows it here, so there is nothing to
    // guard.
    connect(&f, &frmGameBoard::buttonBarClicked, this,
            [this, index](int i) { ButtonBarClick(index(i)).nothingToCheck(); });
    connect(&f, &frmGameBoard::buttonBarMouseMove, this, [this, index](int i) { ButtonBarMouseMove(index(i)); });
    connect(f.cmdBeginRound, &QPushButton::clicked, this, [this] { BeginRoundClick(); });
    connect(f.lblStatistics, &platform::Label::clicked, this, [this] { StatisticsClick(); });
    connect(f.cmdAboutBox, &QPushButton::clicked, this, [this] { AboutButtonClick(); });
    connect(f.cmdIpAddress, &QPushButton::clicked, this, [this] { IpAddressClick(); });
    connect(f.cmdTestConnection, &QPushButton::clicked, this, [this] { TestConnectionClick(); });
    connect(f.cmdReadMessage, &QPushButton::clicked, this, [this] { ReadMessageClick(); });
    connect(&f, &frmGameBoard::messageKeyDown, this, [this](int key) { MessageKeyDown(platform::keyDownCode(key)); });
    f.tmrRound.setHandler([this] { RoundTimer(); });
    f.tmrBeginButton.setHandler([this] { BeginButtonTimer(); });
    f.tmrFloaters.setHandler([this] { FloatersTimer(); });
    f.tmrRevive.setHandler([this] { ReviveTimer(); });
    f.tmrButtonBar.setHandler([this] { ButtonBarTimer(); });
    f.tmrReadMessage.setHandler([this] { ReadMessageTimer(); });
    // The timer and its handler differ in name: tmrEndRound drives the turn-over wait, while the
    // end of a round is reached from RoundTimer.
    f.tmrEndRound.setHandler([this] { TurnOverTimer(); });
    f.tmrTestConnection.setHandler([this] { TestConnectionTimer(); });
    connect(&link_->udpConnect, &platform::UdpPort::DataIn, this,
            [this](const QString& datagram, const QString& address, qint16 port) { DataIn(datagram, address, port); });
    connect(&link_->ipiGameBoard, &platform::AddressLookup::LookupComplete, this, [this] { LookupComplete(); });
}

void Program::EndProgram()
{
    // The flag is set before any of the work, so a second call, even one made from inside the
    // steps below, returns at once and onProgramEnd runs at most once.
    if (ended_)
        return;
    ended_ = true;
    // These are all eight timers of frmGameBoard. A timer added there has to be added here too, or
    // it stays enabled after the end.
    for (platform::Timer* timer : {&frmBoard_->tmrRound, &frmBoard_->tmrBeginButton, &frmBoard_->tmrFloaters,
                                   &frmBoard_->tmrRevive, &frmBoard_->tmrButtonBar, &frmBoard_->tmrReadMessage,
                                   &frmBoard_->tmrEndRound, &frmBoard_->tmrTestConnection})
        timer->setEnabled(false);
    // An ended program hears nothing more.
    link_->udpConnect.setActive(false);
    // Every other window of this program is a child of the main window or owned
    // by the program; closing them silently skips their closing handlers.
    for (auto* form : frmBoard_->findChildren<platform::Form*>())
        form->endSilently();
    frmBoard_->endSilently();
    // The callback is optional, and calling an empty std::function would throw. It runs last, when
    // the timers are off and the windows have been told to close.
    if (services_.onProgramEnd)
        services_.onProgramEnd();
}

} // namespace qz
