#pragma once

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/OneBased.h"
#include "platform/PictureList.h"
#include "platform/Timer.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <memory>

namespace platform {
class EventPump;
}

namespace qz {

// The main window: board, button bar, status line, time cells, names, scores,
// lives, begin button, statistics panel and the chat row. It only holds the
// controls; the Program handles their events.
class frmGameBoard : public platform::Form {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 7305;
    static constexpr int kShortHeightTwips = 6350;
    static constexpr int kTallHeightTwips = 7000;

    explicit frmGameBoard(platform::EventPump& pump);
    ~frmGameBoard() override;

    // A new piece image with the first one's size, stretching, border and clicks.
    platform::ImageControl* createPiece();

    // Changes the outer height and keeps the top edge where it is.
    void setHeightTwips(int heightTwips);
    int heightTwips() const { return outerHeightTwips(); }

    // Gives `image` picture `number` of `list` and remembers the number.
    static void showPicture(platform::ImageControl& image, const platform::PictureList& list, int number);

    platform::PictureList imlTiles;
    platform::PictureList imlButtonBar;

    platform::ImageControl* picGameBoard = nullptr;
    platform::OneBased<platform::ImageControl*> imgPiece;
    platform::Label* lblStatistics = nullptr;
    platform::ImageControl* picButtonBar = nullptr;
    platform::OneBased<platform::ImageControl*> imgButtonBar{4};
    platform::Label* lblButtonBar = nullptr;
    platform::OneBased<platform::ImageControl*> imgTimeCell{12};
    platform::Label* lblPlayer1 = nullptr;
    platform::Label* lblScore1 = nullptr;
    platform::Label* lblLives1 = nullptr;
    platform::Label* lblPlayer2 = nullptr;
    platform::Label* lblScore2 = nullptr;
    platform::Label* lblLives2 = nullptr;
    platform::OneBased<platform::ImageControl*> imgLives{12};
    QPushButton* cmdBeginRound = nullptr;
    QPushButton* cmdAboutBox = nullptr;
    QPushButton* cmdIpAddress = nullptr;
    QPlainTextEdit* txtMessage = nullptr;
    QPushButton* cmdReadMessage = nullptr;
    QPushButton* cmdTestConnection = nullptr;

    platform::Timer tmrRound;
    platform::Timer tmrBeginButton;
    platform::Timer tmrFloaters;
    platform::Timer tmrRevive;
    platform::Timer tmrButtonBar;
    platform::Timer tmrReadMessage;
    platform::Timer tmrEndRound;
    platform::Timer tmrTestConnection;

signals:
    void pieceClicked(int index);
    void buttonBarClicked(int index);
    void buttonBarMouseMove(int index);
    void messageKeyDown(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
};

// The caption of lblScore1 and lblScore2, also sent to the opponent as it stands.
QString scoreCaption(std::int32_t score);

} // namespace qz
