#include "platform/ProfileLineScanner.h"

#include "platform/FileBlocks.h"

#include <QIODevice>

namespace platform {

namespace {
bool isLineEnd(char16_t unit)
{
    return unit == u'\r' || unit == u'\n';
}
} // namespace

ProfileLineScanner::ProfileLineScanner(QIODevice& in, ProfileEncoding encoding, qint64 start)
    : in_(in), encoding_(encoding), unit_(profileUnitBytes(encoding)), bufferStart_(start)
{
}

bool ProfileLineScanner::ensure(qsizetype bytes)
{
    while (buffer_.size() - at_ < bytes && !atEnd_) {
        buffer_.remove(0, at_);
        bufferStart_ += at_;
        at_ = 0;
        const qsizetype had = buffer_.size();
        buffer_.resize(had + kFileBlockBytes);
        const qint64 got = in_.read(buffer_.data() + had, kFileBlockBytes);
        buffer_.resize(had + qMax<qint64>(got, 0));
        if (got <= 0) {
            atEnd_ = true;
            failed_ = got < 0;
        }
    }
    return buffer_.size() - at_ >= bytes;
}

bool ProfileLineScanner::next(ProfileLine& line)
{
    if (failed_ || !ensure(1))
        return false;
    line.begin = offset();
    line.head.resize(0); // keeps its room for the next line
    for (;;) {
        if (!ensure(unit_)) {
            // A last odd byte of a UTF-16 file: content, though no whole character.
            const qsizetype rest = buffer_.size() - at_;
            if (line.head.size() < kProfileLineHeadBytes)
                line.head.append(buffer_.constData() + at_, rest);
            at_ += rest;
            line.contentEnd = line.end = offset();
            return !failed_;
        }
        // The run of whole units up to the next line end or the end of the buffer.
        qsizetype runEnd = at_;
        const qsizetype whole = buffer_.size() - (buffer_.size() - at_) % unit_;
        while (runEnd < whole && !isLineEnd(profileUnitAt(encoding_, buffer_, runEnd)))
            runEnd += unit_;
        // Whole units only, so that a cut head still decodes.
        const qsizetype room = (kProfileLineHeadBytes - line.head.size()) / unit_ * unit_;
        if (room > 0)
            line.head.append(buffer_.constData() + at_, qMin(room, runEnd - at_));
        at_ = runEnd;
        if (runEnd == whole)
            continue;
        line.contentEnd = offset();
        const char16_t ending = profileUnitAt(encoding_, buffer_, at_);
        at_ += unit_;
        if (ending == u'\r' && ensure(unit_) && profileUnitAt(encoding_, buffer_, at_) == u'\n')
            at_ += unit_;
        line.end = offset();
        return !failed_;
    }
}

} // namespace platform
