#pragma once

#include <QString>

namespace qz::test {

// One line that the process writes to stderr if it dies while the note is
// set: of a crash, an abort (qFatal, a failed assertion) or a sanitizer's
// report. It says where a long run stood, so that the death can be replayed.
namespace CrashNote {

void set(const QString& line);
void clear();

} // namespace CrashNote

} // namespace qz::test
