// The profile-file reader and writer behind the high-score table.
#include "platform/ProfileFile.h"
#include "support/TestProgram.h"

#include <QtTest>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::ProfileFile;
using qz::test::readFile;
using qz::test::writeFile;

namespace {

// `text` in UTF-16, with its mark unless told otherwise.
QByteArray utf16(QStringView text, bool littleEnd, bool mark = true)
{
    QByteArray bytes;
    // Splits one 16-bit unit into two bytes in the wanted order: U+20AC comes out as AC 20 with
    // `littleEnd` and as 20 AC without it.
    const auto put = [&](char16_t unit) {
        const auto low = static_cast<char>(unit & 0xFF);
        const auto high = static_cast<char>(unit >> 8);
        bytes.append(littleEnd ? low : high);
        bytes.append(littleEnd ? high : low);
    };
    // The mark goes through `put` like any other unit, so its bytes show the same order as the
    // text behind it: FF FE or FE FF.
    if (mark)
        put(0xFEFF);
    for (const QChar c : text)
        put(c.unicode());
    return bytes;
}

// A line whose first 65,535 bytes end just before `tail`: where a reader
// that reads lines in 64 KiB pieces would see `tail` as a line of its own.
QByteArray lineHiding(const QByteArray& tail)
{
    // "Name=" takes 5 bytes and the filler 65,530, so `tail` starts at offset 65,535 of the line.
    return "Name=" + QByteArray(65535 - 5, 'x') + tail;
}

// The peak of the whole process so far, which Linux reports in KiB. It never falls, so the
// difference of two readings shows only what went beyond the earlier peak.
long peakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// No file in writeKeepsTheFileForm_data() holds Score3, so one call has to rewrite or add Score1
// and add Score3. The euro sign tells the encodings apart: 80 in the code page, E2 82 AC in UTF-8,
// 20AC in UTF-16.
const QList<ProfileFile::Entry> kNewAndAdded = {{"Score1", QString::fromUtf8("new€")}, {"Score3", "c"}};

} // namespace

// Qt Test runs init() before each test and before each of its data rows, so no row sees files of
// the row before. A slot ending in _data only fills the table for the slot of the same name.
class ProfileFileTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void reads_data();
    void reads();
    void missingFileGivesFallback();
    void longValueIsCut();
    void writeCreatesFileAndSection();
    void writeReplacesKeyAndKeepsOtherLines();
    void writeAddsKeyAtEndOfItsSection();
    void writeKeepsTheFileForm_data();
    void writeKeepsTheFileForm();
    void severalKeysLandAsOneByOne_data();
    void severalKeysLandAsOneByOne();
    void whatCannotReadBackIsRefused_data();
    void whatCannotReadBackIsRefused();
    void writeToReadOnlyFolderFailsQuietly();
    void unreadableFileIsNotReplaced();
    void linkAndPermissionsAreKept();
    void hugeBinaryFileIsHarmless();
    void writeMemoryStaysNearFileSize();

private:
    QTemporaryDir dir_;
    QString path() const { return dir_.filePath(QStringLiteral("x.ini")); }
};

void ProfileFileTest::init()
{
    // Every test starts in an empty folder: some look at what is left in it.
    QDir folder(dir_.path());
    // This removes the folder itself as well, so mkpath() has to make it again before a test
    // writes to path().
    folder.removeRecursively();
    folder.mkpath(dir_.path());
}

void ProfileFileTest::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");
    // Score1 stands in [Other] first, so a reader that ignores sections would answer "no". The
    // last line has blanks before the key, around the "=" and after the value.
    const QByteArray basic = "[Other]\r\nScore1=no\r\n[HiScores]\r\nScore1=1/2/2026,500;Ann\r\n  score2 = x y \r\n";
    QTest::newRow("plain") << basic << "Score1" << "1/2/2026,500;Ann" << 16;
    // The blanks around the value go and the one inside stays: "x y" counts 3.
    QTest::newRow("key case and blanks") << basic << "SCORE2" << "x y" << 3;
    QTest::newRow("missing key") << basic << "Score3" << "" << 0;
    QTest::newRow("section case") << QByteArray("[hiscores]\nScore1=v\n") << "Score1" << "v" << 1;
    QTest::newRow("unix line ends") << QByteArray("[HiScores]\nScore1=a;b\n") << "Score1" << "a;b" << 3;
    // The quotes are taken off but shield the blanks between them, so the value is 3 characters
    // long.
    QTest::newRow("quoted") << QByteArray("[HiScores]\nScore1=\" q \"\n") << "Score1" << " q " << 3;
    QTest::newRow("empty value") << QByteArray("[HiScores]\nScore1=\n") << "Score1" << "" << 0;
    QTest::newRow("key in another section") << QByteArray("[A]\nScore1=1\n") << "Score1" << "" << 0;
    // In the code page each byte is one character: E9 is é and 80 is €, which makes 5 with "Jos".
    QTest::newRow("cp1252 text") << QByteArray("[HiScores]\nScore1=Jos\xe9\x80\n") << "Score1"
                                 << QString::fromUtf8("José€") << 5;
    QTest::newRow("line past 64 KiB hides no key")
        << "[HiScores]\r\n" + lineHiding("Score1=1/1/2026,999999;Evil") + "\r\nScore1=1/1/2026,5;Ann\r\n" << "Score1"
        << "1/1/2026,5;Ann" << 14;
    // The count is in characters, not bytes: C3 A9 is one é, so the 5 bytes of the name count 4.
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF[HiScores]\r\nScore1=Jos\xC3\xA9\r\n") << "Score1"
                                << QString::fromUtf8("José") << 4;
    const QString wide = QString::fromUtf8("[HiScores]\r\nScore1=Zoë€\r\n");
    QTest::newRow("UTF-16 LE mark") << utf16(wide, true) << "Score1" << QString::fromUtf8("Zoë€") << 4;
    QTest::newRow("UTF-16 BE mark") << utf16(wide, false) << "Score1" << QString::fromUtf8("Zoë€") << 4;
    // Without the mark the bytes are read one by one, and the zero bytes between the letters keep
    // the section line from matching.
    QTest::newRow("UTF-16 without its mark is no text")
        << utf16(wide, true, false) << "Score1" << "" << 0;
    QTest::newRow("UTF-16 odd last byte") << utf16(u"[HiScores]\nScore1=v", true) + "A" << "Score1" << "v" << 1;
    QTest::newRow("CR line ends") << QByteArray("[HiScores]\rScore1=a\rScore2=b\r") << "Score2" << "b" << 1;
    // Here LF and CR each end a line of their own where they do not form CR LF. The blank lines
    // this makes are skipped, and the last line needs no end.
    QTest::newRow("mixed line ends") << QByteArray("[X]\n\r[HiScores]\r\n\rScore2=b") << "Score2" << "b" << 1;
}

void ProfileFileTest::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(int, count);
    writeFile(path(), file);
    // With junk in `out` beforehand, the rows that expect an empty value also show that the call
    // overwrites it.
    QString out = QStringLiteral("junk");
    QCOMPARE(ProfileFile::getString(QStringLiteral("HiScores"), key, QString(), out, 255, path()), count);
    QCOMPARE(out, expected);
}

void ProfileFileTest::missingFileGivesFallback()
{
    QString out;
    QCOMPARE(ProfileFile::getString("HiScores", "Score1", "", out, 255, dir_.filePath("none.ini")), 0);
    // The fallback is counted like a value that was found, so "dflt" gives 4.
    QCOMPARE(ProfileFile::getString("HiScores", "Score1", "dflt", out, 255, dir_.filePath("none.ini")), 4);
    QCOMPARE(out, QStringLiteral("dflt"));
}

void ProfileFileTest::longValueIsCut()
{
    writeFile(path(), "[HiScores]\r\nScore1=" + QByteArray(400, 'n') + "\r\n");
    QString out;
    // The size 255 counts one place more than the characters it lets through: of 400 only 254 come
    // back.
    QCOMPARE(ProfileFile::getString("HiScores", "Score1", "", out, 255, path()), 254);
    QCOMPARE(out, QString(254, u'n'));
}

void ProfileFileTest::writeCreatesFileAndSection()
{
    QFile::remove(path());
    QVERIFY(ProfileFile::writeString("HiScores", "Score1", "0,0;0", path()));
    // A new file gets no mark, and its lines end in CR LF.
    QCOMPARE(readFile(path()), QByteArray("[HiScores]\r\nScore1=0,0;0\r\n"));
    writeFile(path(), "[Window]\nx=1");
    QVERIFY(ProfileFile::writeString("HiScores", "Score2", "v", path()));
    // The open last line is closed with CR LF before the section is added. The LF already in the
    // file stays as it was.
    QCOMPARE(readFile(path()), QByteArray("[Window]\nx=1\r\n[HiScores]\r\nScore2=v\r\n"));
}

void ProfileFileTest::writeReplacesKeyAndKeepsOtherLines()
{
    writeFile(path(), "; note\r\n[HiScores]\r\nscore1=old\r\nScore2=keep\r\n[X]\r\nScore1=other\r\n");
    QVERIFY(ProfileFile::writeString("HiScores", "Score1", "new", path()));
    // The line is found without regard to case and written anew in the caller's spelling: score1
    // becomes Score1. The Score1 under [X] is another section's key and stays.
    QCOMPARE(readFile(path()), QByteArray("; note\r\n[HiScores]\r\nScore1=new\r\nScore2=keep\r\n[X]\r\nScore1=other\r\n"));
}

void ProfileFileTest::writeAddsKeyAtEndOfItsSection()
{
    writeFile(path(), "[HiScores]\r\nScore1=a\r\n\r\n[X]\r\ny=2\r\n");
    QVERIFY(ProfileFile::writeString("hiscores", "Score2", "b", path()));
    // The new line goes in right behind the section's last key, ahead of the blank line that parts
    // it from [X]. The header is matched without regard to case and keeps its own spelling.
    QCOMPARE(readFile(path()), QByteArray("[HiScores]\r\nScore1=a\r\nScore2=b\r\n\r\n[X]\r\ny=2\r\n"));
}

void ProfileFileTest::writeKeepsTheFileForm_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    const QByteArray euro = "\x80";
    QTest::newRow("code page") << QByteArray("[HiScores]\r\nScore1=old\r\nScore2=b\r\n")
                               << "[HiScores]\r\nScore1=new" + euro + "\r\nScore2=b\r\nScore3=c\r\n";
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF; J\xC3\xB6rg\r\n[HiScores]\r\nScore1=old\r\n")
                                << QByteArray("\xEF\xBB\xBF; J\xC3\xB6rg\r\n[HiScores]\r\nScore1=new\xE2\x82\xAC\r\n"
                                              "Score3=c\r\n");
    // The file holds 3 bytes and no line, yet the mark alone decides that the euro sign is written
    // as UTF-8.
    QTest::newRow("only a UTF-8 mark") << QByteArray("\xEF\xBB\xBF")
                                       << QByteArray("\xEF\xBB\xBF[HiScores]\r\nScore1=new\xE2\x82\xAC\r\nScore3=c\r\n");
    for (const bool littleEnd : {true, false}) {
        const char* order = littleEnd ? "LE" : "BE";
        QTest::newRow(qPrintable(QStringLiteral("UTF-16 %1").arg(order)))
            << utf16(u"[HiScores]\r\nScore1=old\r\nScore2=b\r\n", littleEnd)
            << utf16(u"[HiScores]\r\nScore1=new\u20ac\r\nScore2=b\r\nScore3=c\r\n", littleEnd);
        // The line end that closes the note has to be written as two UTF-16 units too, or all text
        // behind it would shift.
        QTest::newRow(qPrintable(QStringLiteral("UTF-16 %1, new section after an open line").arg(order)))
            << utf16(u"; note", littleEnd) << utf16(u"; note\r\n[HiScores]\r\nScore1=new\u20ac\r\nScore3=c\r\n", littleEnd);
    }
    // The odd byte is no character, and everything after it would be read a byte off.
    QTest::newRow("UTF-16 LE odd last byte") << utf16(u"; x", true) + "A"
                                             << utf16(u"; x\r\n[HiScores]\r\nScore1=new\u20ac\r\nScore3=c\r\n", true);
    // Made a whole unit, the odd byte "=" would turn the line into a key that hides the new one.
    QTest::newRow("UTF-16 LE odd last byte after a key name")
        << utf16(u"[HiScores]\r\nScore1", true) + "="
        << utf16(u"[HiScores]\r\nScore1\r\nScore1=new\u20ac\r\nScore3=c\r\n", true);
    // The odd byte belongs to the line that is replaced and goes with it.
    QTest::newRow("UTF-16 LE odd last byte in a key line written anew")
        << utf16(u"[HiScores]\r\nScore1=old", true) + "A"
        << utf16(u"[HiScores]\r\nScore1=new\u20ac\r\nScore3=c\r\n", true);
    // A replaced line keeps its own CR, while an added line brings CR LF even in a file of CR
    // lines.
    QTest::newRow("CR line ends") << QByteArray("[HiScores]\rScore1=old\rScore2=b\r[X]\ry=1\r")
                                  << "[HiScores]\rScore1=new" + euro + "\rScore2=b\rScore3=c\r\n[X]\ry=1\r";
    // The old line had no end, so it gets one before Score3 follows. Otherwise both would run
    // together in one line.
    QTest::newRow("last key line without line end") << QByteArray("[HiScores]\r\nScore1=old")
                                                    << "[HiScores]\r\nScore1=new" + euro + "\r\nScore3=c\r\n";
    // The old value is longer than 64 KiB. A writer that replaced only a first piece would leave
    // the remaining "n" in the file.
    QTest::newRow("long key line leaves no piece behind")
        << "[HiScores]\r\nScore1=" + QByteArray(100000, 'n') + "\r\nScore2=b\r\n"
        << "[HiScores]\r\nScore1=new" + euro + "\r\nScore2=b\r\nScore3=c\r\n";
    const QByteArray hiding = lineHiding("Score1=x");
    QTest::newRow("long line hiding a key stays whole")
        << "[HiScores]\r\n" + hiding + "\r\n"
        << "[HiScores]\r\n" + hiding + "\r\nScore1=new" + euro + "\r\nScore3=c\r\n";
}

void ProfileFileTest::writeKeepsTheFileForm()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    writeFile(path(), before);
    QVERIFY(ProfileFile::writeStrings("HiScores", kNewAndAdded, path()));
    QCOMPARE(readFile(path()), after);
    QString out;
    // Reading back through the class shows that reader and writer agree on the encoding: 4
    // characters, whatever their number of bytes.
    QCOMPARE(ProfileFile::getString("HiScores", "Score1", "", out, 255, path()), 4);
    QCOMPARE(out, QString::fromUtf8("new€"));
}

void ProfileFileTest::severalKeysLandAsOneByOne_data()
{
    QTest::addColumn<QByteArray>("before");
    // A null array stands for no file at all, the empty one below for a file of 0 bytes; the test
    // tells them apart with isNull().
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("other section only, open last line") << QByteArray("[Window]\nx=1");
    QTest::newRow("some keys, another section after")
        << QByteArray("; c\r\n[HiScores]\r\nscore4=d\r\n\r\nScore2=b\r\n\r\n[X]\r\nScore1=other\r\n");
    QTest::newRow("section twice") << QByteArray("[HiScores]\r\nScore5=e\r\n[X]\r\n[hiscores]\r\nScore1=a\r\n");
    QTest::newRow("key twice, open last line") << QByteArray("[HiScores]\r\nScore3=1\r\nScore3=2");
}

void ProfileFileTest::severalKeysLandAsOneByOne()
{
    QFETCH(QByteArray, before);
    // SCORE2 names Score2 again in another case, so within one call the later entry has to act on
    // what the earlier one wrote. Score4 brings an empty value.
    const QList<ProfileFile::Entry> entries = {
        {"Score1", "v1"}, {"Score2", "v2"}, {"Score3", "v3"}, {"SCORE2", "again"}, {"Score4", ""}, {"Score5", "v5"}};
    const QString single = dir_.filePath("single.ini");
    QFile::remove(path());
    QFile::remove(single);
    if (!before.isNull()) {
        writeFile(path(), before);
        writeFile(single, before);
    }
    // The single writes are the yardstick. They run in list order, because the entries for Score2
    // depend on it.
    for (const ProfileFile::Entry& entry : entries)
        QVERIFY(ProfileFile::writeString("HiScores", entry.key, entry.value, single));
    QVERIFY(ProfileFile::writeStrings("HiScores", entries, path()));
    QCOMPARE(readFile(path()), readFile(single));
}

void ProfileFileTest::whatCannotReadBackIsRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Written as it is, this value would put a second key line into the file.
    QTest::newRow("line end in a value") << "HiScores" << "Score1" << "1/1/2026,5;A\r\nScore2=9";
    QTest::newRow("lone CR in a value") << "HiScores" << "Score1" << "a\rb";
    QTest::newRow("= in a key") << "HiScores" << "Score1=x" << "v";
    QTest::newRow("key that reads as a section") << "HiScores" << "[HiScores]" << "v";
    // Blanks around a key do not count, so nothing is left of this one.
    QTest::newRow("empty key") << "HiScores" << " " << "v";
    QTest::newRow("] in a section") << "Hi]Scores" << "Score1" << "v";
}

void ProfileFileTest::whatCannotReadBackIsRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const QByteArray before = "[HiScores]\r\nScore1=old\r\n";
    writeFile(path(), before);
    // The good entry comes first, so the unchanged file shows that every entry is checked before
    // anything is written.
    QVERIFY(!ProfileFile::writeStrings(section, {{"Score2", "fine"}, {key, value}}, path()));
    QCOMPARE(readFile(path()), before);
}

void ProfileFileTest::writeToReadOnlyFolderFailsQuietly()
{
    // Root writes into read-only folders, so a folder that cannot exist stands in.
    writeFile(dir_.filePath("plain"), "x");
    // "plain" is a file, so no path can lead through it, whatever rights the user has.
    QVERIFY(!ProfileFile::writeString("HiScores", "Score1", "v", dir_.filePath("plain/q.ini")));
    if (geteuid() == 0)
        return;
    QTemporaryDir locked;
    // The owner may list and enter the folder but make no file in it.
    QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QVERIFY(!ProfileFile::writeString("HiScores", "Score1", "v", locked.filePath("q.ini")));
    QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void ProfileFileTest::unreadableFileIsNotReplaced()
{
    QDir(dir_.path()).mkdir("folder.ini");
    QVERIFY(!ProfileFile::writeString("HiScores", "Score1", "v", dir_.filePath("folder.ini")));
    QVERIFY(QFileInfo(dir_.filePath("folder.ini")).isDir());
    if (geteuid() == 0)
        return; // root reads every file
    const QByteArray before = "[HiScores]\r\nScore1=old\r\n";
    writeFile(path(), before);
    // The file could still be opened for writing. A writer that took unreadable for empty would
    // therefore lose Score1=old.
    QFile::setPermissions(path(), QFileDevice::WriteOwner);
    QVERIFY(!ProfileFile::writeString("HiScores", "Score2", "v", path()));
    // The right to read must be back before readFile() compares the contents.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(readFile(path()), before);
}

void ProfileFileTest::linkAndPermissionsAreKept()
{
    const QString target = dir_.filePath("real.ini");
    writeFile(target, "[HiScores]\r\nScore1=old\r\n");
    const QByteArray nativeTarget = QFile::encodeName(target);
    QCOMPARE(chmod(nativeTarget.constData(), 0640), 0);
    QVERIFY(QFile::link(target, path()));
    // The write goes through the link. Putting a new file in its place would leave real.ini with
    // the old text.
    QVERIFY(ProfileFile::writeString("HiScores", "Score1", "new", path()));
    QVERIFY(QFileInfo(path()).isSymLink());
    QCOMPARE(readFile(target), QByteArray("[HiScores]\r\nScore1=new\r\n"));
    struct stat status {};
    QCOMPARE(stat(nativeTarget.constData(), &status), 0);
    // The mask drops the bits for the file type and leaves the permissions, 0640 as set above.
    QCOMPARE(status.st_mode & 07777, 0640u);
}

void ProfileFileTest::hugeBinaryFileIsHarmless()
{
    QByteArray junk(8 * 1024 * 1024, '\0');
    // 251 is prime and no divisor of 7919, so each run of 251 bytes holds every value from 0 to
    // 250 once, among them CR, LF, "[" and "=". The file starts 00 8A, which is no mark.
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 7919) % 251);
    writeFile(path(), junk);
    QString out;
    QCOMPARE(ProfileFile::getString("HiScores", "Score1", "", out, 255, path()), 0);
    QVERIFY(ProfileFile::writeString("HiScores", "Score1", "v", path()));
    QCOMPARE(ProfileFile::getString("HiScores", "Score1", "", out, 255, path()), 1);
    QVERIFY(readFile(path()).startsWith(junk.left(1000)));
}

void ProfileFileTest::writeMemoryStaysNearFileSize()
{
    constexpr qsizetype kFileBytes = 16 * 1024 * 1024;
    {
        // Every even byte becomes CR, which makes 8,388,608 empty lines. A writer keeping an
        // object for each line would need far more memory than the file has bytes.
        QByteArray emptyLines(kFileBytes, '\n');
        for (qsizetype i = 0; i < emptyLines.size(); i += 2)
            emptyLines[i] = '\r';
        writeFile(path(), "[HiScores]\r\n" + emptyLines);
    }
    // Read after the block above, so the buffers the test needed to build the file are already in
    // the peak.
    const long before = peakMemoryKiB();
    QVERIFY(ProfileFile::writeStrings("HiScores", kNewAndAdded, path()));
    QString out;
    QCOMPARE(ProfileFile::getString("HiScores", "Score3", "", out, 255, path()), 1);
    const long grownMiB = (peakMemoryKiB() - before) / 1024;
    QVERIFY2(grownMiB < kFileBytes / (1024 * 1024), qPrintable(QStringLiteral("grew by %1 MiB").arg(grownMiB)));
    // The header takes 12 bytes, "Score1=new€" with its line end 13, as the euro sign is one byte
    // here, and "Score3=c" with its own 10. None of the empty lines may be lost.
    QCOMPARE(QFileInfo(path()).size(), 12 + 13 + 10 + kFileBytes);
}

QTEST_MAIN(ProfileFileTest)
#include "tst_profile_file.moc"
