/*
 * Builds the two-player setup window and passes its input on. The constructor sets title, icon and
 * background, has buildControls create and place the controls, and then takes the narrow width,
 * which setWidthTwips can change later. Clicks in the two option groups go to optPlayGameOnClicked
 * and optConnectAsClicked, and a move of a port scroll bar is emitted as vsbConnectChanged with
 * the number of the bar.
 */
#include "link/frmConnect.h"

#include "platform/Fonts.h"
#include "platform/Geometry.h"
#include "platform/WindowLook.h"

#include <QButtonGroup>
#include <QIcon>
#include <QPainter>

namespace qz {

using platform::gameFont;
using platform::kGrey;
using platform::kLightBlue;
using platform::makeGreyOption;
using platform::makeHeading;
using platform::placePixels;

namespace {

platform::Label* makeLabel(QWidget* parent, const QString& caption, const QFont& font)
{
    platform::Label* label = platform::makeLightLabel(parent, caption, font);
    label->setWordWrap(false);
    return label;
}

} // namespace

frmConnect::frmConnect(QWidget* parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("frmConnect"));
    setWindowTitle(QStringLiteral(" 2-Player Setup"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    background_ = QPixmap(QStringLiteral(":/pictures/connect-bg.png"));
    buildControls();
    setWidthTwips(kNarrowWidthTwips);
}

frmConnect::~frmConnect() = default;

void frmConnect::setWidthTwips(int widthTwips)
{
    // The outer size includes the frame, so the frame height is added to the fixed inner height;
    // only the width varies.
    setOuterSizeTwips(widthTwips, platform::twips(kInnerHeightPixels) + platform::kFrameHeightTwips);
}

// Positions are in pixels within each control's parent. The controls get a Qt parent, which
// deletes them with the window. Siblings stack in order of creation, the latest on top, so moving
// a block can change what covers what.
void frmConnect::buildControls()
{
    const QFont bold = gameFont(QStringLiteral("Bookman Old Style"), 8.25, true);
    const QFont portFont = gameFont(QStringLiteral("Bookman Old Style"), 9.75, true);

    // The outline lies under every control and takes no clicks.
    shpConnect = new QFrame(this);
    shpConnect->setFrameShape(QFrame::Box);
    shpConnect->setLineWidth(1);
    shpConnect->setAttribute(Qt::WA_TransparentForMouseEvents);
    placePixels(*shpConnect, 0, 0, 0, kInnerHeightPixels);

    imgConnect = new platform::ImageControl(this);
    imgConnect->setPicture(QPixmap(QStringLiteral(":/pictures/connect-strip.png")));
    imgConnect->setStretch(true);
    placePixels(*imgConnect, 140, 0, 22, kInnerHeightPixels);

    lblPlayGameOn = makeHeading(this, QStringLiteral("2-Player Game "), bold);
    placePixels(*lblPlayGameOn, 18, 16, 121, 51);

    picPlayGameOn = new platform::ImageControl(this);
    picPlayGameOn->setPicture(QPixmap(QStringLiteral(":/pictures/connect-choice.png")));
    placePixels(*picPlayGameOn, 26, 32, 110, 30);
    auto* playGroup = new QButtonGroup(this);
    optPlayGameOn(1) = makeGreyOption(picPlayGameOn, *playGroup, 1);
    // Relative to picPlayGameOn: (2, 0) here is (28, 32) in the window.
    placePixels(*optPlayGameOn(1), 2, 0, 13, 13);
    // A check set in code does not emit idClicked, so the handler does not hear of this default.
    optPlayGameOn(1)->setChecked(true);
    lbl1Computer = makeLabel(picPlayGameOn, QStringLiteral(" Local"), bold);
    placePixels(*lbl1Computer, 16, 0, 97, 17);
    optPlayGameOn(2) = makeGreyOption(picPlayGameOn, *playGroup, 2);
    placePixels(*optPlayGameOn(2), 2, 16, 13, 13);
    lbl2Net = makeLabel(picPlayGameOn, QStringLiteral(" Internet"), bold);
    placePixels(*lbl2Net, 16, 16, 97, 15);
    connect(playGroup, &QButtonGroup::idClicked, this, &frmConnect::optPlayGameOnClicked);

    cmdConnect = new QPushButton(QStringLiteral("&Ok"), this);
    cmdConnect->setFont(bold);
    placePixels(*cmdConnect, 18, 70, 121, 16);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setFont(bold);
    placePixels(*cmdCancel, 18, 88, 121, 16);

    lblConnectAs = makeHeading(this, QStringLiteral("Connect As:"), bold);
    placePixels(*lblConnectAs, 168, 16, 113, 51);
    // A group of its own: in a shared one, choosing a role would uncheck the Local or Internet
    // choice.
    auto* roleGroup = new QButtonGroup(this);
    optConnectAs(1) = makeGreyOption(this, *roleGroup, 1);
    placePixels(*optConnectAs(1), 170, 32, 13, 13);
    optConnectAs(1)->setChecked(true);
    lblSlave = makeLabel(this, QStringLiteral("Slave Player"), bold);
    placePixels(*lblSlave, 188, 32, 85, 17);
    optConnectAs(2) = makeGreyOption(this, *roleGroup, 2);
    placePixels(*optConnectAs(2), 170, 48, 13, 13);
    lblMaster = makeLabel(this, QStringLiteral("Master Player"), bold);
    placePixels(*lblMaster, 188, 48, 93, 17);
    connect(roleGroup, &QButtonGroup::idClicked, this, &frmConnect::optConnectAsClicked);

    // This is real text, not a placeholder: text() returns it until it is edited.
    txtIPAddress = new QLineEdit(QStringLiteral("Enter-Remote-IP#"), this);
    txtIPAddress->setFont(bold);
    QPalette address = txtIPAddress->palette();
    address.setColor(QPalette::Base, kGrey);
    address.setColor(QPalette::Text, kLightBlue);
    txtIPAddress->setPalette(address);
    placePixels(*txtIPAddress, 168, 80, 113, 21);

    lblYourComPort = makeLabel(this, QStringLiteral("Your Port#:"), bold);
    lblYourComPort->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    placePixels(*lblYourComPort, 286, 16, 98, 17);
    lblOtherComPort = makeLabel(this, QStringLiteral("Player2 Port#:"), bold);
    lblOtherComPort->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    placePixels(*lblOtherComPort, 286, 64, 101, 17);

    const int pickerTops[] = {32, 80};
    // Picker 1 is for the player's own port, 2 for the other's, each 16 pixels below the top of
    // its heading. The control arrays are indexed from 1, the tops from 0.
    for (int i = 1; i <= 2; ++i) {
        const int top = pickerTops[i - 1];
        platform::Label* number = makeLabel(this, QStringLiteral("1"), portFont);
        number->setFrameShape(QFrame::Box);
        number->setLineWidth(1);
        number->setAlignment(Qt::AlignCenter);
        placePixels(*number, 316, top, 20, 20);
        lblPortNum(static_cast<std::size_t>(i)) = number;

        auto* picker = new QScrollBar(Qt::Vertical, this);
        picker->setRange(1, 10);
        // A vertical bar's value falls on the way up, so it starts at the bottom: the first step
        // up gives 9.
        picker->setValue(10);
        picker->setSingleStep(1);
        picker->setPageStep(1);
        placePixels(*picker, 344, top - 1, 14, 22);
        // Connected after range and value are set, so that setting them emits nothing. Capturing i
        // by value keeps each bar's own number after the loop ends.
        connect(picker, &QScrollBar::valueChanged, this, [this, i] { emit vsbConnectChanged(i); });
        vsbConnect(static_cast<std::size_t>(i)) = picker;
    }
}

void frmConnect::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The picture goes down first, unscaled from the top left corner, so what the base class
    // paints lies over it.
    painter.drawPixmap(0, 0, background_);
    platform::Form::paintEvent(event);
}

} // namespace qz
