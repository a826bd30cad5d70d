#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkControls.h"
#include "platform/KeyCodes.h"
#include "records/SoundEffects.h"

#include <QTextDocument>

namespace qz {

namespace {

const QString kReadMessage = QStringLiteral("Read/Clear Message");

// The newest text that waits to be read: a flood of lines from the other
// computer must not eat the memory, nor stall the box that shows them.
constexpr qsizetype kMaxPendingChat = 64 * 1024;

// The box's text as typed, its line breaks as CR LF. Not toPlainText():
// that turns no-break spaces into blanks.
QString wireText(const QPlainTextEdit& box)
{
    QString text = box.document()->toRawText();
    for (const QChar lineBreak : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator)})
        text.replace(lineBreak, QStringLiteral("\r\n"));
    return text;
}

// The wire and the pending text break lines with CR LF; the box with LF.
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
    send().chat(wireText(box));
    // The Enter itself then reaches the box as a line break of the next text.
    box.clear();
}

void Program::ReceiveChat(const QString& payload)
{
    // The text has arrived: it waits to be read whatever ran during the ring.
    if (PlaySoundEffect(Sfx::Ring).programEnded())
        return;
    g.gPendingMessage += u' ' + payload;
    if (g.gPendingMessage.size() > kMaxPendingChat)
        g.gPendingMessage.remove(0, g.gPendingMessage.size() - kMaxPendingChat);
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
