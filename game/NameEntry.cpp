#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "game/frmNameEntry.h"
#include "link/LinkSender.h"
#include "records/SoundEffects.h"

namespace qz {

AfterWait Program::AskName()
{
    // A child of the main window, so that the program's end closes it too.
    frmNameEntry window(frmBoard_.get());
    // Load: centred, with the current player's texts; the box always starts with the default name.
    window.centre();
    const bool first = g.gCurrentPlayer == 1;
    window.lblNameEntry->setCaption(first ? QStringLiteral("Player-1 Enter Name Below:")
                                          : QStringLiteral("Player-2 Enter Name Below:"));
    window.txtNameEntry->setText(first ? QStringLiteral("Player1") : QStringLiteral("Player2"));

    QObject::connect(window.cmdNameEntry, &QPushButton::clicked, &window, [this, &window] {
        // The window lives until this call returns: closing it once more is harmless.
        PlaySoundEffect(Sfx::SoftPop).nothingToCheck();
        window.close();
    });
    window.setUnloadHandler([this, &window] {
        const QString name = window.txtNameEntry->text().left(8);
        if (g.gCurrentPlayer == 1) {
            g.gName1 = name;
            frmBoard_->lblPlayer1->setCaption(QStringLiteral("PLAYER1 ---> ") + g.gName1);
        } else {
            g.gName2 = name;
            frmBoard_->lblPlayer2->setCaption(QStringLiteral("PLAYER2 ---> ") + g.gName2);
        }
        send().playerName(window.txtNameEntry->text());
    });
    return ShowModal(window);
}

} // namespace qz
