#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "records/frmHighScores.h"

namespace qz {

bool Program::CheckHighScore(std::int32_t score, const QString& title, const QString& path)
{
    g.gScoreFile = path;
    g.gScoreTitle = title;
    // A damaged file ends here with its error, before anything shows.
    ReadHighScores(g.gScoreFile);
    const bool entry = !g.gScoreViewOnly;
    if (entry) {
        if (!ScoreQualifies(score))
            return false;
        g.gNewScore = score;
    }
    // A child of the main window, so that the end of the program closes it too.
    frmHighScores window(*this, frmBoard_.get());
    window.Load();
    // The caller asks since() whether the program ended meanwhile.
    ShowModal(window).nothingToCheck();
    return entry;
}

} // namespace qz
