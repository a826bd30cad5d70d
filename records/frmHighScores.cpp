/*
 * Shows the high-score table in one window with two layouts, one for entering a name and one for
 * viewing. Load must run before the window shows, as it fills the lists and picks the layout from
 * gScoreViewOnly. Confirming a name inserts the score through Program, refills the lists from the
 * shared game state and switches to the view layout, whose button closes the window.
 */
#include "records/frmHighScores.h"

#include "game/Program.h"
#include "platform/Fonts.h"
#include "platform/Geometry.h"
#include "records/HighScoreFile.h"
#include "records/NumberText.h"
#include "records/SoundEffects.h"

#include <QKeyEvent>

namespace qz {

using platform::gameFont;
using platform::placeTwips;

namespace {
const QColor kGrey(128, 128, 128);
const QColor kYellow(255, 255, 0);

// Lists and line edits paint with Base and Text, not with the Window and WindowText roles that the
// form sets for itself.
void colourBox(QWidget& box)
{
    QPalette palette = box.palette();
    palette.setColor(QPalette::Base, kGrey);
    palette.setColor(QPalette::Text, kYellow);
    box.setPalette(palette);
}

platform::Label* makeHeading(QWidget* parent, const QString& caption, int left)
{
    auto* label = new platform::Label(parent);
    label->setCaption(caption);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(gameFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    // Black is set on the label itself, since the form's palette gives its children a yellow
    // WindowText.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    placeTwips(*label, left, 600, 1500, 195);
    return label;
}

QListWidget* makeList(QWidget* parent, int left)
{
    auto* list = new QListWidget(parent);
    // The three lists are separate widgets, and row i of each belongs to the same entry. Sorting
    // one of them would break that match.
    list->setSortingEnabled(false);
    colourBox(*list);
    placeTwips(*list, left, 840, 1500, 1230);
    return list;
}

QLineEdit* makeBox(QWidget* parent, int left)
{
    auto* box = new QLineEdit(parent);
    box->setFont(gameFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    colourBox(*box);
    placeTwips(*box, left, 2580, 2190, 360);
    return box;
}
} // namespace

frmHighScores::frmHighScores(Program& program, QWidget* parent) : platform::Form(parent), program_(program)
{
    setObjectName(QStringLiteral("frmHighScores"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    setFont(gameFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kGrey);
    palette.setColor(QPalette::WindowText, kYellow);
    setPalette(palette);
    // The columns below start at 0, 1500 and 3000 twips and are 1500 wide, so they touch without a
    // gap.
    setOuterSizeTwips(kWidthTwips, kHeightTwips);

    imgHighScore = new platform::ImageControl(this);
    imgHighScore->setPicture(QPixmap(QStringLiteral(":/pictures/highscore-deco.png")));
    placeTwips(*imgHighScore, 2040, 120, 210, 450);

    Label1 = makeHeading(this, QStringLiteral("PLAYERS"), 0);
    Label2 = makeHeading(this, QStringLiteral("SCORES"), 1500);
    Label3 = makeHeading(this, QStringLiteral("DATE"), 3000);

    lstNames = makeList(this, 0);
    lstScores = makeList(this, 1500);
    lstDate = makeList(this, 3000);

    lblInfo = new platform::Label(this);
    lblInfo->setCaption(QStringLiteral(
        "Great Job!  You have joined the ranks of other Master Zibbos. Enter your name below:"));
    lblInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    placeTwips(*lblInfo, 0, 2160, 4335, 405);

    txtName = makeBox(this, 0);
    txtScore = makeBox(this, 2295);

    btnNewScore = new QPushButton(QStringLiteral("&OK"), this);
    placeTwips(*btnNewScore, 1680, 3000, 1185, 375);
    // Overlaps btnNewScore, which covers 3000 to 3375 twips while this one starts at 3240. Each
    // layout therefore hides one of the two.
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    placeTwips(*btnOK, 1680, 3240, 1185, 375);
    makeDefault(btnOK);

    connect(btnNewScore, &QPushButton::clicked, this, [this] { btnNewScoreClick(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
}

// Clears the flag on the other button too, so at most one is the default and keyPressEvent finds a
// single target.
void frmHighScores::makeDefault(QPushButton* button)
{
    for (QPushButton* other : {btnNewScore, btnOK})
        other->setDefault(other == button);
}

// Clicks the default button on Enter. A key pressed in the name box also arrives here, because
// QLineEdit passes Enter on to its parent.
void frmHighScores::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter carries KeypadModifier, so that one is masked out; with Shift, Ctrl or
    // Alt the key goes to the base class.
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        for (QPushButton* button : {btnNewScore, btnOK})
            if (button->isDefault() && !button->isHidden() && button->isEnabled()) {
                event->accept();
                button->click();
                return;
            }
    }
    platform::Form::keyPressEvent(event);
}

void frmHighScores::Load()
{
    GameState& g = program_.state();
    setOuterSizeTwips(kWidthTwips, kHeightTwips);
    centre();
    setWindowTitle(g.gScoreTitle);
    FillScoreLists();
    if (g.gScoreViewOnly) {
        ShowViewLayout();
        return;
    }
    btnOK->hide();
    makeDefault(btnNewScore);
    txtName->clear();
    // Set before the text, so that a player name longer than kNameLimit is cut to fit.
    txtName->setMaxLength(kNameLimit);
    txtName->setText(g.gCurrentPlayer == 1 ? g.gName1 : g.gName2);
    txtScore->setText(QString::number(g.gNewScore));
    txtScore->setReadOnly(true);
    // Ready for typing: the name box takes the keys when the window opens.
    txtName->setFocus();
}

void frmHighScores::FillScoreLists()
{
    const GameState& g = program_.state();
    // With an empty table the lists are left as they are, which is empty after construction.
    if (g.gHighScoreCount <= 0)
        return;
    lstNames->clear();
    lstScores->clear();
    lstDate->clear();
    // The score table counts from 1, while the list rows count from 0: entry 1 becomes row 0.
    for (int i = 1; i <= g.gHighScoreCount; ++i) {
        const HighScoreEntry& entry = g.gHighScores(static_cast<std::size_t>(i));
        lstDate->addItem(shortDateText(entry.EntryDate));
        lstScores->addItem(QString::number(entry.Score));
        lstNames->addItem(entry.Name);
    }
}

void frmHighScores::ShowViewLayout()
{
    // Hidden controls keep their geometry, and the lines below still read the positions of lblInfo
    // and btnNewScore.
    for (QWidget* control : std::initializer_list<QWidget*>{lblInfo, txtName, txtScore, btnNewScore})
        control->hide();
    btnOK->show();
    // Moves the button up to the row that the hidden message leaves free, just below the lists.
    btnOK->move(btnOK->x(), lblInfo->y());
    makeDefault(btnOK);
    btnOK->setFocus();
    // Only the height changes: the window stays where it was, a little above the middle.
    setOuterSizeTwips(outerWidthTwips(), platform::twips(btnNewScore->y() + 3));
}

// Nothing is entered if the program ended while the click sound let events run. Otherwise the
// insertion must come before the refill, which reads the updated table; the view layout then hides
// this button.
void frmHighScores::btnNewScoreClick()
{
    if (program_.PlaySoundEffect(Sfx::SoftPop).programEnded())
        return;
    // The box holds the offered score and cannot be edited, so it always reads back.
    const std::int32_t score = parseWholeNumber(txtScore->text()).value_or(program_.state().gNewScore);
    program_.InsertHighScore(txtName->text(), score);
    FillScoreLists();
    ShowViewLayout();
}

void frmHighScores::btnOKClick()
{
    // Closed whatever ran meanwhile: the window was waited for.
    program_.PlaySoundEffect(Sfx::SoftPop).nothingToCheck();
    // With sound off, PlaySoundEffect runs no events, so this call handles the pending ones in
    // that case too.
    program_.ProcessPendingEvents().nothingToCheck();
    close();
}

} // namespace qz
