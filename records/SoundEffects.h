#pragma once

#include <QByteArray>
#include <cstdint>

namespace qz {

// The ids of the sound effects stored in the program.
namespace Sfx {
constexpr std::int16_t Startup = 1;
constexpr std::int16_t SoftPop = 2;
constexpr std::int16_t Error = 3;
constexpr std::int16_t LightBulb = 4;
constexpr std::int16_t Death = 5;
constexpr std::int16_t Purchase = 6;
constexpr std::int16_t TicToc = 7;
constexpr std::int16_t Whistle = 8;
constexpr std::int16_t Whoopie = 9;
constexpr std::int16_t Burning = 10;
constexpr std::int16_t Pop = 11;
constexpr std::int16_t Ring = 12;
constexpr std::int16_t Connection = 13;
constexpr std::int16_t URConnected = 14;
constexpr std::int16_t NotConnected = 15;
constexpr std::int16_t HighScores = 16;
constexpr std::int16_t UhOh = 17;
constexpr std::int16_t Ding = 18;
constexpr std::int16_t Revive = 19;
constexpr std::int16_t Sparkle = 20;
} // namespace Sfx

// The WAVE image of effect `id` as stored in the program; empty for an unknown id.
QByteArray loadSoundEffect(std::int16_t id);
// The resource path of effect `id`, e.g. ":/sounds/05-Death.wav".
QString soundEffectResource(std::int16_t id);

} // namespace qz
