/*
 * Builds the main window's controls at fixed twip positions and turns raw clicks, mouse moves and
 * key presses into the window's own signals, which carry one-based indexes or key numbers. The
 * constructor loads the picture lists and calls buildControls() once. Further pieces come from
 * createPiece(), which copies the first piece. The controls belong to their Qt parents, so the
 * pointers kept in the members are never deleted here.
 */
#include "game/frmGameBoard.h"

#include "platform/EventPump.h"
#include "platform/Fonts.h"
#include "platform/Geometry.h"

#include <QKeyEvent>

namespace qz {

using platform::gameFont;
using platform::placePixels;
using platform::placeTwips;

namespace {

// The ten Mir names follow the plain ones in the same order, so a mirror image stands ten places
// after its original: Punch is 1st and MirPunch 11th. With the background the list has 21 names,
// the count given to PictureList::load.
const std::vector<QString> kTileNames = {
    QStringLiteral("Punch"),    QStringLiteral("Crab"),     QStringLiteral("Goat"),    QStringLiteral("Drink"),
    QStringLiteral("Faces"),    QStringLiteral("Hair"),     QStringLiteral("Dice"),    QStringLiteral("Lion"),
    QStringLiteral("Moon"),     QStringLiteral("Ram"),      QStringLiteral("MirPunch"), QStringLiteral("MirCrab"),
    QStringLiteral("MirGoat"),  QStringLiteral("MirDrink"), QStringLiteral("MirFaces"), QStringLiteral("MirHair"),
    QStringLiteral("MirDice"),  QStringLiteral("MirLion"),  QStringLiteral("MirMoon"),  QStringLiteral("MirRam"),
    QStringLiteral("background"),
};

// The parent owns the new label. Without word wrap a long caption stays on one line.
platform::Label* makeLabel(QWidget* parent, const QString& caption, const QFont& font)
{
    auto* label = new platform::Label(parent);
    label->setFont(font);
    label->setWordWrap(false);
    label->setCaption(caption);
    return label;
}

QPushButton* makeButton(QWidget* parent, const QString& caption, const QFont& font)
{
    auto* button = new platform::Button(caption, parent);
    button->setFont(font);
    return button;
}

} // namespace

frmGameBoard::frmGameBoard(platform::EventPump& pump)
    : tmrRound(pump, 2000), tmrBeginButton(pump, 500), tmrFloaters(pump, 750), tmrRevive(pump, 200),
      tmrButtonBar(pump, 500), tmrReadMessage(pump, 500), tmrEndRound(pump, 6000), tmrTestConnection(pump, 6000)
{
    setObjectName(QStringLiteral("frmGameBoard"));
    setMinimiseButton(true);
    imlTiles = platform::PictureList::load(QStringLiteral(":/pictures/tiles"), 21, kTileNames);
    imlButtonBar = platform::PictureList::load(QStringLiteral(":/pictures/buttonbar"), 20);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(grey);
    setAutoFillBackground(true);
    setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    buildControls();
}

frmGameBoard::~frmGameBoard() = default;

// Meant to run once: a second call would create every control again and append another first piece
// to imgPiece.
void frmGameBoard::buildControls()
{
    const QFont sansBold = gameFont(QStringLiteral("MS Sans Serif"), 8.25, true);
    const QFont bookmanBold = gameFont(QStringLiteral("Bookman Old Style"), 8.25, true);

    picGameBoard = new platform::ImageControl(this);
    picGameBoard->setPicture(QPixmap(QStringLiteral(":/pictures/title.png")));
    placeTwips(*picGameBoard, 120, 0, 4500, 4500);

    // Piece 1 always exists and is the pattern for createPiece(). Its parent is the board picture,
    // so piece positions count from the board's corner, not the window's.
    auto* first = new platform::ImageControl(picGameBoard);
    first->setStretch(true);
    first->setBorder(true);
    first->setEnabled(false);
    imgPiece.push_back(first);
    connect(first, &platform::ImageControl::clicked, this, [this] { emit pieceClicked(1); });

    lblStatistics = makeLabel(picGameBoard, QString(), gameFont(QStringLiteral("Courier New"), 8.25, true));
    lblStatistics->setFrameShape(QFrame::Box);
    lblStatistics->setLineWidth(1);
    // A child label is transparent by default, so without this the board would show through the
    // statistics panel.
    lblStatistics->setAutoFillBackground(true);
    placeTwips(*lblStatistics, 420, 750, 3495, 2175);
    lblStatistics->hide();
    lblStatistics->setEnabled(false);

    picButtonBar = new platform::ImageControl(this);
    picButtonBar->setPicture(QPixmap(QStringLiteral(":/pictures/buttonbar-frame.png")));
    placeTwips(*picButtonBar, 120, 4560, 4500, 1335);
    // Lefts are relative to picButtonBar. The array counts from 0 and the buttons from 1, hence i
    // - 1 below.
    const int buttonLefts[] = {165, 1260, 2400, 3525};
    for (int i = 1; i <= 4; ++i) {
        auto* button = new platform::ImageControl(picButtonBar);
        placeTwips(*button, buttonLefts[i - 1], 150, 810, 375);
        button->setStretch(true);
        // The number is captured by value because the handler outlives the loop variable.
        connect(button, &platform::ImageControl::clicked, this, [this, i] { emit buttonBarClicked(i); });
        connect(button, &platform::ImageControl::mouseMoved, this, [this, i] { emit buttonBarMouseMove(i); });
        imgButtonBar(static_cast<std::size_t>(i)) = button;
    }
    lblButtonBar = makeLabel(picButtonBar, QString(), sansBold);
    lblButtonBar->setAlignment(Qt::AlignCenter);
    placeTwips(*lblButtonBar, 240, 870, 3975, 270);

    const QPixmap lamp(QStringLiteral(":/pictures/timecell.png"));
    for (int cell = 1; cell <= 12; ++cell) {
        // Two cells share a column, the odd one below the even one, and columns run from right to
        // left. Cells 1 and 2 give column 1 at left 6480, and cell 12 gives column 6 at 6480 -
        // 1800 = 4680. RoundTimer hides the highest remaining number first, so the row empties
        // from the left.
        const int column = (cell + 1) / 2;
        auto* image = new platform::ImageControl(this);
        image->setPicture(lamp);
        image->setStretch(true);
        placeTwips(*image, 6480 - 360 * (column - 1), cell % 2 == 1 ? 420 : 60, 300, 300);
        imgTimeCell(static_cast<std::size_t>(cell)) = image;
    }

    lblPlayer1 = makeLabel(this, QStringLiteral("PLAYER1 ---> "), sansBold);
    placeTwips(*lblPlayer1, 4680, 960, 2655, 255);
    lblScore1 = makeLabel(this, scoreCaption(0), sansBold);
    placeTwips(*lblScore1, 4875, 1320, 2415, 255);
    lblLives1 = makeLabel(this, QStringLiteral("LIVES --->"), sansBold);
    placeTwips(*lblLives1, 4965, 1680, 930, 255);
    lblPlayer2 = makeLabel(this, QStringLiteral("PLAYER2 ---> "), sansBold);
    placeTwips(*lblPlayer2, 4680, 2640, 2655, 255);
    lblScore2 = makeLabel(this, scoreCaption(0), sansBold);
    placeTwips(*lblScore2, 4875, 3000, 2415, 255);
    lblLives2 = makeLabel(this, QStringLiteral("LIVES --->"), sansBold);
    placeTwips(*lblLives2, 4965, 3360, 930, 255);

    const QPixmap lifeIcon(QStringLiteral(":/pictures/buttonbar/20.png"));
    const int lifeLefts[] = {5880, 6240, 6600};
    const int lifeTops[] = {1545, 2010, 3240, 3720};
    // Icons 1 to 6 belong beside the first player's label and 7 to 12 beside the second's, in rows
    // of three. Icon 5 has (5 - 1) % 3 = 1 and (5 - 1) / 3 = 1, so it lies at left 6240, top 2010.
    for (int n = 1; n <= 12; ++n) {
        auto* life = new platform::ImageControl(this);
        life->setPicture(lifeIcon);
        // The icon is loaded directly and not through showPicture(), so its number has to be set
        // by hand.
        life->setPictureNumber(20);
        life->setStretch(true);
        placeTwips(*life, lifeLefts[(n - 1) % 3], lifeTops[(n - 1) / 3], 210, 450);
        // Only the upper row of each player starts visible: icons 1 to 3 and 7 to 9, three lives
        // each.
        life->setVisible((n - 1) % 6 < 3);
        imgLives(static_cast<std::size_t>(n)) = life;
    }

    // Starts without caption, hidden and disabled; other code has to set all three before the
    // player can use it.
    cmdBeginRound = makeButton(this, QString(), gameFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    placeTwips(*cmdBeginRound, 4725, 4710, 2430, 495);
    cmdBeginRound->hide();
    cmdBeginRound->setEnabled(false);

    // The ampersand marks the next letter as the button's keyboard shortcut and is not shown as
    // text.
    cmdAboutBox = makeButton(this, QStringLiteral("&About"), bookmanBold);
    placeTwips(*cmdAboutBox, 4725, 5325, 1215, 495);
    cmdIpAddress = makeButton(this, QStringLiteral("&View Your  IP Address"), bookmanBold);
    placeTwips(*cmdIpAddress, 5925, 5325, 1215, 495);

    txtMessage = new platform::TextBox(this);
    txtMessage->setFont(gameFont(QStringLiteral("Small Fonts"), 6.75, false));
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette chat = txtMessage->palette();
    chat.setColor(QPalette::Base, QColor(192, 192, 192));
    txtMessage->setPalette(chat);
    // As in any text box of a window, Tab moves on to the next control.
    txtMessage->setTabChangesFocus(true);
    // Key presses go to the text box and not to the window, so the window has to watch them
    // through eventFilter().
    txtMessage->installEventFilter(this);
    placeTwips(*txtMessage, 120, 6000, 4500, 495);
    cmdReadMessage = makeButton(this, QStringLiteral("Read/Clear Message"), bookmanBold);
    placeTwips(*cmdReadMessage, 4725, 6000, 1215, 495);
    cmdTestConnection = makeButton(this, QStringLiteral("Test Your Connection"), bookmanBold);
    placeTwips(*cmdTestConnection, 5925, 6000, 1215, 495);
    cmdTestConnection->setEnabled(false);
}

// Needs the first piece in place and already at its final size, because the size is copied now and
// later changes to piece 1 do not carry over. The caller still has to position the new piece.
platform::ImageControl* frmGameBoard::createPiece()
{
    const platform::ImageControl* first = imgPiece(1);
    auto* piece = new platform::ImageControl(picGameBoard);
    piece->resize(first->size());
    piece->setStretch(first->stretch());
    piece->setBorder(first->hasBorder());
    imgPiece.push_back(piece);
    // Read after push_back, so the new size is the piece's own one-based index: the second piece
    // reports 2.
    const int index = static_cast<int>(imgPiece.size());
    connect(piece, &platform::ImageControl::clicked, this, [this, index] { emit pieceClicked(index); });
    return piece;
}

// The position is read before the resize and put back after it, so the window grows or shrinks at
// its lower edge. The width is reset to kWidthTwips each time.
void frmGameBoard::setHeightTwips(int heightTwips)
{
    const QPoint topLeft = pos();
    setOuterSizeTwips(kWidthTwips, heightTwips);
    move(topLeft);
}

void frmGameBoard::showPicture(platform::ImageControl& image, const platform::PictureList& list, int number)
{
    image.setPicture(list.picture(number));
    // Picture and number are set together; setting the picture alone would leave the old number
    // behind.
    image.setPictureNumber(number);
}

// A score of 0 gives "SCORE ---> 0". A change to this text also changes what the opponent's
// computer receives.
QString scoreCaption(std::int32_t score)
{
    return QStringLiteral("SCORE ---> ") + QString::number(score);
}

bool frmGameBoard::eventFilter(QObject* watched, QEvent* event)
{
    // The signal goes out before the text box handles the key, so a directly connected handler
    // sees the text without that key's effect. The event is then passed on to the base class, so
    // emitting does not swallow it.
    if (watched == txtMessage && event->type() == QEvent::KeyPress)
        emit messageKeyDown(static_cast<QKeyEvent*>(event)->key());
    return platform::Form::eventFilter(watched, event);
}

} // namespace qz
