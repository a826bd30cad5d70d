// The score file when the disk fails or the program dies in the middle of a
// write: the old file stays as it was, or the new one is there whole.
#include "platform/FileReplacement.h"
#include "platform/ProfileFile.h"
#include "records/RecordsControls.h"
#include "records/frmPreferences.h"
#include "support/TestProgram.h"

#include <QLockFile>
#include <QtTest>
#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qz;
using platform::FileReplacement;
using platform::ProfileFile;
using qz::test::readFile;
using qz::test::TestProgram;
using qz::test::writeFile;

namespace {

const QString kCaption = QStringLiteral(" QUORRIN' ZIBBO               HighScore: ");

// Lowers the largest file this process may write, as a full disk would stop it, and lifts it again.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

// Watches every step of the file replacements made while it lives.
class StepWatch {
public:
    explicit StepWatch(FileReplacement::StepHook hook) { FileReplacement::setStepHook(std::move(hook)); }
    ~StepWatch() { FileReplacement::setStepHook({}); }
    StepWatch(const StepWatch&) = delete;
    StepWatch& operator=(const StepWatch&) = delete;
};

// A full table with more of the file around it, `padding` bytes of it in one line.
QByteArray fileWithTable(int padding)
{
    return "; kept as it is\r\n[Window]\r\nState=" + QByteArray(padding, 'w')
        + "\r\n[HiScores]\r\nScore1=1/1/2026,900;A\r\nScore2=1/2/2026,800;B\r\nScore3=1/3/2026,700;C\r\n"
          "Score4=1/4/2026,500;D\r\nScore5=1/5/2026,300;E\r\n[After]\r\nx=1\r\n";
}

enum class Change { Insertion, Clearing };

} // namespace

class ScoreFileFailuresTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void failedStepLeavesOldFile_data();
    void failedStepLeavesOldFile();
    void fullDiskLeavesOldFile_data();
    void fullDiskLeavesOldFile();
    void fullDiskDuringTableChange_data();
    void fullDiskDuringTableChange();
    void killDuringTableChange_data();
    void killDuringTableChange();
    void lockLeftByKilledCopyIsTakenOver();

private:
    std::unique_ptr<platform::VirtualEventPump> pump_;
    std::unique_ptr<TestProgram> p_;
    GameState& g() { return p_->g(); }
    QString ini() const { return p_->iniPath(); }
    QStringList folderFiles() const { return QDir(p_->folder()).entryList(QDir::Files | QDir::Hidden); }
    // What the high-score window's entry or the preferences' clear button does to the file.
    void change(Change change);
};

void ScoreFileFailuresTest::init()
{
    pump_ = std::make_unique<platform::VirtualEventPump>();
    pump_->virtualClock().setStart(QDateTime(QDate(2026, 12, 17), QTime(20, 0)));
    p_ = std::make_unique<TestProgram>(*pump_);
    (*p_)->InitDefaults();
    g().gScoreFile = ini();
}

void ScoreFileFailuresTest::cleanup()
{
    FileReplacement::setStepHook({});
    p_.reset();
    pump_.reset();
}

void ScoreFileFailuresTest::change(Change change)
{
    if (change == Change::Insertion) {
        (*p_)->ReadHighScores(ini());
        (*p_)->InsertHighScore(QStringLiteral("New"), 750);
        return;
    }
    if (!p_->program->records().preferences)
        (*p_)->ShowPreferences();
    p_->program->records().preferences->cmdClearHighScores->click();
}

void ScoreFileFailuresTest::failedStepLeavesOldFile_data()
{
    QTest::addColumn<FileReplacement::Step>("step");
    QTest::addColumn<bool>("written");
    QTest::newRow("create") << FileReplacement::Step::Create << false;
    QTest::newRow("write") << FileReplacement::Step::Write << false;
    QTest::newRow("sync") << FileReplacement::Step::Sync << false;
    QTest::newRow("close") << FileReplacement::Step::Close << false;
    QTest::newRow("rename") << FileReplacement::Step::Rename << false;
    // The new file is in place by then; only the folder's record of it may lag.
    QTest::newRow("folder sync") << FileReplacement::Step::SyncFolder << true;
}

void ScoreFileFailuresTest::failedStepLeavesOldFile()
{
    QFETCH(FileReplacement::Step, step);
    QFETCH(bool, written);
    const QByteArray before = fileWithTable(300000); // written in several blocks
    writeFile(ini(), before);
    {
        const StepWatch failing([step](FileReplacement::Step now) { return now != step; });
        QCOMPARE(ProfileFile::writeStrings("HiScores", {{"Score1", "new"}, {"Score6", "added"}}, ini()), written);
    }
    if (written)
        QVERIFY(readFile(ini()).contains("Score1=new\r\n"));
    else
        QVERIFY(readFile(ini()) == before);
    QCOMPARE(folderFiles(), QStringList{"QuorrinZibbo.ini"});
}

void ScoreFileFailuresTest::fullDiskLeavesOldFile_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("room"); // bytes; below 0, that many short of the new file
    QTest::newRow("nothing fits") << 10 << 0;
    QTest::newRow("small file, a few bytes fit") << 10 << 12;
    QTest::newRow("large file, a block fits") << 200000 << 70000;
    QTest::newRow("large file, all but its last byte fits") << 200000 << -1;
}

void ScoreFileFailuresTest::fullDiskLeavesOldFile()
{
    QFETCH(int, padding);
    QFETCH(int, room);
    const QList<ProfileFile::Entry> entries = {{"Score1", "new"}, {"Score6", "added"}};
    const QByteArray before = fileWithTable(padding);
    writeFile(ini(), before);
    QVERIFY(ProfileFile::writeStrings("HiScores", entries, ini()));
    const qint64 newSize = QFileInfo(ini()).size();
    writeFile(ini(), before);
    {
        const FileSizeLimit full(static_cast<rlim_t>(room < 0 ? newSize + room : room));
        QVERIFY(!ProfileFile::writeStrings("HiScores", entries, ini()));
    }
    QVERIFY(readFile(ini()) == before);
    QCOMPARE(folderFiles(), QStringList{"QuorrinZibbo.ini"});
}

void ScoreFileFailuresTest::fullDiskDuringTableChange_data()
{
    QTest::addColumn<Change>("kind");
    QTest::addColumn<QString>("firstAfter");
    QTest::newRow("insertion") << Change::Insertion << "1/1/2026,900;A";
    QTest::newRow("clearing") << Change::Clearing << "0,0;0";
}

void ScoreFileFailuresTest::fullDiskDuringTableChange()
{
    QFETCH(Change, kind);
    QFETCH(QString, firstAfter);
    const QByteArray before = fileWithTable(1000);
    writeFile(ini(), before);
    {
        const FileSizeLimit full(100);
        change(kind);
    }
    QVERIFY(readFile(ini()) == before);
    QCOMPARE(folderFiles(), QStringList{"QuorrinZibbo.ini"});
    QVERIFY(pump_->messageBoxes().empty());
    if (kind == Change::Insertion) {
        QCOMPARE(g().gHighScoreCount, 5); // the table in memory holds the entry all the same
        QCOMPARE(g().gHighScores(3).Name, QStringLiteral("New"));
    } else {
        QCOMPARE(p_->sound.played, (std::vector<int>{2, 16}));
        QCOMPARE(p_->board().windowTitle(), kCaption + "900"); // the caption reads the file as it stayed
    }

    // The game goes on: once there is room the same change is written.
    change(kind);
    QString value;
    ProfileFile::getString("HiScores", "Score1", "", value, 255, ini());
    QCOMPARE(value, firstAfter);
    ProfileFile::getString("HiScores", "Score3", "", value, 255, ini());
    QCOMPARE(value, kind == Change::Insertion ? QStringLiteral("12/17/2026,750;New") : QStringLiteral("0,0;0"));
    QVERIFY(readFile(ini()).startsWith(before.left(1000)));
}

void ScoreFileFailuresTest::killDuringTableChange_data()
{
    QTest::addColumn<Change>("kind");
    QTest::newRow("insertion") << Change::Insertion;
    QTest::newRow("clearing") << Change::Clearing;
}

void ScoreFileFailuresTest::killDuringTableChange()
{
    QFETCH(Change, kind);
    // Each trial kills a child at a step of the write drawn from a fixed seed,
    // in a file whose size, and so its number of blocks, is drawn too.
    std::mt19937 random(kind == Change::Insertion ? 1217 : 2026);
    int leftOld = 0;
    int leftNew = 0;
    for (int trial = 0; trial < 24; ++trial) {
        const QByteArray before = fileWithTable(std::uniform_int_distribution<int>(0, 400000)(random));
        writeFile(ini(), before);
        int steps = 0;
        {
            const StepWatch counting([&steps](FileReplacement::Step) { return ++steps > 0; });
            change(kind);
        }
        const QByteArray after = readFile(ini());
        QVERIFY(after != before);
        writeFile(ini(), before);
        const int killedAt = std::uniform_int_distribution<int>(1, steps)(random);

        const pid_t child = fork();
        if (child == 0) {
            int seen = 0;
            FileReplacement::setStepHook([&seen, killedAt](FileReplacement::Step) {
                if (++seen == killedAt)
                    ::kill(::getpid(), SIGKILL);
                return true;
            });
            change(kind);
            _exit(0);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const QByteArray left = readFile(ini());
        QVERIFY2(left == before || left == after,
                 qPrintable(QStringLiteral("trial %1, killed before step %2 of %3").arg(trial).arg(killedAt).arg(steps)));
        ++(left == before ? leftOld : leftNew);
        // A killed write leaves its unfinished new file beside the old one.
        for (const QString& name : folderFiles())
            if (name != QStringLiteral("QuorrinZibbo.ini"))
                QVERIFY(QFile::remove(QDir(p_->folder()).filePath(name)));
    }
    QVERIFY(leftOld > 0);
    QVERIFY(leftNew > 0);
}

void ScoreFileFailuresTest::lockLeftByKilledCopyIsTakenOver()
{
    writeFile(ini(), fileWithTable(10));
    const QString lockPath = ini() + QStringLiteral(".lock");
    // A copy that dies in the middle of its entry leaves its lock behind.
    const pid_t child = fork();
    if (child == 0) {
        QLockFile lock(lockPath);
        _exit(lock.tryLock() ? 0 : 1);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFile::exists(lockPath));

    change(Change::Insertion);
    QString value;
    ProfileFile::getString("HiScores", "Score3", "", value, 255, ini());
    QCOMPARE(value, QStringLiteral("12/17/2026,750;New"));
    QCOMPARE(folderFiles(), QStringList{"QuorrinZibbo.ini"});
}

QTEST_MAIN(ScoreFileFailuresTest)
#include "tst_score_file_failures.moc"
