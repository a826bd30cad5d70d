#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>

namespace platform {

// Writes the new content of a file beside it and puts it in the old one's
// place only once every byte has reached the disk: a full disk, a failed
// sync or close, or a crash at any point leaves the old file as it was.
//
// Qt's QSaveFile is not enough here: a write that fails when its buffer is
// flushed on close still gets committed, and a failed sync is ignored.
class FileReplacement {
public:
    // The steps of one replacement, in order; Write comes once per block.
    enum class Step { Create, Write, Sync, Close, Rename, SyncFolder };
    // Runs before each step; false makes that step fail as the system would.
    using StepHook = std::function<bool(Step)>;

    // A link is followed: its target gets the new content.
    explicit FileReplacement(const QString& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Creates the new file beside the old one, with the old one's permissions.
    bool open();
    // Adds bytes to the new content; false from the first failure on.
    bool write(QByteArrayView bytes);
    // Flushes, syncs and closes the new file, then renames it over the old one.
    // Until this returns true the old file stays as it was.
    bool commit();

    // Tests watch every step here, to make one fail or to end the process in it.
    static void setStepHook(StepHook hook);

private:
    bool flushBuffer();
    void discard();

    QString target_;
    QByteArray tempPath_;
    int fd_ = -1;
    QByteArray buffer_;
    bool failed_ = false;
};

} // namespace platform
