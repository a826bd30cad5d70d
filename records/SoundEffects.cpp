/*
 * Maps effect ids to WAVE resources and plays them if the sound settings allow. Playing also runs
 * pending events, so a caller must use the returned AfterWait and recheck any window it holds.
 */
#include "records/SoundEffects.h"

#include "game/Program.h"
#include "platform/SoundOutput.h"

#include <QFile>
#include <array>

namespace qz {

namespace {
// The position is the id minus one, so the order must match the Sfx constants: Ring, id 12, stands
// at index 11.
constexpr std::array<const char*, 20> kNames = {
    "startup", "softpop",      "error",      "LightBulb", "Death", "Purchase", "tictoc",
    "Whistle", "Whoopie",      "Burning",    "Pop",       "Ring",  "Connection", "URConnected",
    "NotConnected", "HighScores", "UhOh",    "Ding",      "Revive", "Sparkle",
};
} // namespace

QString soundEffectResource(std::int16_t id)
{
    if (id < 1 || id > static_cast<std::int16_t>(kNames.size()))
        return {};
    return QStringLiteral(":/sounds/%1-%2.wav")
        .arg(id, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(kNames[static_cast<std::size_t>(id - 1)]));
}

QByteArray loadSoundEffect(std::int16_t id)
{
    QFile file(soundEffectResource(id));
    // An unknown id gives an empty path, which fails to open and so ends here as well.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

AfterWait Program::PlaySoundEffect(std::int16_t id)
{
    // A muted effect runs no events but still hands back a result; gRingerOff silences Ring alone.
    if (!g.gSoundOn || (id == Sfx::Ring && g.gRingerOff))
        return since(waitMarks());
    // Loaded afresh each time: the player keeps its own copy while it plays.
    services_.sound.play(id, loadSoundEffect(id));
    return ProcessPendingEvents();
}

void Program::StopSound()
{
    services_.sound.stop();
}

} // namespace qz
