#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "link/LinkSender.h"
#include "records/SoundEffects.h"

#include <array>
#include <cmath>

namespace qz {

namespace {

constexpr std::int32_t kPointsPerLife = 50000;
constexpr std::int16_t kMostLives = 6;
constexpr std::int16_t kLifeImages = 12;

// Pictures of the button-bar list that the life images use.
constexpr int kFirstFrame = 9;
constexpr int kLostLife = 19;
constexpr int kLifeIcon = 20;

struct LostLifeFrame {
    int picture;
    float pauseAfter;
};

// One frame is held a little shorter; the whole animation lasts 2.52 s.
constexpr std::array<LostLifeFrame, 18> kLostLifeFrames{{
    {9, 0.15f},  {10, 0.15f}, {11, 0.15f}, {12, 0.12f}, {13, 0.15f}, {14, 0.15f},
    {15, 0.15f}, {16, 0.15f}, {14, 0.15f}, {15, 0.15f}, {16, 0.15f}, {14, 0.15f},
    {15, 0.15f}, {16, 0.15f}, {14, 0.15f}, {17, 0.15f}, {18, 0.15f}, {kLostLife, 0.0f},
}};

// Step of the new-life animation that shows the life icon and ends it.
constexpr std::int16_t kLastReviveStep = 11;
static_assert(kLostLife - (kLastReviveStep - 1) == kFirstFrame);

platform::ImageControl* lifeImage(frmGameBoard& f, std::int16_t image)
{
    if (image < 1 || image > kLifeImages)
        return nullptr;
    return f.imgLives(static_cast<std::size_t>(image));
}

} // namespace

void Program::CheckExtraLife()
{
    const bool first = g.gCurrentPlayer == 1;
    std::int16_t& lives = first ? g.gLives1 : g.gLives2;
    std::int16_t& awarded = first ? g.gExtraLives1 : g.gExtraLives2;
    const std::int32_t score = first ? g.gScore1 : g.gScore2;

    if (lives >= kMostLives)
        return;
    // Rounded down, not toward zero: a negative score owes nothing.
    const double reached = std::floor(static_cast<double>(score) / kPointsPerLife);
    if (reached <= awarded)
        return;
    ++awarded;
    ++lives;

    frmGameBoard& f = *frmBoard_;
    if (f.tmrRevive.Enabled()) {
        if (platform::ImageControl* earlier = lifeImage(f, g.gReviveCell)) {
            earlier->setVisible(true);
            frmGameBoard::showPicture(*earlier, f.imlButtonBar, kLifeIcon);
        }
    }
    g.gReviveCell = static_cast<std::int16_t>(first ? lives : lives + kMostLives);
    g.gReviveStep = 0;
    f.tmrRevive.setEnabled(true);

    send().extraLife(lives);
}

AfterWait Program::AnimateLifeLost(std::int16_t image)
{
    const WaitMarks start = waitMarks();
    platform::ImageControl* life = lifeImage(*frmBoard_, image);
    if (!life)
        return since(start);
    for (const LostLifeFrame& frame : kLostLifeFrames) {
        frmGameBoard::showPicture(*life, frmBoard_->imlButtonBar, frame.picture);
        // A new game has shown its own lives on these images.
        if (frame.pauseAfter > 0.0f && Pause(frame.pauseAfter).gameChanged())
            break;
    }
    return since(start);
}

void Program::ReviveTimer()
{
    frmGameBoard& f = *frmBoard_;
    const std::int16_t step = g.gReviveStep;
    g.gReviveStep = static_cast<std::int16_t>(step + 1);

    platform::ImageControl* life = lifeImage(f, g.gReviveCell);
    if (!life) {
        f.tmrRevive.setEnabled(false);
        g.gReviveStep = 0;
        return;
    }
    if (step <= 0) {
        frmGameBoard::showPicture(*life, f.imlButtonBar, kLostLife);
        life->setVisible(true);
        PlaySoundEffect(Sfx::Revive).nothingToCheck();
    } else if (step < kLastReviveStep) {
        // Back through the frames of a lost life: 18 down to 9.
        frmGameBoard::showPicture(*life, f.imlButtonBar, kLostLife - step);
    } else {
        frmGameBoard::showPicture(*life, f.imlButtonBar, kLifeIcon);
        f.tmrRevive.setEnabled(false);
        g.gReviveStep = 0;
    }
}

} // namespace qz
