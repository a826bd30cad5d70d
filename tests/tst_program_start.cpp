// The real program started where it has no display to show the game on.
#include <QProcess>
#include <QProcessEnvironment>
#include <QtTest>

class ProgramStart : public QObject {
    Q_OBJECT
private slots:
    void withoutADisplayItSaysSoAndEnds_data();
    void withoutADisplayItSaysSoAndEnds();
};

void ProgramStart::withoutADisplayItSaysSoAndEnds_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("said");
    QTest::newRow("no display named")
        << QString() << QStringLiteral("QuorrinZibbo: no display to show the game on\n");
    QTest::newRow("a display nobody serves")
        << QStringLiteral(":65001")
        << QStringLiteral("QuorrinZibbo: no display to show the game on (cannot open display \":65001\")\n");
}

void ProgramStart::withoutADisplayItSaysSoAndEnds()
{
    QFETCH(QString, display);
    QFETCH(QString, said);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Any of these, taken over from the desktop the test runs on, could lead the program to a
    // display after all.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    // The first row leaves DISPLAY unset, which is not the same as setting it to an empty text.
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QZ_PROGRAM), {});
    // The wait, at most 60 seconds, comes first because exit status and exit code are final only
    // once the process has ended.
    QVERIFY2(program.waitForFinished(60000), "the program did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // The whole text is compared, so one more warning on the error stream would fail the test too.
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), said);
    QVERIFY(program.readAllStandardOutput().isEmpty());
}

QTEST_MAIN(ProgramStart)
#include "tst_program_start.moc"
