// The texts of the link's messages: code first, then the fixed-width fields.
#include "game/GameState.h"
#include "link/WireMessages.h"

#include <QtTest>
#include <limits>

using namespace qz;

namespace {

// A deal payload of `pairs` pairs: each kind once in drawing order, then again.
QString dealOf(int pairs)
{
    // Every entry is four digits, a two-digit slot and a two-digit kind, so the text holds 8 *
    // pairs characters. That width holds only while 2 * pairs stays below 100.
    QString text;
    for (int round = 0; round < 2; ++round)
        for (int kind = 1; kind <= pairs; ++kind) {
            // Slots run from 1 to 2 * pairs without a gap: with 6 pairs, kind 1 gets slot 1 in the
            // first round and slot 7 in the second, giving "0101" and "0701".
            const int slot = round * pairs + kind;
            text += QStringLiteral("%1%2").arg(slot, 2, 10, QLatin1Char('0')).arg(kind, 2, 10, QLatin1Char('0'));
        }
    return text;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class WireMessages : public QObject {
    Q_OBJECT
private slots:
    void messageText_data();
    void messageText();
    void codeComesFirstAndIsTwoDigits();
    void dealLengthFollowsPairs_data();
    void dealLengthFollowsPairs();
    void helloCarriesGameVersion();
};

void WireMessages::messageText_data()
{
    QTest::addColumn<QString>("built");
    QTest::addColumn<QString>("expected");
    // The values must be streamed in the order the columns were added, built before expected.
    const auto row = [](const char* name, const QString& built, const QString& expected) {
        QTest::newRow(name) << built << expected;
    };
    // For an integer type min() is the most negative value, here -2147483648, which gives the
    // longest score text.
    const qint32 lowest = std::numeric_limits<qint32>::min();

    row("chat", wire::msgChat(QStringLiteral("hi there")), QStringLiteral("10hi there"));
    row("chat empty", wire::msgChat({}), QStringLiteral("10"));
    row("chat two lines", wire::msgChat(QStringLiteral("a\r\nb")), QStringLiteral("10a\r\nb"));
    row("chat accents kept", wire::msgChat(QStringLiteral("café €5")), QStringLiteral("10café €5"));
    row("deal", wire::msgDeal(QStringLiteral("070115012201")), QStringLiteral("11070115012201"));
    row("name short", wire::msgPlayerName(QStringLiteral("Ann")), QStringLiteral("12Ann"));
    row("name of eight", wire::msgPlayerName(QStringLiteral("ABCDEFGH")), QStringLiteral("12ABCDEFGH"));
    // Only the first eight characters survive. The next row shows that leading blanks use up that
    // allowance too: two blanks, "Zoë", a blank and "Le" make eight.
    row("name cut to eight", wire::msgPlayerName(QStringLiteral("ABCDEFGHIJK")), QStringLiteral("12ABCDEFGH"));
    row("name blanks count", wire::msgPlayerName(QStringLiteral("  Zoë Lee Ray")), QStringLiteral("12  Zoë Le"));
    row("name empty", wire::msgPlayerName({}), QStringLiteral("12"));
    row("round begun", wire::msgRoundBegun(), QStringLiteral("13"));
    // The first argument takes two digits and the second one, so 7 and 2 become "07" and "2" after
    // the code 14.
    row("second pick on 7", wire::msgPick(7, 2), QStringLiteral("14072"));
    row("first pick on 25", wire::msgPick(25, 1), QStringLiteral("14251"));
    row("time cell 3", wire::msgTimeCell(3), QStringLiteral("1503"));
    row("time cell 12", wire::msgTimeCell(12), QStringLiteral("1512"));
    row("score negative", wire::msgScoreText(QStringLiteral("SCORE ---> -75")), QStringLiteral("16SCORE ---> -75"));
    // Pairs and misses take three digits each, 012 and 003. The score comes last and unpadded, so
    // it can have any length and carry a minus sign.
    row("stats", wire::msgTurnStats(12, 3, 2850), QStringLiteral("170120032850"));
    row("stats negative score", wire::msgTurnStats(0, 1, -75), QStringLiteral("17000001-75"));
    row("stats zero", wire::msgTurnStats(0, 0, 0), QStringLiteral("170000000"));
    row("stats widest", wire::msgTurnStats(999, 999, 2147483647), QStringLiteral("179999992147483647"));
    row("stats lowest score", wire::msgTurnStats(5, 40, lowest), QStringLiteral("17005040-2147483648"));
    // A count above 999 is sent as 999, because a fourth digit would shift every field after it.
    row("stats pairs capped", wire::msgTurnStats(1000, 7, 300), QStringLiteral("17999007300"));
    row("stats misses capped", wire::msgTurnStats(2, 12345, -900), QStringLiteral("17002999-900"));
    row("life lost player 2", wire::msgLifeLost(9, 2), QStringLiteral("18092"));
    row("life lost last of player 1", wire::msgLifeLost(1, 0), QStringLiteral("18010"));
    row("status", wire::msgStatusText(QStringLiteral("ROUND 3: Mirrors")), QStringLiteral("19ROUND 3: Mirrors"));
    row("status empty", wire::msgStatusText({}), QStringLiteral("19"));
    row("round 2", wire::msgRoundNumber(2), QStringLiteral("2002"));
    row("round 99", wire::msgRoundNumber(99), QStringLiteral("2099"));
    // Two digits are a minimum here, not a limit: 2 is padded to "02" but 100 keeps all three
    // digits. Nothing follows the number, so its length may vary.
    row("round 100", wire::msgRoundNumber(100), QStringLiteral("20100"));
    row("round 32767", wire::msgRoundNumber(32767), QStringLiteral("2032767"));
    // Request and acknowledgement share code 21 and differ in the last digit, 1 or 2. The request
    // is "21", player 2, 3 lives, then 1; the acknowledgement leaves out the lives and is one
    // character shorter.
    row("turn over to 2 with 3 lives", wire::msgTurnOverRequest(2, 3), QStringLiteral("21231"));
    row("turn over to 1 with no life", wire::msgTurnOverRequest(1, 0), QStringLiteral("21101"));
    row("turn over ack 2", wire::msgTurnOverAck(2), QStringLiteral("2122"));
    row("turn over ack 1", wire::msgTurnOverAck(1), QStringLiteral("2112"));
    row("game over", wire::msgGameOver(), QStringLiteral("22"));
    // The digit after the code is 1 for a hello and 2 for its reply. The 101 is written out, so a
    // change of GameVersion must be followed in these two rows.
    row("hello", wire::msgHello(false), QStringLiteral("231101"));
    row("hello reply", wire::msgHello(true), QStringLiteral("232101"));
    row("link test", wire::msgLinkTest(false), QStringLiteral("241"));
    row("link test reply", wire::msgLinkTest(true), QStringLiteral("242"));
    row("quit", wire::msgQuit(), QStringLiteral("25"));
    row("floater 9 to 14", wire::msgFloaterMove(9, 14), QStringLiteral("260914"));
    row("floater stays", wire::msgFloaterMove(5, 5), QStringLiteral("260505"));
    row("extra life", wire::msgExtraLife(4), QStringLiteral("274"));
    row("version mismatch", wire::msgVersionMismatch(), QStringLiteral("28"));
    row("new game", wire::msgNewGame(), QStringLiteral("29"));
}

void WireMessages::messageText()
{
    // QFETCH looks a column up by the variable's name and type, so both must match the addColumn
    // calls.
    QFETCH(QString, built);
    QFETCH(QString, expected);
    QCOMPARE(built, expected);
}

void WireMessages::codeComesFirstAndIsTwoDigits()
{
    // Some payloads, "29" and "25", look like codes themselves, so a code that was missing or put
    // after the text would show up. Code 21 is listed twice, once for each of its two forms.
    const QList<QPair<QString, int>> messages = {
        {wire::msgChat(QStringLiteral("29")), 10},   {wire::msgDeal(dealOf(6)), 11},
        {wire::msgPlayerName(QStringLiteral("25")), 12}, {wire::msgRoundBegun(), 13},
        {wire::msgPick(1, 1), 14},                   {wire::msgTimeCell(1), 15},
        {wire::msgScoreText(QStringLiteral("x")), 16}, {wire::msgTurnStats(1, 2, 3), 17},
        {wire::msgLifeLost(7, 5), 18},               {wire::msgStatusText(QStringLiteral("y")), 19},
        {wire::msgRoundNumber(2), 20},               {wire::msgTurnOverRequest(1, 6), 21},
        {wire::msgTurnOverAck(1), 21},               {wire::msgGameOver(), 22},
        {wire::msgHello(false), 23},                 {wire::msgLinkTest(false), 24},
        {wire::msgQuit(), 25},                       {wire::msgFloaterMove(25, 1), 26},
        {wire::msgExtraLife(6), 27},                 {wire::msgVersionMismatch(), 28},
        {wire::msgNewGame(), 29},
    };
    for (const auto& [text, code] : messages) {
        // left(2) returns a shorter text whole, so the length is checked first and a failure
        // prints the text itself. A failed check leaves the function, and later messages are not
        // tried.
        QVERIFY2(text.size() >= 2, qPrintable(text));
        QCOMPARE(text.left(2), QString::number(code));
    }
}

void WireMessages::dealLengthFollowsPairs_data()
{
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("payloadLength");
    // Six pairs are 12 slots of four digits each, so 48 characters; 8 and 10 pairs give 64 and 80
    // in the same way.
    QTest::newRow("6 pairs") << 6 << 48;
    QTest::newRow("8 pairs") << 8 << 64;
    QTest::newRow("10 pairs") << 10 << 80;
}

void WireMessages::dealLengthFollowsPairs()
{
    QFETCH(int, pairs);
    QFETCH(int, payloadLength);
    const QString deal = dealOf(pairs);
    const QString text = wire::msgDeal(deal);
    // The two characters taken off are the message code, which the payload length does not count.
    QCOMPARE(text.size() - 2, payloadLength);
    QCOMPARE(text, QStringLiteral("11") + deal);
}

void WireMessages::helloCarriesGameVersion()
{
    // The expected text comes from the constant, so this test follows a new version number by
    // itself. Padding to three digits would turn 7 into "007".
    const QString version = QString::number(GameVersion).rightJustified(3, QLatin1Char('0'));
    // mid(3) skips the two-digit code and the digit that tells a hello from its reply, and takes
    // everything after them, so extra trailing text fails as well.
    QCOMPARE(wire::msgHello(false).mid(3), version);
    QCOMPARE(wire::msgHello(true).mid(3), version);
}

// The macro supplies main(). The moc output is included below it because a Q_OBJECT class defined
// in a .cpp file needs its generated code in the same translation unit, after the class.
QTEST_MAIN(WireMessages)
#include "tst_wire_messages.moc"
