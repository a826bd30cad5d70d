/*
 * Builds the fixed layout of the preferences window and paints its background. The constructor
 * sets the title, icon, inner size and picture, then has buildControls create the controls, place
 * them in twips and check the starting options. Clicks in the two radio groups leave the window as
 * signals carrying the option's number, while the other controls are public members with no
 * handler connected here.
 */
#include "records/frmPreferences.h"

#include "platform/Fonts.h"
#include "platform/Geometry.h"
#include "platform/WindowLook.h"

#include <QButtonGroup>
#include <QIcon>
#include <QPainter>

namespace qz {

using platform::gameFont;
using platform::makeGreyOption;
using platform::makeLightLabel;
using platform::paintGrey;
using platform::placeTwips;

namespace {

// Fixes the font that both headings share. The call inside is qualified because the bare name
// would find this two-argument function instead of the platform's.
platform::Label* makeHeading(QWidget* parent, const QString& caption)
{
    return platform::makeHeading(parent, caption, gameFont(QStringLiteral("Bookman Old Style"), 9.75, true));
}

} // namespace

frmPreferences::frmPreferences(QWidget* parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("frmPreferences"));
    setWindowTitle(QStringLiteral(" Preferences"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    // The layout in buildControls counts on this size: the OK button, 3900 wide from 300, ends at
    // 4200 and so leaves 300 free on either side of the 4500.
    setInnerSizeTwips(kWidthTwips, kHeightTwips);
    background_ = QPixmap(QStringLiteral(":/pictures/preferences-bg.png"));
    buildControls();
}

frmPreferences::~frmPreferences() = default;

void frmPreferences::buildControls()
{
    const QFont bookmanBold = gameFont(QStringLiteral("Bookman Old Style"), 8.25, true);

    // The frame lies under every control and takes no clicks.
    Shape1 = new QFrame(this);
    Shape1->setFrameShape(QFrame::Box);
    Shape1->setLineWidth(1);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeTwips(*Shape1, 0, 0, kWidthTwips, kHeightTwips);

    lblSoundEffects = makeHeading(this, QStringLiteral("Sound"));
    placeTwips(*lblSoundEffects, 300, 285, 855, 855);

    picSound = new platform::ImageControl(this);
    picSound->setPicture(QPixmap(QStringLiteral(":/pictures/sound-small.png")));
    paintGrey(*picSound);
    placeTwips(*picSound, 360, 600, 735, 510);

    // The options are children of picSound, so their places count from its corner: optSound(2) at
    // 0,270 stands at 360,870 in the window. The ids 1 and 2 match the indexes in optSound.
    auto* soundGroup = new QButtonGroup(picSound);
    optSound(1) = makeGreyOption(picSound, *soundGroup, 1);
    placeTwips(*optSound(1), 0, 30, 195, 195);
    // Checked before the connect below, and idClicked answers clicks, not setChecked, so the
    // starting choice sends no signal.
    optSound(1)->setChecked(true);
    lblSoundOn = makeLightLabel(picSound, QStringLiteral("On"), bookmanBold);
    placeTwips(*lblSoundOn, 300, 30, 495, 255);
    optSound(2) = makeGreyOption(picSound, *soundGroup, 2);
    placeTwips(*optSound(2), 0, 270, 195, 195);
    lblSoundOff = makeLightLabel(picSound, QStringLiteral("Off"), bookmanBold);
    placeTwips(*lblSoundOff, 300, 270, 495, 255);
    connect(soundGroup, &QButtonGroup::idClicked, this, &frmPreferences::optSoundClicked);

    lblbackgroundMusic = makeHeading(this, QStringLiteral("Background Music"));
    placeTwips(*lblbackgroundMusic, 1410, 285, 2760, 855);

    auto* musicGroup = new QButtonGroup(this);
    struct Choice {
        int left;
        int top;
        platform::Label* frmPreferences::*label;
        const char* caption;
    };
    // The order of the rows numbers the options: Music Off is the fourth, so its click is reported
    // as optMidiMusicClicked(4). Moving a row changes what the signal's receivers get.
    const Choice choices[] = {
        {1440, 600, &frmPreferences::lblSelection1, "Selection1"},
        {1440, 840, &frmPreferences::lblSelection2, "Selection2"},
        {2880, 600, &frmPreferences::lblSelection3, "Selection3"},
        {2880, 840, &frmPreferences::lblMusicOff, "Music Off"},
    };
    for (int i = 1; i <= 4; ++i) {
        const Choice& choice = choices[i - 1];
        QRadioButton* option = makeGreyOption(this, *musicGroup, i);
        // For i = 3 the option lands at 2880,600 and its label 300 further right, at 3180,600.
        placeTwips(*option, choice.left, choice.top, 195, 195);
        optMidiMusic(static_cast<std::size_t>(i)) = option;
        platform::Label* label = makeLightLabel(this, QString::fromLatin1(choice.caption), bookmanBold);
        placeTwips(*label, choice.left + 300, choice.top, 1035, 255);
        this->*choice.label = label;
    }
    optMidiMusic(4)->setChecked(true);
    connect(musicGroup, &QButtonGroup::idClicked, this, &frmPreferences::optMidiMusicClicked);

    cmdClearHighScores = new QPushButton(this);
    placeTwips(*cmdClearHighScores, 480, 1290, 255, 255);
    lblClearHighScores = makeLightLabel(this, QStringLiteral("Clear All High Scores"), bookmanBold);
    placeTwips(*lblClearHighScores, 840, 1200, 1095, 450);
    // Wrapped onto two lines, at URW Bookman's own spacing the second one's descenders fall below the label.
    lblClearHighScores->setLineSpacing(platform::kBookmanLineSpacing);

    chkTurnRingerOff = new QCheckBox(this);
    paintGrey(*chkTurnRingerOff);
    placeTwips(*chkTurnRingerOff, 2520, 1320, 195, 195);
    lblTurnRingerOff = makeLightLabel(this, QStringLiteral("Turn Your Ringer Off"), bookmanBold);
    placeTwips(*lblTurnRingerOff, 2880, 1200, 1095, 450);
    lblTurnRingerOff->setLineSpacing(platform::kBookmanLineSpacing);

    cmdPreferences = new QPushButton(QStringLiteral("&OK"), this);
    cmdPreferences->setFont(bookmanBold);
    placeTwips(*cmdPreferences, 300, 1725, 3900, 345);
}

void frmPreferences::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // Drawn before the base class paints, so that whatever the form adds stays on top of the
    // picture.
    painter.drawPixmap(0, 0, background_);
    platform::Form::paintEvent(event);
}

} // namespace qz
