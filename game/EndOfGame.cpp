#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkSender.h"
#include "records/NumberText.h"

#include <QScopeGuard>
#include <algorithm>
#include <exception>

namespace qz {

namespace {
const QString kScoreTitle = QStringLiteral("  MASTER ZIBBOS");

// Once a player's game is over nothing may stop the game from ending: a step
// that fails is left out and the next one runs.
template <typename Step>
void ignoringErrors(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

// 100 × hits ÷ (hits + misses), halves up; 0 without a pair.
std::int64_t accuracy(std::int32_t hits, std::int32_t misses)
{
    const std::int64_t attempts = std::int64_t{hits} + misses;
    if (hits == 0 || attempts <= 0)
        return 0;
    return (200 * std::int64_t{hits} + attempts) / (2 * attempts);
}

QString blanks(qsizetype width, const QString& text)
{
    return QString(std::max<qsizetype>(0, width - text.size()), u' ');
}

QStringList performance(const QString& name, std::int32_t score, std::int16_t round, std::int32_t hits,
                        std::int32_t misses)
{
    const QString scoreText = QString::number(score);
    const QString accuracyText = QString::number(accuracy(hits, misses));
    return {
        name + QStringLiteral("'s Performance:"),
        QStringLiteral("Score = ") + scoreText + blanks(9, scoreText) + QStringLiteral("Round = ")
            + QString::number(round),
        QStringLiteral("Accuracy = ") + accuracyText + u'%' + blanks(5, accuracyText) + QStringLiteral("Ratio = ")
            + QString::number(hits) + u'/' + QString::number(std::int64_t{hits} + misses),
    };
}
} // namespace

AfterWait Program::FinishPlayerGame()
{
    const WaitMarks start = waitMarks();
    // A game is finished once: whatever comes back to a game that is over
    // (the other computer's game-over, a drop between two games) ends nothing,
    // and a drop while its table is open does not finish it a second time.
    if (gameEndedHere() || finishingPlayerGame_)
        return since(start);
    finishingPlayerGame_ = true;
    const auto finished = qScopeGuard([this] { finishingPlayerGame_ = false; });
    std::int32_t offered = g.gCurrentPlayer == 1 ? g.gScore1 : g.gScore2;

    ignoringErrors([&] { offered = OfferedScore(offered); });
    const QString path = highScoreFilePath();
    bool entryShown = false;
    ignoringErrors([&] {
        g.gScoreViewOnly = false;
        entryShown = CheckHighScore(offered, kScoreTitle, path);
    });
    if (since(start).programEnded())
        return since(start);
    // A player who was offered the entry has seen the table already.
    if (!entryShown) {
        ignoringErrors([&] {
            g.gScoreViewOnly = true;
            CheckHighScore(offered, kScoreTitle, path);
        });
        if (since(start).programEnded())
            return since(start);
    }
    ignoringErrors([&] { ShowTopScoreInCaption(); });

    // The master's next game may have begun while the table was open: that game is not ours to end.
    if (since(start).gameChanged())
        return since(start);
    if (g.gLives1 > 0 || g.gLives2 > 0)
        return since(start); // the other player plays on

    frmGameBoard& f = *frmBoard_;
    g.gGameOver = true;
    lastGameEnded_ = true;
    f.imgButtonBar(1)->setEnabled(true);
    f.imgButtonBar(2)->setEnabled(true);
    const auto pieces = std::min<std::size_t>(static_cast<std::size_t>(std::max<int>(0, g.gPieceCount)),
                                              f.imgPiece.size());
    for (std::size_t n = 1; n <= pieces; ++n)
        f.imgPiece(n)->hide();
    ignoringErrors([&] { send().gameOver(); });
    if (g.gGameType == GameTypeLinked && !g.gIsMaster) {
        // Only the master starts the next linked game.
        f.imgButtonBar(1)->setEnabled(false);
        f.imgButtonBar(2)->setEnabled(false);
        f.cmdTestConnection->setEnabled(false);
    }
    ignoringErrors([&] { ShowStatistics(); });
    return since(start);
}

void Program::ShowStatistics()
{
    frmGameBoard& f = *frmBoard_;
    f.lblStatistics->setEnabled(true);
    f.lblStatistics->show();

    QStringList lines{QString(), QStringLiteral("          GAME STATISTICS"), QString(48, u'-')};
    lines << performance(g.gName1, g.gScore1, g.gRound1, g.gHits1, g.gMisses1);
    if (g.gGameType != GameTypeOnePlayer)
        lines << QString() << performance(g.gName2, g.gScore2, g.gRound2, g.gHits2, g.gMisses2);
    f.lblStatistics->setCaption(lines.join(g.gCrLf));
}

void Program::StatisticsClick()
{
    frmBoard_->lblStatistics->setEnabled(false);
    frmBoard_->lblStatistics->hide();
}

std::int32_t Program::OfferedScore(std::int32_t playerScore) const
{
    return parseWholeNumber(services_.commandLine).value_or(playerScore);
}

} // namespace qz
