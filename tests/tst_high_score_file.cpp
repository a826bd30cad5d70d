// The table of the five best scores and its profile file.
#include "records/HighScoreFile.h"
#include "support/TestProgram.h"

#include <QtTest>

using namespace qz;
using qz::test::readFile;
using qz::test::TestProgram;
using qz::test::writeFile;

namespace {
// The text between comma and semicolon of Score1 is put straight behind this, so the trailing
// blank counts. When that text cannot be found, the caption is this string alone.
const QString kCaption = QStringLiteral(" QUORRIN' ZIBBO               HighScore: ");

// Makes the profile text with the keys Score1, Score2 and so on in list order. A nullptr leaves
// its key out but still uses up its number: {nullptr, "1/1/2026,5;B"} gives Score2 without Score1.
QByteArray table(std::initializer_list<const char*> values)
{
    QByteArray text = "[HiScores]\r\n";
    int n = 1;
    for (const char* value : values) {
        if (value)
            text += "Score" + QByteArray::number(n) + "=" + value + "\r\n";
        // Counted outside the condition, so that a left-out value makes a gap instead of moving
        // the later keys up.
        ++n;
    }
    return text;
}

// `text` in UTF-16 with its mark.
QByteArray utf16(const QString& text, bool littleEnd)
{
    QByteArray bytes;
    // The mark goes through the same loop as the text and so gets the same byte order: FF FE with
    // the low byte first, FE FF with the high byte first.
    for (const QChar c : QChar(0xFEFF) + text) {
        const char16_t unit = c.unicode();
        const auto low = static_cast<char>(unit & 0xFF);
        const auto high = static_cast<char>(unit >> 8);
        bytes.append(littleEnd ? low : high);
        bytes.append(littleEnd ? high : low);
    }
    return bytes;
}

// The text of a file as the test reads it: after a UTF-8 or UTF-16 mark in that encoding, else byte by byte.
QString fileText(const QByteArray& bytes)
{
    // The three-byte mark is cut off here so that the returned text can be compared without it.
    // The UTF-16 branch does the same by starting at byte 2.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    const bool littleEnd = bytes.startsWith("\xFF\xFE");
    if (!littleEnd && !bytes.startsWith("\xFE\xFF"))
        return QString::fromLatin1(bytes);
    QString text;
    // Needs two bytes for each unit; a single byte left at the end is ignored.
    for (qsizetype at = 2; at + 1 < bytes.size(); at += 2) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        // The bytes 5A 00 give 0x005A in little-endian order. Reading unsigned bytes matters: a
        // negative char would spread its sign bits over the other half.
        text.append(QChar(littleEnd ? char16_t(first | second << 8) : char16_t(first << 8 | second)));
    }
    return text;
}
} // namespace

// Each test starts with a new program and its own profile path. The tests write the file by hand
// or through InsertHighScore, then look at three results: the slots in GameState, the lines in the
// file and the caption of the board.
class HighScoreFileTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void readCounts_data();
    void readCounts();
    void damagedValuesEndTheReadWithError_data();
    void damagedValuesEndTheReadWithError();
    void captionShowsFirstScoreText_data();
    void captionShowsFirstScoreText();
    void qualifies_data();
    void qualifies();
    void equalScoreGoesBelowAndFullTableDropsFifth();
    void shortTableAdmitsAnyScoreAndWritesNextKey();
    void namesAreWrittenWithoutTheirBlanks();
    void writtenDateReadsBackAsSameDay();
    void clearedTableReadsAsFiveZeroEntries();
    void longValueIsCutTo254();
    void longLineHidesNoScore();
    void longNameRewrittenLeavesNoPiece();
    void otherEncodingsKeepTheirTable_data();
    void otherEncodingsKeepTheirTable();
    void acceptedTableReadsAfterRewrite_data();
    void acceptedTableReadsAfterRewrite();
    void lineEndInNameStaysOnItsLine();
    void unwritableFileKeepsEntryInMemory();
    void fileDamagedSinceReadTakesShownTable();
    void damagedFilesNeverCrash();

private:
    // The program is built on this pump, so the pump is declared first and is destroyed last.
    std::unique_ptr<platform::VirtualEventPump> pump_;
    std::unique_ptr<TestProgram> p_;
    GameState& g() { return p_->g(); }
    QString ini() const { return p_->iniPath(); }
    void read() { (*p_)->ReadHighScores(ini()); }
    QStringList fileValues();
};

void HighScoreFileTest::init()
{
    pump_ = std::make_unique<platform::VirtualEventPump>();
    // InsertHighScore takes no date. With the clock set here, new entries are expected to carry
    // 12/17/2026.
    pump_->virtualClock().setStart(QDateTime(QDate(2026, 12, 17), QTime(20, 0)));
    p_ = std::make_unique<TestProgram>(*pump_);
    // InsertHighScore takes no path either and writes to gScoreFile, while ReadHighScores gets its
    // path as an argument. Both must name the same file for the tests to see what was written.
    g().gScoreFile = ini();
}

void HighScoreFileTest::cleanup()
{
    // The program goes before the pump it was built on.
    p_.reset();
    pump_.reset();
}

QStringList HighScoreFileTest::fileValues()
{
    QStringList values;
    // Returns the score lines in file order. Splitting at the line feed leaves a carriage return
    // at the end, which trimmed() removes; lines of other keys and the section header are passed
    // over.
    for (const QByteArray& line : readFile(ini()).split('\n'))
        if (line.startsWith("Score"))
            values << QString::fromLatin1(line.trimmed());
    return values;
}

void HighScoreFileTest::readCounts_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("count");
    // A null array stands for no file at all, while the last row's QByteArray("") is not null and
    // writes a file of zero bytes. Both must count 0.
    QTest::newRow("no file") << QByteArray() << 0;
    QTest::newRow("two") << table({"1/1/2026,9;A", "1/2/2026,8;B"}) << 2;
    // Score1, Score2, Score4 and Score5 exist. Reading ends at the first missing number, so the
    // two entries behind the gap do not count.
    QTest::newRow("gap after two") << table({"1/1/2026,9;A", "1/2/2026,8;B", nullptr, "1/3/2026,7;C", "1/4/2026,6;D"})
                                   << 2;
    QTest::newRow("full") << table({"1/1/2026,5;A", "1/1/2026,4;B", "1/1/2026,3;C", "1/1/2026,2;D", "1/1/2026,1;E"})
                          << 5;
    // A value without a comma is taken as an entry and is no error, unlike one whose semicolon
    // comes before its comma.
    QTest::newRow("no comma still counts") << table({"garbage;x", "1/2/2026,8;B"}) << 2;
    QTest::newRow("empty file") << QByteArray("") << 0;
}

void HighScoreFileTest::readCounts()
{
    QFETCH(QByteArray, file);
    QFETCH(int, count);
    if (!file.isNull())
        writeFile(ini(), file);
    read();
    QCOMPARE(g().gHighScoreCount, count);
}

void HighScoreFileTest::damagedValuesEndTheReadWithError_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("semicolon before comma") << QByteArray("1/1/2026;5,Ann");
    QTest::newRow("bad date") << QByteArray("yesterday,5;Ann");
    QTest::newRow("impossible date") << QByteArray("2/30/2026,5;Ann");
    QTest::newRow("bad number") << QByteArray("1/1/2026,5x;Ann");
    QTest::newRow("empty number") << QByteArray("1/1/2026,;Ann");
    // 99999999999 does not fit in 32 bits, so it must be refused and not wrapped to some other
    // score.
    QTest::newRow("number too big") << QByteArray("1/1/2026,99999999999;Ann");
    // The last accepted serial day is 2958465, which is 12/31/9999.
    QTest::newRow("serial day past 9999") << QByteArray("4600000,5;Ann");
    QTest::newRow("year past 9999") << QByteArray("5/14/14494,5;Ann");
}

void HighScoreFileTest::damagedValuesEndTheReadWithError()
{
    QFETCH(QByteArray, value);
    // The first entry is good and the second is damaged, so the error comes after one slot has
    // been filled.
    writeFile(ini(), "[HiScores]\r\nScore1=1/5/2026,700;Old\r\nScore2=" + value + "\r\n");
    // A count that reading this file could not give: one good entry would make 1, both would make
    // 2. If 3 is still there, the read did not store a count before it failed.
    g().gHighScoreCount = 3;
    QVERIFY_THROWS_EXCEPTION(HighScoreReadError, read());
    QCOMPARE(g().gHighScoreCount, 3); // the count stays as it was
    QCOMPARE(g().gHighScores(1).Name, QStringLiteral("Old")); // slots read before keep their new content
}

void HighScoreFileTest::captionShowsFirstScoreText_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("caption");
    QTest::newRow("no file") << QByteArray() << kCaption;
    QTest::newRow("score") << table({"1/1/2026,12250;Ann"}) << kCaption + "12250";
    // The caption takes the characters as they are, with blanks and leading zeros; turning them
    // into a number and back would give 12.
    QTest::newRow("text taken unchanged") << table({"1/1/2026, 0012 ;Ann"}) << kCaption + " 0012 ";
    QTest::newRow("no comma") << table({"1/1/2026 12250;Ann"}) << kCaption;
    // ReadHighScores throws for a semicolon before the comma, but the caption just stays without a
    // score.
    QTest::newRow("semicolon first") << table({"x;1/1/2026,5"}) << kCaption;
    QTest::newRow("cleared") << table({"0,0;0"}) << kCaption + "0";
    // The caption looks at Score1 alone and does not move on to the next key.
    QTest::newRow("only Score2") << table({nullptr, "1/1/2026,5;B"}) << kCaption;
}

void HighScoreFileTest::captionShowsFirstScoreText()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, caption);
    if (!file.isNull())
        writeFile(ini(), file);
    (*p_)->ShowTopScoreInCaption();
    QCOMPARE(p_->board().windowTitle(), caption);
    // The path was set in init() and must be the same after the call.
    QCOMPARE(g().gScoreFile, ini());
}

void HighScoreFileTest::qualifies_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("score");
    QTest::addColumn<bool>("expected");
    const QByteArray full =
        table({"1/1/2026,900;A", "1/1/2026,800;B", "1/1/2026,700;C", "1/1/2026,500;D", "1/1/2026,300;E"});
    // While fewer than five entries exist, a score needs to beat nothing, so even -75 gets in.
    QTest::newRow("empty table, negative") << QByteArray() << -75 << true;
    // A full table asks for more than the fifth score: 300 against 300 fails, 301 passes.
    QTest::newRow("full, tie with fifth") << full << 300 << false;
    QTest::newRow("full, above fifth") << full << 301 << true;
    QTest::newRow("full, below fifth") << full << 299 << false;
    QTest::newRow("three, zero") << table({"1/1/2026,9;A", "1/1/2026,8;B", "1/1/2026,7;C"}) << 0 << true;
    // A file edited by hand may be out of order. Here 200 is below the fifth score of 300 but
    // above the first of 100, and it qualifies. A tie with the fifth is still refused, although
    // 300 is above the first score too.
    const QByteArray unsorted =
        table({"1/1/2026,100;A", "1/1/2026,800;B", "1/1/2026,700;C", "1/1/2026,500;D", "1/1/2026,300;E"});
    QTest::newRow("unsorted, beats one") << unsorted << 200 << true;
    QTest::newRow("unsorted, ties fifth") << unsorted << 300 << false;
}

void HighScoreFileTest::qualifies()
{
    QFETCH(QByteArray, file);
    QFETCH(int, score);
    QFETCH(bool, expected);
    if (!file.isNull())
        writeFile(ini(), file);
    read();
    QCOMPARE((*p_)->ScoreQualifies(score), expected);
}

void HighScoreFileTest::equalScoreGoesBelowAndFullTableDropsFifth()
{
    writeFile(ini(), table({"1/1/2026,900;A", "1/1/2026,800;B", "1/1/2026,700;C", "1/1/2026,500;D", "1/1/2026,300;E"}));
    read();
    (*p_)->InsertHighScore(QStringLiteral("New"), 700);
    // The new 700 goes below the older 700 of C and becomes Score4. D moves from fourth to fifth
    // and E leaves the file.
    QCOMPARE(fileValues(), (QStringList{"Score1=1/1/2026,900;A", "Score2=1/1/2026,800;B", "Score3=1/1/2026,700;C",
                                        "Score4=12/17/2026,700;New", "Score5=1/1/2026,500;D"}));
    QCOMPARE(g().gHighScoreCount, 5);
    // The slots in memory go one past the five that are written: the entry pushed out stays in
    // slot 6 and is not counted.
    QCOMPARE(g().gHighScores(6).Name, QStringLiteral("E"));
    read();
    (*p_)->InsertHighScore(QStringLiteral("Top"), 1000);
    QCOMPARE(fileValues().first(), QStringLiteral("Score1=12/17/2026,1000;Top"));
    // The insertion of 1000 at the top pushes D out in turn, which leaves the 700 from the first
    // insertion in last place.
    QCOMPARE(fileValues().last(), QStringLiteral("Score5=12/17/2026,700;New"));
}

void HighScoreFileTest::shortTableAdmitsAnyScoreAndWritesNextKey()
{
    writeFile(ini(), table({"1/1/2026,9;A", "1/1/2026,8;B", "1/1/2026,7;C"}));
    read();
    QVERIFY((*p_)->ScoreQualifies(-150));
    (*p_)->InsertHighScore(QStringLiteral("Low"), -150);
    // Three entries leave two free places, so -150 is added behind the 7 and the count goes from 3
    // to 4.
    QCOMPARE(g().gHighScoreCount, 4);
    QCOMPARE(fileValues().size(), 4);
    QCOMPARE(fileValues().last(), QStringLiteral("Score4=12/17/2026,-150;Low"));
}

void HighScoreFileTest::namesAreWrittenWithoutTheirBlanks()
{
    read();
    (*p_)->InsertHighScore(QStringLiteral("  Jo Jo  "), 50);
    QCOMPARE(fileValues(), QStringList{"Score1=12/17/2026,50;Jo Jo"});
    // The blanks are dropped in the written text, not in the slot. The slot shows the trimmed name
    // after the next read.
    QCOMPARE(g().gHighScores(1).Name, QStringLiteral("  Jo Jo  "));
    read();
    QCOMPARE(g().gHighScores(1).Name, QStringLiteral("Jo Jo"));
}

void HighScoreFileTest::writtenDateReadsBackAsSameDay()
{
    // The days include both ends of what must survive: year 50, which must not come back in
    // another century, and the last day of year 9999.
    for (const QDate day : {QDate(2026, 1, 2), QDate(2031, 12, 31), QDate(1999, 7, 4), QDate(2100, 2, 28),
                            QDate(1899, 12, 31), QDate(9999, 12, 31), QDate(50, 6, 1)}) {
        QCOMPARE(parseShortDate(shortDateText(day)), std::optional<QDate>(day));
    }
    // Serial days run up to the last day that the short form writes.
    QCOMPARE(parseShortDate(QStringLiteral("2958465")), std::optional<QDate>(QDate(9999, 12, 31)));
    // One day later would be in year 10000, so the parser gives no date.
    QCOMPARE(parseShortDate(QStringLiteral("2958466")), std::nullopt);
    read();
    (*p_)->InsertHighScore(QStringLiteral("A"), 1);
    read();
    QCOMPARE(g().gHighScores(1).EntryDate, QDate(2026, 12, 17));
}

void HighScoreFileTest::clearedTableReadsAsFiveZeroEntries()
{
    // "0,0;0" is a zero date, a zero score and the name "0".
    for (std::int16_t n = 1; n <= 5; ++n)
        (*p_)->WriteHighScoreEntry(ini(), n, QStringLiteral("0,0;0"));
    read();
    // Zero entries are real entries, so a cleared table is full. That is why a score of 0 ties
    // with the fifth and fails, while 1 passes.
    QCOMPARE(g().gHighScoreCount, 5);
    for (std::size_t n = 1; n <= 5; ++n) {
        QCOMPARE(g().gHighScores(n).Score, 0);
        QCOMPARE(g().gHighScores(n).Name, QStringLiteral("0"));
        // The zero date must be written as "0" again, or a cleared entry would change its look
        // when the table is rewritten.
        QCOMPARE(shortDateText(g().gHighScores(n).EntryDate), QStringLiteral("0"));
    }
    QVERIFY(!(*p_)->ScoreQualifies(0));
    QVERIFY((*p_)->ScoreQualifies(1));
    (*p_)->InsertHighScore(QStringLiteral("A"), 1);
    QCOMPARE(fileValues(), (QStringList{"Score1=12/17/2026,1;A", "Score2=0,0;0", "Score3=0,0;0", "Score4=0,0;0",
                                        "Score5=0,0;0"}));
}

void HighScoreFileTest::longValueIsCutTo254()
{
    const QByteArray value = "1/1/2026,5;" + QByteArray(300, 'n');
    writeFile(ini(), "[HiScores]\r\nScore1=" + value + "\r\n");
    read();
    // The prefix "1/1/2026,5;" has 11 characters, so 243 of the 300 letters fit into the 254 kept.
    QCOMPARE(g().gHighScores(1).Name.size(), 254 - 11);
}

void HighScoreFileTest::longLineHidesNoScore()
{
    // Its first 65,535 bytes end just where the hidden key starts.
    const QByteArray hiding = "Name=" + QByteArray(65535 - 5, 'x') + "Score1=1/1/2026,999999;Evil";
    writeFile(ini(), "[HiScores]\r\n" + hiding + "\r\nScore1=1/1/2026,5;Ann\r\n");
    (*p_)->ShowTopScoreInCaption();
    // A reader that took the long line in pieces of 65,535 bytes would find
    // "Score1=1/1/2026,999999" at the start of the second piece and show that instead of 5.
    QCOMPARE(p_->board().windowTitle(), kCaption + "5");
    read();
    // The table is read by another method than the caption, so it is checked for the same trap.
    QCOMPARE(g().gHighScoreCount, 1);
    QCOMPARE(g().gHighScores(1).Score, 5);
}

void HighScoreFileTest::longNameRewrittenLeavesNoPiece()
{
    writeFile(ini(), table({"1/1/2026,900;" + QByteArray(70000, 'n'), "1/2/2026,800;B"}));
    read();
    // "1/1/2026,900;" takes 13 of the 254 characters, which leaves 241 for the name.
    QCOMPARE(g().gHighScores(1).Name, QString(254 - 13, u'n'));
    (*p_)->InsertHighScore(QStringLiteral("C"), 850);
    // Comparing the whole file shows that the rest of the 70,000 letters is gone with the old line
    // and was not left behind as a line of its own.
    QCOMPARE(readFile(ini()), table({"1/1/2026,900;" + QByteArray(254 - 13, 'n'), "12/17/2026,850;C", "1/2/2026,800;B"}));
}

void HighScoreFileTest::otherEncodingsKeepTheirTable_data()
{
    QTest::addColumn<QByteArray>("file");
    // The comment line before the section and the [Window] section after it belong to others and
    // must come through an insertion unchanged. The ë shows whether the encoding was kept.
    const QString text = QString::fromUtf8("; Zoë's scores\r\n[HiScores]\r\nScore1=1/1/2026,900;Zoë\r\n"
                                           "Score2=1/2/2026,800;B\r\n\r\n[Window]\r\nx=1\r\n");
    QTest::newRow("UTF-8 mark") << "\xEF\xBB\xBF" + text.toUtf8();
    QTest::newRow("UTF-16 LE mark") << utf16(text, true);
    QTest::newRow("UTF-16 BE mark") << utf16(text, false);
    // The old line ends with a carriage return alone, and no mark: here ë is one Latin-1 byte.
    QString crOnly = text;
    crOnly.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    QTest::newRow("CR line ends") << crOnly.toLatin1();
}

void HighScoreFileTest::otherEncodingsKeepTheirTable()
{
    QFETCH(QByteArray, file);
    writeFile(ini(), file);
    (*p_)->ShowTopScoreInCaption();
    QCOMPARE(p_->board().windowTitle(), kCaption + "900");
    read();
    QCOMPARE(g().gHighScoreCount, 2);
    QCOMPARE(g().gHighScores(1).Name, QString::fromUtf8("Zoë"));

    (*p_)->InsertHighScore(QString::fromUtf8("Jürg"), 850);
    const QByteArray written = readFile(ini());
    // Three bytes cover the whole UTF-8 mark. For UTF-16 they are the mark and one byte of the
    // first character, which also checks the byte order.
    QCOMPARE(written.left(3), file.left(3)); // the mark stays
    const QString before = fileText(file);
    const QString after = fileText(written);
    // If the writer did not recognise the header in this encoding, it would add a second section.
    QCOMPARE(after.count(QStringLiteral("[HiScores]")), 1);
    const QString lineEnd = before.contains(u'\n') ? QStringLiteral("\r\n") : QStringLiteral("\r");
    QString expected = before;
    // Score2 gets its new value in place and keeps its line end. Score3 is a new line right behind
    // it and ends with CR LF, even in the file that otherwise has CR alone.
    expected.replace(QStringLiteral("Score2=1/2/2026,800;B") + lineEnd,
                     QString::fromUtf8("Score2=12/17/2026,850;Jürg") + lineEnd + QStringLiteral("Score3=1/2/2026,800;B\r\n"));
    QCOMPARE(after, expected);

    read();
    QCOMPARE(g().gHighScoreCount, 3);
    QCOMPARE(g().gHighScores(2).Name, QString::fromUtf8("Jürg"));
    QCOMPARE(g().gHighScores(3).Score, 800);
}

void HighScoreFileTest::acceptedTableReadsAfterRewrite_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::newRow("serial day") << QByteArray("1,5;A");
    QTest::newRow("last serial day") << QByteArray("2958465,5;A");
    QTest::newRow("zero date") << QByteArray("0,5;A");
    QTest::newRow("early year") << QByteArray("6/1/0050,5;A");
    // Blanks, a plus sign and a fraction are accepted in a score. The row does not fix how 4.5 is
    // rounded, just that the result is the same after rewriting.
    QTest::newRow("signed fraction") << QByteArray("1/1/2026, +4.5 ;A");
    // The name begins after the first semicolon and may hold more separators.
    QTest::newRow("commas and semicolons in the name") << QByteArray("1/1/2026,5;a,b;c");
    QTest::newRow("blanks around the name") << QByteArray("1/1/2026,5;  A  ");
    QTest::newRow("empty name") << QByteArray("1/1/2026,5;");
}

void HighScoreFileTest::acceptedTableReadsAfterRewrite()
{
    QFETCH(QByteArray, value);
    writeFile(ini(), table({value.constData()}));
    read();
    // A copy, because the second read fills the same slots again.
    const HighScoreEntry accepted = g().gHighScores(1);
    (*p_)->InsertHighScore(QStringLiteral("New"), 1);
    read();
    QCOMPARE(g().gHighScoreCount, 2);
    QCOMPARE(g().gHighScores(1).EntryDate, accepted.EntryDate);
    QCOMPARE(g().gHighScores(1).Score, accepted.Score);
    // Trimmed for the row with blanks around the name; writing drops them.
    QCOMPARE(g().gHighScores(1).Name, accepted.Name.trimmed());
}

void HighScoreFileTest::lineEndInNameStaysOnItsLine()
{
    read();
    (*p_)->InsertHighScore(QStringLiteral("Ann\r\nScore1=1/1/2026,999999;X"), 5);
    // Each of the two line-end characters becomes one blank. The forged key stays part of the
    // name, so the file has one score line.
    QCOMPARE(fileValues(), QStringList{"Score1=12/17/2026,5;Ann  Score1=1/1/2026,999999;X"});
    (*p_)->ShowTopScoreInCaption();
    QCOMPARE(p_->board().windowTitle(), kCaption + "5");
}

void HighScoreFileTest::unwritableFileKeepsEntryInMemory()
{
    // A plain file stands where the path needs a directory, so the profile can neither be opened
    // nor created, whatever rights the user has.
    writeFile(p_->dir.filePath("plain"), "x");
    g().gScoreFile = p_->dir.filePath("plain/QuorrinZibbo.ini");
    (*p_)->ReadHighScores(g().gScoreFile);
    (*p_)->InsertHighScore(QStringLiteral("Ann"), 300);
    // The failed write throws nothing and shows no message box; the entry is still in its slot and
    // counted.
    QCOMPARE(g().gHighScoreCount, 1);
    QCOMPARE(g().gHighScores(1).Name, QStringLiteral("Ann"));
    QVERIFY(pump_->messageBoxes().empty());
}

void HighScoreFileTest::fileDamagedSinceReadTakesShownTable()
{
    writeFile(ini(), table({"1/1/2026,900;A", "1/2/2026,800;B"}));
    read();
    // Changed by hand while the window was open; its first key would read before the error.
    writeFile(ini(), table({"2/2/2026,5;Z", "1/2/2026;800,B"}));
    (*p_)->InsertHighScore(QStringLiteral("New"), 850);
    // An insertion starts from the file as it is now. When that cannot be read, it uses the table
    // read before: A and B return and Z is gone. The slot that Z filled before the error must
    // therefore be restored.
    QCOMPARE(fileValues(),
             (QStringList{"Score1=1/1/2026,900;A", "Score2=12/17/2026,850;New", "Score3=1/2/2026,800;B"}));
    QCOMPARE(g().gHighScoreCount, 3);
}

void HighScoreFileTest::damagedFilesNeverCrash()
{
    // Damage of several kinds: no bytes, zero bytes and a broken mark, three megabytes without a
    // line end, a value of semicolons alone, and a header that is not closed. The length 5 is
    // given because the literal begins with zero bytes.
    const QList<QByteArray> files = {
        QByteArray(), QByteArray("\0\0\0\xff\xfe", 5), QByteArray(3 * 1024 * 1024, '['),
        QByteArray("[HiScores]\r\nScore1=") + QByteArray(100000, ';'), QByteArray("[HiScores\r\nScore1=0,0;0"),
    };
    for (const QByteArray& file : files) {
        writeFile(ini(), file);
        // Reading may succeed or throw HighScoreReadError; another exception fails the test. The
        // caption call stands outside the try and so may not throw.
        try {
            read();
        } catch (const HighScoreReadError&) {
        }
        (*p_)->ShowTopScoreInCaption();
        QVERIFY(p_->board().windowTitle().startsWith(kCaption));
    }
}

QTEST_MAIN(HighScoreFileTest)
#include "tst_high_score_file.moc"
