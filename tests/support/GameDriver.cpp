/*
 * Plays rounds for the tests by sending mouse clicks and keys to the program's own widgets.
 * Answers to modal windows are left with the pump before the click that opens the window, as their
 * handlers run once it appears. winRound reads the board through pairs() to choose its clicks.
 */
#include "support/GameDriver.h"

#include "records/frmHighScores.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <map>

namespace qz::test {

void GameDriver::answerName(const QString& name)
{
    // The name is captured by value since the handler runs later, when the caller's string may be
    // gone. Clearing the box first keeps prefilled text out of the typed name.
    pump_.expectModal(QStringLiteral("frmNameEntry"), [name](QWidget& window) {
        auto* box = window.findChild<QLineEdit*>();
        box->selectAll();
        box->clear();
        QTest::keyClicks(box, name);
        QTest::mouseClick(window.findChild<QPushButton*>(), Qt::LeftButton);
    });
}

void GameDriver::answerHighScoreEntry()
{
    pump_.expectModal(QStringLiteral("frmHighScores"), [](QWidget& window) {
        auto& scores = static_cast<frmHighScores&>(window);
        QTest::mouseClick(scores.btnNewScore, Qt::LeftButton);
        QTest::mouseClick(scores.btnOK, Qt::LeftButton);
    });
}

void GameDriver::clickButtonBar(int index)
{
    QTest::mouseClick(p_.board().imgButtonBar(static_cast<std::size_t>(index)), Qt::LeftButton);
}

void GameDriver::clickBegin()
{
    QTest::mouseClick(p_.board().cmdBeginRound, Qt::LeftButton);
}

void GameDriver::clickPiece(int index)
{
    QTest::mouseClick(p_.board().imgPiece(static_cast<std::size_t>(index)), Qt::LeftButton);
}

std::vector<std::pair<int, int>> GameDriver::pairs() const
{
    std::map<int, int> firstSlot;
    std::vector<std::pair<int, int>> found;
    for (int n = 1; n <= 25; ++n) {
        const int kind = p_.g().gPieces(static_cast<std::size_t>(n)).Kind;
        const auto* piece = p_.board().imgPiece(static_cast<std::size_t>(n));
        // Found pairs are hidden, or in Blackout rounds left disabled.
        if (kind == NoTile || piece->isHidden() || !piece->isEnabled())
            continue;
        // With equal kinds in slots 3 and 7, slot 3 is remembered and the pair (3, 7) is added on
        // reaching 7.
        if (auto it = firstSlot.find(kind); it != firstSlot.end())
            found.emplace_back(it->second, n);
        else
            firstSlot[kind] = n;
    }
    return found;
}

void GameDriver::winRound()
{
    clickBegin();
    // Looked up afresh for every pair: floating pieces move while the player picks.
    while (p_.g().gRoundRunning && p_.g().gPairsLeft > 0) {
        const auto open = pairs();
        if (open.empty())
            break;
        const std::int16_t before = p_.g().gPairsLeft;
        clickPiece(open.front().first);
        clickPiece(open.front().second);
        // An unchanged count marks a failed pick only while the round still runs; without this
        // exit the loop could click the same pair forever.
        if (p_.g().gRoundRunning && p_.g().gPairsLeft == before) {
            qWarning("winRound: the pick of slots %d and %d found no pair", open.front().first, open.front().second);
            break; // picks are not being taken: let the test's checks tell why
        }
    }
}

void GameDriver::loseRound()
{
    clickBegin();
    // Sums to 31.71 seconds of virtual time, run in one stretch without checking the outcome.
    pump_.runFor(24.0 + 1.19 + 2.52 + 3.5 + 0.5);
}

} // namespace qz::test
