// The score file as the fuzzer writes it: the input is the whole of
// QuorrinZibbo.ini. The game reads it, writes one entry, clears the table and
// inserts a score, each from the input's file, and every write is read again:
// a write that succeeds reads back as written, every other line stays byte for
// byte, and what the game wrote it can read again.
#include "fuzz/support/ProfileModel.h"
#include "game/Program.h"
#include "game/frmGameBoard.h"
#include "platform/Cp1252.h"
#include "platform/ProfileFile.h"
#include "platform/SoundOutput.h"
#include "platform/VirtualEventPump.h"
#include "records/HighScoreFile.h"
#include "records/NumberText.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

using qz::fuzz::ProfileModel;

namespace {

const QString kSection = QStringLiteral("HiScores");
const QString kCaption = QStringLiteral(" QUORRIN' ZIBBO               HighScore: ");

void require(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "score file: %s\n", what);
    std::abort();
}

QString scoreKey(int n)
{
    return QStringLiteral("Score%1").arg(n);
}

// In memory where files are cheap, when the machine has such a folder.
QString scratchTemplate()
{
    return QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/qz-fuzz-XXXXXX") : QString();
}

// One program, made once; its table is emptied before each input.
struct Game {
    Game()
        : folder(scratchTemplate().isEmpty() ? QTemporaryDir() : QTemporaryDir(scratchTemplate())),
          program(qz::Services{pump, sound, folder.path(), QString(), [] {}})
    {
        pump.virtualClock().setStart(QDateTime(QDate(2026, 12, 17), QTime(20, 0)));
        program.state().gScoreFile = ini();
    }

    QString ini() const { return QDir(folder.path()).filePath(QStringLiteral("QuorrinZibbo.ini")); }

    void put(const QByteArray& bytes) const
    {
        QFile file(ini());
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
                "the input can be laid down as the file");
    }

    QByteArray file() const
    {
        QFile in(ini());
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    QString stored(const QString& key) const
    {
        QString out;
        platform::ProfileFile::getString(kSection, key, QString(), out, 255, ini());
        return out;
    }

    void emptyTable()
    {
        qz::GameState& g = program.state();
        for (std::size_t slot = 1; slot <= 6; ++slot)
            g.gHighScores(slot) = qz::HighScoreEntry{};
        g.gHighScoreCount = 0;
    }

    // False when the read ended with an error, as a damaged value makes it.
    bool read()
    {
        emptyTable();
        try {
            program.ReadHighScores(ini());
            return true;
        } catch (const qz::HighScoreReadError&) {
            return false;
        }
    }

    void requireOnlyTheFile() const
    {
        int files = 0;
        if (DIR* listing = opendir(folderName.constData())) {
            while (const dirent* entry = readdir(listing))
                files += std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0;
            closedir(listing);
        }
        require(files == 1, "no file is left beside the score file");
    }

    QTemporaryDir folder;
    const QByteArray folderName = QFile::encodeName(folder.path());
    platform::VirtualEventPump pump;
    platform::RecordingSoundOutput sound;
    qz::Program program;
};

std::unique_ptr<Game> game;

// The caption's score text as the main window shows it for a file.
QString captionScore(const QString& first)
{
    const qsizetype comma = first.indexOf(u',');
    const qsizetype semicolon = first.indexOf(u';');
    return comma >= 0 && semicolon > comma ? first.mid(comma + 1, semicolon - comma - 1) : QString();
}

// Every key reads as the plain model reads it, and so does the caption.
void checkReads(const QByteArray& input)
{
    game->put(input);
    const ProfileModel model(input);
    for (const QString& key : {scoreKey(1), scoreKey(2), scoreKey(3), scoreKey(4), scoreKey(5), QStringLiteral("sCORE1")})
        require(game->stored(key) == model.value(kSection, key), "a key reads as the model reads it");
    game->program.ShowTopScoreInCaption();
    require(game->program.board().windowTitle() == kCaption + captionScore(model.value(kSection, scoreKey(1))),
            "the caption shows the first score's text");
    game->read();
}

// The file after a write is the model's, and each written key reads back.
void checkWrite(const QByteArray& before, const QList<platform::ProfileFile::Entry>& entries,
                const std::function<void()>& write)
{
    game->put(before);
    const ProfileModel model(before);
    const std::optional<QByteArray> expected = model.written(kSection, entries);
    write();
    const QByteArray after = game->file();
    game->requireOnlyTheFile();
    if (!expected) {
        require(after == before, "a refused write leaves the file as it was");
        return;
    }
    require(after == *expected, "a write changes its own lines and keeps every other byte");
    for (const auto& entry : entries)
        require(game->stored(entry.key) == model.readBack(entry.key, entry.value), "a written key reads back");
}

void checkClearing(const QByteArray& input)
{
    QList<platform::ProfileFile::Entry> entries;
    for (int n = 1; n <= 5; ++n)
        entries.push_back({scoreKey(n), QStringLiteral("0,0;0")});
    checkWrite(input, entries, [] { require(qz::clearHighScoreFile(game->ini()), "the clearing is written"); });
    require(game->read(), "a cleared table reads");
    const qz::GameState& g = game->program.state();
    require(g.gHighScoreCount == 5, "a cleared table holds five entries");
    for (std::size_t slot = 1; slot <= 5; ++slot)
        require(g.gHighScores(slot).Score == 0 && g.gHighScores(slot).Name == QStringLiteral("0")
                    && g.gHighScores(slot).EntryDate.isNull(),
                "a cleared entry is the zero entry");
}

// The value the game writes for an entry: date, score and the name without
// blanks around it, its line ends turned to blanks.
QString entryValue(const qz::HighScoreEntry& entry)
{
    QString name = entry.Name;
    name.replace(u'\r', u' ').replace(u'\n', u' ');
    return qz::shortDateText(entry.EntryDate) + u',' + QString::number(entry.Score) + u';' + qz::trimBlanks(name);
}

void checkInsertion(const QByteArray& input, const QString& name, std::int32_t score)
{
    game->put(input);
    if (!game->read() || !game->program.ScoreQualifies(score))
        return; // the high-score window does not open
    qz::GameState& g = game->program.state();
    const ProfileModel model(input);
    game->program.InsertHighScore(name, score);
    const int count = g.gHighScoreCount;
    QList<platform::ProfileFile::Entry> entries;
    for (int n = 1; n <= count; ++n)
        entries.push_back({scoreKey(n), entryValue(g.gHighScores(static_cast<std::size_t>(n)))});
    const std::optional<QByteArray> expected = model.written(kSection, entries);
    require(expected.has_value(), "an insertion's values always fit the layout");
    require(game->file() == *expected, "an insertion changes only the table's lines");
    game->requireOnlyTheFile();

    // A key past the table, left from a hand-made gap, joins the next read; the game's own lines read alone.
    if (count < 5 && !game->stored(scoreKey(count + 1)).isEmpty())
        return;
    std::vector<qz::HighScoreEntry> inMemory;
    for (int n = 1; n <= count; ++n)
        inMemory.push_back(g.gHighScores(static_cast<std::size_t>(n)));
    require(game->read(), "a table that the game wrote reads again");
    require(g.gHighScoreCount == count, "the table reads back whole");
    for (int n = 1; n <= count; ++n) {
        const qz::HighScoreEntry& entry = g.gHighScores(static_cast<std::size_t>(n));
        const qz::HighScoreEntry& wrote = inMemory[static_cast<std::size_t>(n - 1)];
        const QString value = model.readBack(scoreKey(n), entries[n - 1].value);
        require(entry.Score == wrote.Score && entry.EntryDate == wrote.EntryDate, "an entry reads back as written");
        require(entry.Name == value.mid(value.indexOf(u';') + 1), "a name reads back as written");
    }
    game->program.ShowTopScoreInCaption();
    require(game->program.board().windowTitle() == kCaption + QString::number(inMemory.front().Score),
            "the caption shows the best score written");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    static_cast<void>(argc);
    static QApplication app(qtArgc, qtArgv);
    game = std::make_unique<Game>();
    // The program's windows go before the application object does.
    std::atexit([] { game.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The name and the score come from the input too: its last bytes (up to
    // eight, line ends and all) and its first four.
    const qsizetype nameBytes = input.isEmpty() ? 0 : static_cast<unsigned char>(input[0]) % 9;
    const QString name = platform::fromCp1252(input.right(nameBytes));
    std::int32_t score = 1000;
    if (input.size() >= 4)
        score = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(input[0]))
                                          | static_cast<std::uint32_t>(static_cast<unsigned char>(input[1])) << 8
                                          | static_cast<std::uint32_t>(static_cast<unsigned char>(input[2])) << 16
                                          | static_cast<std::uint32_t>(static_cast<unsigned char>(input[3])) << 24);
    const auto n = static_cast<std::int16_t>(1 + input.size() % 5);

    checkReads(input);
    const QString value = QStringLiteral("1/2/2026,%1;").arg(score) + name;
    checkWrite(input, {{scoreKey(n), value}},
               [&] { game->program.WriteHighScoreEntry(game->ini(), n, value); });
    checkClearing(input);
    checkInsertion(input, name, score);
    return 0;
}
