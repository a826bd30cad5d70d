/*
 * Builds the window shown when the other player is lost: a background picture, an outline, a text
 * label and two buttons, placed by fixed twip coordinates. The constructor makes each control a
 * child of the form, so Qt deletes them with it. It connects no clicks and gives the label no
 * text; the code that opens the window has to supply both.
 */
#include "link/frmDeadPlayer.h"

#include "platform/Fonts.h"
#include "platform/Geometry.h"
#include "platform/WindowLook.h"

#include <QIcon>
#include <QPainter>

namespace qz {

using platform::gameFont;
using platform::placeTwips;

frmDeadPlayer::frmDeadPlayer(QWidget* parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("frmDeadPlayer"));
    setWindowTitle(QStringLiteral(" MIA Screen"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/deadplayer-icon.png")));
    setInnerSizeTwips(kWidthTwips, kHeightTwips);
    background_ = QPixmap(QStringLiteral(":/pictures/deadplayer-bg.png"));
    const QFont bold = gameFont(QStringLiteral("Bookman Old Style"), 8.25, true);

    // The outline lies under every control and takes no clicks.
    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(1);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeTwips(*Shape1, 0, 0, kWidthTwips, kHeightTwips);

    lblDeadPlayer = new platform::Label(this);
    lblDeadPlayer->setFont(bold);
    lblDeadPlayer->setWordWrap(false);
    // Nine lines of the no-reply text: at URW Bookman's own spacing the last
    // one, the question, falls below the label.
    lblDeadPlayer->setLineSpacing(platform::kBookmanLineSpacing);
    QPalette light = lblDeadPlayer->palette();
    light.setColor(QPalette::WindowText, platform::kLightBlue);
    lblDeadPlayer->setPalette(light);
    // The label ends at 300 + 1875 = 2175 twips, just above the buttons at 2340.
    placeTwips(*lblDeadPlayer, 240, 300, 4050, 1875);

    cmdDrop = new QPushButton(QStringLiteral("&Drop Opponent"), this);
    cmdDrop->setFont(bold);
    // This button ends at 240 + 1950 = 2190 twips, which leaves a gap of 90 before the next one at
    // 2280.
    placeTwips(*cmdDrop, 240, 2340, 1950, 375);
    cmdRestore = new QPushButton(QStringLiteral("&Try To Reconnect"), this);
    cmdRestore->setFont(bold);
    placeTwips(*cmdRestore, 2280, 2340, 1950, 375);
}

frmDeadPlayer::~frmDeadPlayer() = default;

void frmDeadPlayer::paintEvent(QPaintEvent* event)
{
    // Qt paints child widgets after their parent, so the picture stays behind the controls.
    QPainter painter(this);
    painter.drawPixmap(0, 0, background_);
    platform::Form::paintEvent(event);
}

} // namespace qz
