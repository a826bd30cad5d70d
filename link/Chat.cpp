#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkControls.h"
#include "platform/KeyCodes.h"
#include "records/SoundEffects.h"

namespace qz {

namespace {

const QString kReadMessage = QStringLiteral("Read/Clear Message");

// The box breaks its lines with LF; the wire and the pending text with CR LF.
QString toWireLines(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

QString toBoxLines(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

} // namespace

void Program::MessageKeyDown(int keyCode)
{
    if (keyCode != platform::kKeyEnter)
        return;
    QPlainTextEdit& box = *frmBoard_->txtMessage;
    send().chat(toWireLines(box.toPlainText()));
    // The Enter itself then reaches the box as a line break of the next text.
    box.clear();
}

void Program::ReceiveChat(const QString& payload)
{
    if (PlaySoundEffect(Sfx::Ring).linkChanged())
        return;
    g.gPendingMessage += u' ' + payload;
    frmBoard_->tmrReadMessage.setEnabled(true);
}

void Program::ReadMessageTimer()
{
    QPushButton& button = *frmBoard_->cmdReadMessage;
    button.setText(g.gMessageBlink ? kReadMessage : QString());
    g.gMessageBlink = !g.gMessageBlink;
}

void Program::ReadMessageClick()
{
    frmGameBoard& f = *frmBoard_;
    f.tmrReadMessage.setEnabled(false);
    f.cmdReadMessage->setText(kReadMessage);
    f.txtMessage->setPlainText(toBoxLines(g.gPendingMessage));
    g.gPendingMessage.clear();
}

} // namespace qz
