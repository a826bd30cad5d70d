#pragma once

#include "platform/ProfileEncoding.h"

#include <QByteArray>

class QIODevice;

namespace platform {

// Only this much of a line is looked at; the rest is passed over, so a damaged
// file stays cheap and its long lines never turn into lines of their own. The
// fuzz build makes it short, so that cut lines come up often.
#ifndef QZ_PROFILE_LINE_HEAD_BYTES
#define QZ_PROFILE_LINE_HEAD_BYTES (64 * 1024)
#endif
constexpr qsizetype kProfileLineHeadBytes = QZ_PROFILE_LINE_HEAD_BYTES;

// One line of a profile file: where it lies in the file, and its first bytes.
struct ProfileLine {
    qint64 begin = 0;      // its first byte
    qint64 contentEnd = 0; // the first byte of its line end, or of the next line when it has none
    qint64 end = 0;        // the first byte of the next line
    QByteArray head;       // up to kProfileLineHeadBytes of its content, line end left out

    bool hasLineEnd() const { return end > contentEnd; }
};

// Reads a profile file line by line in blocks, whatever its size. CR, LF and
// CR LF each end a line, as the Windows profile functions take them.
class ProfileLineScanner {
public:
    // `in` is read from its current position, which is `start` bytes into the file.
    ProfileLineScanner(QIODevice& in, ProfileEncoding encoding, qint64 start);

    // False at the end of the file or when it cannot be read (then failed()).
    bool next(ProfileLine& line);
    bool failed() const { return failed_; }
    // Where the file ended; valid once next() returned false.
    qint64 fileEnd() const { return bufferStart_ + buffer_.size(); }

private:
    // True when at least `bytes` unread bytes are in the buffer.
    bool ensure(qsizetype bytes);
    qint64 offset() const { return bufferStart_ + at_; }

    QIODevice& in_;
    ProfileEncoding encoding_;
    qsizetype unit_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    qint64 bufferStart_;
    bool atEnd_ = false;
    bool failed_ = false;
};

} // namespace platform
