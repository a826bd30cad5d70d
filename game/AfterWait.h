#pragma once

#include <cstdint>

namespace qz {

class Program;

// What the program was like when a wait began.
struct WaitMarks {
    std::uint32_t game = 0;
    std::uint32_t round = 0;
    bool roundRunning = false;
    std::uint32_t link = 0;
};

// Every call that lets events run returns one: a pause, the sound's pass over
// pending events, a modal window or message box, and every procedure that
// holds one of them. Meanwhile any handler may have run: the main window may
// have closed, the round may have ended, the link may have gone. The code that
// waited asks before it goes on; each answer is true also once the program
// has ended, since then nothing may go on.
class [[nodiscard]] AfterWait {
public:
    AfterWait(const Program& program, WaitMarks before) : program_(program), before_(before) {}

    bool programEnded() const;
    // Another game began: the master's next one can come in the middle of a
    // round of this computer's, and whatever was under way has ended.
    bool gameChanged() const;
    // The round that was under way ended, or another one (or another game) began.
    bool roundChanged() const;
    // The UDP control was switched off or on: the link ended or began anew.
    bool linkChanged() const;
    // For a wait that nothing depends on: what follows holds whatever ran.
    void nothingToCheck() const {}

private:
    const Program& program_;
    WaitMarks before_;
};

} // namespace qz
