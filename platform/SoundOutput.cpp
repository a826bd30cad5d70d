/*
 * Records each played id in order and keeps the latest wave.
 */
#include "platform/SoundOutput.h"

namespace platform {

void RecordingSoundOutput::play(int id, const QByteArray& wave)
{
    played.push_back(id);
    lastWave = wave;
}

} // namespace platform
