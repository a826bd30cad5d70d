#pragma once

#include "support/TestProgram.h"

#include <QString>
#include <vector>

namespace qz::test {

// Plays the game through its real controls, as a person would.
class GameDriver {
public:
    GameDriver(platform::VirtualEventPump& pump, TestProgram& program) : pump_(pump), p_(program) {}

    // Answers the next name window by typing `name` and pressing OK.
    void answerName(const QString& name);
    // Answers the next high-score window: enters the offered score under the
    // prefilled name, then closes the table.
    void answerHighScoreEntry();
    void clickButtonBar(int index);
    void clickBegin();
    void clickPiece(int index);
    // The pairs still to find on the board (slots of equal Kind), by slot.
    std::vector<std::pair<int, int>> pairs() const;
    // Clicks begin, waits out the preview and finds all pairs.
    void winRound();
    // Clicks begin and lets the round clock run out; returns once the next round is dealt or the game ended.
    void loseRound();

private:
    platform::VirtualEventPump& pump_;
    TestProgram& p_;
};

} // namespace qz::test
