#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkControls.h"
#include "link/WireMessages.h"
#include "link/frmConnect.h"
#include "records/SoundEffects.h"

#include <QCoreApplication>
#include <QPointer>
#include <cstdio>

namespace qz {

namespace {

using Window = QPointer<frmConnect>;

void showPlaceOf(QWidget& control, int left, int top)
{
    control.move(left, top);
}

void frameToInnerWidth(frmConnect& w)
{
    w.shpConnect->resize(w.width(), frmConnect::kInnerHeightPixels);
}

void narrowLayout(frmConnect& w)
{
    w.setWidthTwips(frmConnect::kNarrowWidthTwips);
    showPlaceOf(*w.lblPlayGameOn, 18, 16);
    showPlaceOf(*w.picPlayGameOn, 26, 32);
    showPlaceOf(*w.cmdConnect, 18, 70);
    showPlaceOf(*w.imgConnect, 140, 0);
    w.imgConnect->show();
}

void connectLoad(Program& p, frmConnect& w)
{
    p.state().gGameType = GameTypeLocal;
    narrowLayout(w);
    frameToInnerWidth(w);
    w.centre();
}

void showMasterControls(frmConnect& w, bool master)
{
    w.lblOtherComPort->setVisible(master);
    w.lblPortNum(2)->setVisible(master);
    w.vsbConnect(2)->setVisible(master);
    w.txtIPAddress->setVisible(master);
}

void optPlayGameOnClick(Program& p, const Window& w, int index)
{
    if (p.PlaySoundEffect(Sfx::Pop).programEnded() || !w)
        return;
    GameState& g = p.state();
    if (index == 1) {
        g.gGameType = GameTypeLocal;
        g.gIsMaster = true;
        for (QWidget* control : std::initializer_list<QWidget*>{w->lblConnectAs, w->optConnectAs(1), w->optConnectAs(2),
                                                                w->lblSlave, w->lblMaster, w->txtIPAddress})
            control->hide();
        narrowLayout(*w);
        w->cmdCancel->move(w->cmdConnect->x(), 88);
        w->centre();
        frameToInnerWidth(*w);
        return;
    }
    g.gGameType = GameTypeLinked;
    w->setWidthTwips(frmConnect::kWideWidthTwips);
    w->centre();
    w->imgConnect->hide();
    showPlaceOf(*w->lblPlayGameOn, 152, 16);
    showPlaceOf(*w->picPlayGameOn, 154, 32);
    showPlaceOf(*w->cmdConnect, 152, 70);
    w->cmdCancel->move(w->cmdConnect->x(), 88);
    const bool master = w->optConnectAs(2)->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{w->lblConnectAs, w->optConnectAs(1), w->optConnectAs(2), w->lblSlave, w->lblMaster})
        control->show();
    w->txtIPAddress->setVisible(master);
    showPlaceOf(*w->lblConnectAs, 18, 16);
    showPlaceOf(*w->optConnectAs(1), 20, 32);
    showPlaceOf(*w->optConnectAs(2), 20, 48);
    showPlaceOf(*w->lblSlave, 38, 32);
    showPlaceOf(*w->lblMaster, 38, 48);
    showPlaceOf(*w->txtIPAddress, 18, 76);
    for (QWidget* control : std::initializer_list<QWidget*>{w->lblYourComPort, w->lblPortNum(1), w->vsbConnect(1)})
        control->show();
    showMasterControls(*w, master);
    frameToInnerWidth(*w);
}

void optConnectAsClick(Program& p, const Window& w, int index)
{
    if (p.PlaySoundEffect(Sfx::Pop).programEnded() || !w)
        return;
    const bool master = index == 2;
    w->cmdConnect->setText(master ? QStringLiteral("&Connect") : QStringLiteral("&Ok"));
    showMasterControls(*w, master);
}

void vsbConnectChange(Program& p, const Window& w, int index)
{
    if (p.PlaySoundEffect(Sfx::SoftPop).programEnded() || !w)
        return;
    const auto i = static_cast<std::size_t>(index);
    w->lblPortNum(i)->setCaption(QString::number(11 - w->vsbConnect(i)->value()));
}

void cmdConnectClick(Program& p, const Window& w)
{
    // Closed whatever ran during the sound: the choice stands as it is.
    p.PlaySoundEffect(Sfx::SoftPop).nothingToCheck();
    if (w)
        w->close();
}

void cmdCancelClick(Program& p, const Window& w)
{
    if (p.PlaySoundEffect(Sfx::SoftPop).programEnded())
        return;
    p.state().gGameType = GameTypeOnePlayer;
    p.board().imgButtonBar(1)->setEnabled(true);
    p.board().imgButtonBar(2)->setEnabled(true);
    if (w)
        w->close();
}

int portNumber(const frmConnect& w, std::size_t index)
{
    return w.lblPortNum(index)->caption().toInt();
}

// The ports 1 to 10 lie below 1024, where a normal user may not bind.
void explainMissingRight(const platform::UdpError& error)
{
    if (error.failure() != platform::UdpFailure::NoPermission)
        return;
    const QByteArray program = QCoreApplication::applicationFilePath().toLocal8Bit();
    std::fprintf(stderr,
                 "QuorrinZibbo: no right to open UDP ports 1 to 10 (below 1024); grant it once with "
                 "\"sudo setcap cap_net_bind_service=+ep %s\" (bash scripts/play.sh does this), or play as root.\n",
                 program.constData());
}

// Sets the UDP control up for the role chosen; any refusal of the control ends it.
void linkSetUp(Program& p, frmConnect& w)
{
    GameState& g = p.state();
    if (g.gGameType != GameTypeLinked)
        return;
    platform::UdpPort& udp = p.link().udpConnect;
    try {
        g.gTestTries = 0;
        g.gTurnTries = 0;
        if (w.optConnectAs(1)->isChecked()) {
            g.gIsMaster = false;
            udp.setLocalPort(portNumber(w, 1));
            udp.setRemotePort(0);
            if (!udp.Active())
                udp.setActive(true);
            g.gStatusText = QStringLiteral("Waiting For Master Player To Connect");
            p.board().lblButtonBar->setCaption(g.gStatusText);
            p.board().tmrButtonBar.setEnabled(true);
        } else {
            g.gIsMaster = true;
            g.gHelloTicks = 0;
            udp.setLocalPort(portNumber(w, 1));
            udp.setRemoteHost(w.txtIPAddress->text());
            udp.setRemotePort(portNumber(w, 2));
            if (!udp.Active())
                udp.setActive(true);
            // Straight through the control: a hello that cannot go is a failed set-up.
            udp.setDataToSend(wire::msgHello(false));
        }
        // Linked: the game he played before is over for him. A round of it may
        // still be under way, even in a wait beneath this window; it ends here,
        // so none of it goes out over the new link or acts on it.
        p.EndGameUnderWay();
    } catch (const platform::UdpError& error) {
        explainMissingRight(error);
        p.ReportConnectError();
        // Left on, the control would refuse every later set-up of the run.
        udp.setActive(false);
        // Whatever link the control still carried is gone with it; a link
        // left standing would make the next master's wait ignore its reply.
        g.SlaveConnectFlag = false;
    }
}

void wireHandlers(Program& p, frmConnect& w)
{
    const Window window(&w);
    QObject::connect(&w, &frmConnect::optPlayGameOnClicked, &p,
                     [&p, window](int index) { optPlayGameOnClick(p, window, index); });
    QObject::connect(&w, &frmConnect::optConnectAsClicked, &p,
                     [&p, window](int index) { optConnectAsClick(p, window, index); });
    QObject::connect(&w, &frmConnect::vsbConnectChanged, &p,
                     [&p, window](int index) { vsbConnectChange(p, window, index); });
    QObject::connect(w.cmdConnect, &QPushButton::clicked, &p, [&p, window] { cmdConnectClick(p, window); });
    QObject::connect(w.cmdCancel, &QPushButton::clicked, &p, [&p, window] { cmdCancelClick(p, window); });
    w.setUnloadHandler([&p, &w] { linkSetUp(p, w); });
}

} // namespace

AfterWait Program::ShowConnectWindow()
{
    // A child of the main window, so that the program's end closes it too.
    frmConnect window(frmBoard_.get());
    wireHandlers(*this, window);
    connectLoad(*this, window);
    return ShowModal(window);
}

void Program::ReportConnectError()
{
    const QStringList lines{
        QStringLiteral("An error occured with the connection process.  This"),
        QStringLiteral("is most likely due to incorrectly setting up the"),
        QStringLiteral("connection with your opponent.  Search the On-Line"),
        QStringLiteral("Help for 'Connection Procedure' for a step by step"),
        QStringLiteral("instruction list on how to properly connect"),
    };
    // The game type falls back whatever ran while the box was open.
    ShowMessageBox(QStringLiteral("IMPROPER CONNECTION PROCEDURE!"), lines.join(g.gCrLf)).nothingToCheck();
    g.gGameType = GameTypeOnePlayer;
}

} // namespace qz
