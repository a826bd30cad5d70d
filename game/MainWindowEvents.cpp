/*
 * Brings the main window up and takes it down. Loading sets the start values before it builds the
 * board, and unloading sends the quit message before the program ends.
 */
#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkSender.h"

namespace qz {

void Program::Load()
{
    frmGameBoard& f = *frmBoard_;
    g.gCrLf = QStringLiteral("\r\n");
    f.setOuterSizeTwips(frmGameBoard::kWidthTwips, frmGameBoard::kShortHeightTwips);
    f.centre();
    // Buttons 1 to 4 get pictures 1, 3, 5 and 7.
    for (int i = 1; i <= 4; ++i)
        frmGameBoard::showPicture(*f.imgButtonBar(static_cast<std::size_t>(i)), f.imlButtonBar, 2 * i - 1);
    ShowTopScoreInCaption();
    f.cmdBeginRound->setText(QStringLiteral("Click To Begin!"));
    InitDefaults();
    BuildBoard();
    PlaySoundEffect(1).nothingToCheck();
}

void Program::Activate()
{
    CloseAboutBox();
}

void Program::Unload()
{
    CloseMusicDevice();
    send().quit();
    StopSound();
    EndProgram();
}

} // namespace qz
