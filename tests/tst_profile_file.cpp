// The profile-file reader and writer behind the high-score table.
#include "platform/ProfileFile.h"
#include "support/TestProgram.h"

#include <QtTest>

using platform::ProfileFile;
using qz::test::readFile;
using qz::test::writeFile;

class ProfileFileTest : public QObject {
    Q_OBJECT
private slots:
    void reads_data();
    void reads();
    void missingFileGivesFallback();
    void longValueIsCut();
    void writeCreatesFileAndSection();
    void writeReplacesKeyAndKeepsOtherLines();
    void writeAddsKeyAtEndOfItsSection();
    void writeToReadOnlyFolderFailsQuietly();
    void hugeBinaryFileIsHarmless();

private:
    QTemporaryDir dir_;
    QString path() const { return dir_.filePath(QStringLiteral("x.ini")); }
};

void ProfileFileTest::reads_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("count");
    const QByteArray basic = "[Other]\r\nScore1=no\r\n[HiScores]\r\nScore1=1/2/2026,500;Ann\r\n  score2 = x y \r\n";
    QTest::newRow("plain") << basic << "Score1" << "1/2/2026,500;Ann" << 16;
    QTest::newRow("key case and blanks") << basic << "SCORE2" << "x y" << 3;
    QTest::newRow("missing key") << basic << "Score3" << "" << 0;
    QTest::newRow("section case") << QByteArray("[hiscores]\nScore1=v\n") << "Score1" << "v" << 1;
    QTest::newRow("unix line ends") << QByteArray("[HiScores]\nScore1=a;b\n") << "Score1" << "a;b" << 3;
    QTest::newRow("quoted") << QByteArray("[HiScores]\nScore1=\" q \"\n") << "Score1" << " q " << 3;
    QTest::newRow("empty value") << QByteArray("[HiScores]\nScore1=\n") << "Score1" << "" << 0;
    QTest::newRow("key in another section") << QByteArray("[A]\nScore1=1\n") << "Score1" << "" << 0;
    QTest::newRow("cp1252 text") << QByteArray("[HiScores]\nScore1=Jos\xe9\x80\n") << "Score1"
                                 << QString::fromUtf8("José€") << 5;
}

void ProfileFileTest::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QFETCH(int, count);
    writeFile(path(), file);
    QString out = QStringLiteral("junk");
    QCOMPARE(ProfileFile::getString(QStringLiteral("HiScores"), key, QString(), out, 255, path()), count);
    QCOMPARE(out, expected);
}

void ProfileFileTest::missingFileGivesFallback()
{
    QString out;
    QCOMPARE(ProfileFile::getString("HiScores", "Score1", "", out, 255, dir_.filePath("none.ini")), 0);
    QCOMPARE(ProfileFile::getString("HiScores", "Score1", "dflt", out, 255, dir_.filePath("none.ini")), 4);
    QCOMPARE(out, QStringLiteral("dflt"));
}

void ProfileFileTest::longValueIsCut()
{
    writeFile(path(), "[HiScores]\r\nScore1=" + QByteArray(400, 'n') + "\r\n");
    QString out;
    QCOMPARE(ProfileFile::getString("HiScores", "Score1", "", out, 255, path()), 254);
    QCOMPARE(out, QString(254, u'n'));
}

void ProfileFileTest::writeCreatesFileAndSection()
{
    QFile::remove(path());
    QVERIFY(ProfileFile::writeString("HiScores", "Score1", "0,0;0", path()));
    QCOMPARE(readFile(path()), QByteArray("[HiScores]\r\nScore1=0,0;0\r\n"));
    writeFile(path(), "[Window]\nx=1");
    QVERIFY(ProfileFile::writeString("HiScores", "Score2", "v", path()));
    QCOMPARE(readFile(path()), QByteArray("[Window]\nx=1\r\n[HiScores]\r\nScore2=v\r\n"));
}

void ProfileFileTest::writeReplacesKeyAndKeepsOtherLines()
{
    writeFile(path(), "; note\r\n[HiScores]\r\nscore1=old\r\nScore2=keep\r\n[X]\r\nScore1=other\r\n");
    QVERIFY(ProfileFile::writeString("HiScores", "Score1", "new", path()));
    QCOMPARE(readFile(path()), QByteArray("; note\r\n[HiScores]\r\nScore1=new\r\nScore2=keep\r\n[X]\r\nScore1=other\r\n"));
}

void ProfileFileTest::writeAddsKeyAtEndOfItsSection()
{
    writeFile(path(), "[HiScores]\r\nScore1=a\r\n\r\n[X]\r\ny=2\r\n");
    QVERIFY(ProfileFile::writeString("hiscores", "Score2", "b", path()));
    QCOMPARE(readFile(path()), QByteArray("[HiScores]\r\nScore1=a\r\nScore2=b\r\n\r\n[X]\r\ny=2\r\n"));
}

void ProfileFileTest::writeToReadOnlyFolderFailsQuietly()
{
    // Root writes into read-only folders, so a folder that cannot exist stands in.
    writeFile(dir_.filePath("plain"), "x");
    QVERIFY(!ProfileFile::writeString("HiScores", "Score1", "v", dir_.filePath("plain/q.ini")));
    if (geteuid() == 0)
        return;
    QTemporaryDir locked;
    QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QVERIFY(!ProfileFile::writeString("HiScores", "Score1", "v", locked.filePath("q.ini")));
    QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void ProfileFileTest::hugeBinaryFileIsHarmless()
{
    QByteArray junk(8 * 1024 * 1024, '\0');
    for (qsizetype i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 7919) % 251);
    writeFile(path(), junk);
    QString out;
    QCOMPARE(ProfileFile::getString("HiScores", "Score1", "", out, 255, path()), 0);
    QVERIFY(ProfileFile::writeString("HiScores", "Score1", "v", path()));
    QCOMPARE(ProfileFile::getString("HiScores", "Score1", "", out, 255, path()), 1);
    QVERIFY(readFile(path()).startsWith(junk.left(1000)));
}

QTEST_MAIN(ProfileFileTest)
#include "tst_profile_file.moc"
