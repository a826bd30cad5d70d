/*
 * Replaces a file by writing the new content to a temporary file beside it and renaming that over
 * the target, so a reader finds either the old content or the complete new one. The order is
 * open(), any number of write() calls, then commit(). After a failure failed_ stays set and open()
 * and write() refuse; discard() removes the temporary file, at the latest in the destructor. One
 * step hook, shared by all objects, can make a chosen step fail.
 */
#include "platform/FileReplacement.h"

#include "platform/FileBlocks.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kNameTries = 100;

FileReplacement::StepHook& stepHook()
{
    static FileReplacement::StepHook hook;
    return hook;
}

bool stepAllowed(FileReplacement::Step step)
{
    const auto& hook = stepHook();
    if (hook && !hook(step)) {
        // Sets errno so that a refused step looks like a real input/output error.
        errno = EIO;
        return false;
    }
    return true;
}

// Renaming onto a symbolic link would replace the link itself, so the file behind it becomes the
// target. A dangling link has no canonical path; its direct target is used then.
QString resolvedTarget(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

QByteArray randomSuffix()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray suffix(6, '\0');
    // sizeof also counts the closing zero byte, hence the - 1.
    for (char& c : suffix)
        c = kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))];
    return suffix;
}

// A file system that offers no sync at all still took every byte written.
bool synced(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
}

// Makes the rename itself durable; the new content is in place either way.
void syncFolderOf(const QByteArray& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

FileReplacement::FileReplacement(const QString& path) : target_(resolvedTarget(path)) {}

FileReplacement::~FileReplacement()
{
    discard();
}

void FileReplacement::setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

bool FileReplacement::open()
{
    if (fd_ >= 0 || failed_)
        return false;
    const QByteArray target = QFile::encodeName(target_);
    struct stat old {};
    const bool hasOld = ::stat(target.constData(), &old) == 0;
    // A folder or device is refused; a missing target is fine and simply has no permissions to
    // carry over.
    if ((hasOld && !S_ISREG(old.st_mode)) || !stepAllowed(Step::Create)) {
        failed_ = true;
        return false;
    }
    for (int attempt = 0; attempt < kNameTries && fd_ < 0; ++attempt) {
        // The temporary file shares the target's folder because a rename works only within one
        // file system.
        tempPath_ = target + '.' + randomSuffix();
        fd_ = ::open(tempPath_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL keeps an existing file from being opened. Only a name already taken is worth
        // another try; other errors would come again.
        if (fd_ < 0 && errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        tempPath_.clear();
        failed_ = true;
        return false;
    }
    // A file system without permissions refuses this and still takes the content.
    if (hasOld)
        static_cast<void>(::fchmod(fd_, old.st_mode & 07777));
    return true;
}

bool FileReplacement::write(QByteArrayView bytes)
{
    if (fd_ < 0 || failed_)
        return false;
    buffer_.append(bytes);
    // With 64 KiB blocks, a first write of 40,000 bytes stays in memory; a second brings the
    // buffer to 80,000, and all of it is written out.
    if (buffer_.size() >= kFileBlockBytes && !flushBuffer()) {
        failed_ = true;
        return false;
    }
    return true;
}

bool FileReplacement::flushBuffer()
{
    const char* data = buffer_.constData();
    qsizetype left = buffer_.size();
    while (left > 0) {
        if (!stepAllowed(Step::Write))
            return false;
        const ssize_t written = ::write(fd_, data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        // The kernel may take fewer bytes than offered, so the loop goes on with the rest. On
        // failure the buffer keeps bytes already written, so it must not be flushed again.
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    buffer_.resize(0); // keeps its room for the next block

    return true;
}

bool FileReplacement::commit()
{
    // The content is synced before the rename; otherwise a crash could leave the new name on
    // incomplete data.
    if (fd_ < 0 || failed_ || !flushBuffer() || !stepAllowed(Step::Sync) || !synced(fd_)) {
        discard();
        return false;
    }
    const bool closeAllowed = stepAllowed(Step::Close);
    // The descriptor is closed even when the hook refuses the step, and fd_ is reset so that
    // discard() cannot close it twice.
    const int closed = ::close(fd_);
    fd_ = -1;
    if (!closeAllowed || closed != 0) {
        discard();
        return false;
    }
    const QByteArray target = QFile::encodeName(target_);
    if (!stepAllowed(Step::Rename) || ::rename(tempPath_.constData(), target.constData()) != 0) {
        discard();
        return false;
    }
    // From here the file belongs to the target; with the path cleared, a later discard() deletes
    // nothing.
    tempPath_.clear();
    if (stepAllowed(Step::SyncFolder))
        syncFolderOf(target);
    return true;
}

void FileReplacement::discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!tempPath_.isEmpty())
        ::unlink(tempPath_.constData());
    tempPath_.clear();
    buffer_.clear();
    failed_ = true;
}

} // namespace platform
