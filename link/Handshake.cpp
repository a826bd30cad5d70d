#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkControls.h"
#include "records/SoundEffects.h"

namespace qz {

namespace {

constexpr std::int16_t kHelloEveryTicks = 5;
constexpr std::int16_t kHelloTimeOutTicks = 40;

std::int16_t versionOf(const QString& helloPayload)
{
    return static_cast<std::int16_t>(helloPayload.mid(1, 3).toInt());
}

QString versionText(const GameState& g)
{
    const QStringList lines{
        QStringLiteral("You and your opponent are using different"),
        QStringLiteral("versions of this game which are incompatable."),
        QStringLiteral("Player1 is using version ") + QString::number(g.gPlayer1Version),
        QStringLiteral("Player2 is using version ") + QString::number(g.gPlayer2Version),
        QStringLiteral("The game must be shut down, sorry."),
    };
    return lines.join(g.gCrLf);
}

const QString kVersionTitle = QStringLiteral("DIFFERENT GAME VERSIONS!");

} // namespace

bool Program::masterAwaitsReply() const
{
    // The time-out and a failed set-up switch the control off; the reply sets the flag.
    return g.gIsMaster && g.gGameType == GameTypeLinked && !g.SlaveConnectFlag && link_->udpConnect.Active();
}

void Program::ButtonBarTimer()
{
    frmGameBoard& f = *frmBoard_;
    if (f.lblButtonBar->caption().isEmpty()) {
        f.lblButtonBar->setCaption(g.gStatusText);
        return;
    }
    f.lblButtonBar->setCaption(QString());
    // Only a master still waiting for its slave counts.
    if (!g.gIsMaster || g.SlaveConnectFlag)
        return;
    ++g.gHelloTicks;
    if (g.gHelloTicks < kHelloTimeOutTicks && g.gHelloTicks % kHelloEveryTicks == 0) {
        send().hello();
        return;
    }
    if (g.gHelloTicks != kHelloTimeOutTicks)
        return;

    // No slave answered: the master gives up.
    platform::UdpPort& udp = link_->udpConnect;
    if (udp.Active())
        udp.setActive(false);
    f.tmrButtonBar.setEnabled(false);
    if (PlaySoundEffect(Sfx::NotConnected).programEnded())
        return;
    f.lblButtonBar->setCaption(QStringLiteral("Connection Timed Out, Remote Not Ready"));
    f.imgButtonBar(1)->setEnabled(true);
    f.imgButtonBar(2)->setEnabled(true);
    InitGameDefaults();
}

void Program::ReceiveHello(const QString& payload)
{
    frmGameBoard& f = *frmBoard_;
    const std::int16_t version = versionOf(payload);
    if (payload.startsWith(u'1')) {
        // A master who links again to a slave that still holds a game (his
        // program may have ended and started again) starts his next game with
        // his new-game message; the hello that first links a waiting slave
        // finds its game begun at its setup window.
        if (g.SlaveConnectFlag)
            masterLinkedAgain_ = true;
        // Every hello is answered, whatever this computer's role and state.
        send().helloReply();
        f.tmrButtonBar.setEnabled(false);
        if (PlaySoundEffect(Sfx::Connection).linkChanged())
            return;
        f.lblButtonBar->setCaption(QStringLiteral("You Are Connected To The Master Player"));
        f.cmdTestConnection->setEnabled(true);
        g.gPlayer1Version = version;
        g.SlaveConnectFlag = true;
        return;
    }
    // A reply to a resent hello finds the link up already.
    if (g.SlaveConnectFlag)
        return;
    g.SlaveConnectFlag = true;
    g.gPlayer2Version = version;
    ButtonBarClick(2).nothingToCheck();
}

AfterWait Program::CheckVersions()
{
    const WaitMarks start = waitMarks();
    if (g.gPlayer1Version == g.gPlayer2Version)
        return since(start);
    if (ShowMessageBox(kVersionTitle, versionText(g)).programEnded())
        return since(start);
    send().versionMismatch();
    // Its closing ends the program.
    frmBoard_->close();
    return since(start);
}

void Program::ReceiveVersionMismatch(const QString&)
{
    if (ShowMessageBox(kVersionTitle, versionText(g)).programEnded())
        return;
    frmBoard_->close();
}

void Program::ReceiveNewGame(const QString&)
{
    frmGameBoard& f = *frmBoard_;
    // The master sends it at every linked start of his. It starts a game here
    // only after a game that is over here too, or after his hello of a relink.
    // A slave set up afresh has just begun the game it announces; anywhere
    // else it is a late or repeated copy of one that was acted on already.
    // Either way the game under way plays on.
    if (!g.gGameOver && !masterLinkedAgain_)
        return;
    // The master is back: what the old game still waited for of him ends
    // unanswered, a window that asks what to do about him closes, and its
    // round ends before the sound lets a tick of it run.
    EndGameUnderWay();
    if (PlaySoundEffect(Sfx::Connection).linkChanged())
        return;
    f.lblButtonBar->setCaption(QStringLiteral("Master Started Another Game"));
    f.cmdTestConnection->setEnabled(true);
    g.gGameOver = false;
    ButtonBarClick(2).nothingToCheck();
}

} // namespace qz
