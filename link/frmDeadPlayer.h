#pragma once

#include "platform/Controls.h"
#include "platform/Form.h"

#include <QFrame>
#include <QPixmap>
#include <QPushButton>

namespace qz {

// The lost-player window: the other computer fell silent or quit; the player
// tries to reconnect or drops his opponent. Built afresh at every opening.
class frmDeadPlayer : public platform::Form {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 4500;
    static constexpr int kHeightTwips = 3000;

    explicit frmDeadPlayer(QWidget* parent);
    ~frmDeadPlayer() override;

    // The player's choice: true drops the opponent, false tries to reconnect.
    bool mDropOpponent = true;

    QFrame* Shape1 = nullptr;
    platform::Label* lblDeadPlayer = nullptr;
    QPushButton* cmdDrop = nullptr;
    QPushButton* cmdRestore = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap background_;
};

} // namespace qz
