// The receiver's checks: which datagrams are messages of the game, and how a
// message splits into its code and payload.
#include "link/MessageCheck.h"
#include "link/WireMessages.h"

#include <QtTest>
#include <limits>

using namespace qz;

namespace {

// A deal payload of `groups` groups, slots 1, 2, ... with kinds 1 to 10 in turn.
QString dealGroups(int groups)
{
    // Each group is four characters, slot then kind, both padded to two digits: group 11 is slot
    // 11 with kind (11 - 1) % 10 + 1 = 1, so "1101". From 11 groups on, kinds repeat. Above 25
    // groups the slots would leave the range that code 11 accepts.
    QString text;
    for (int n = 1; n <= groups; ++n)
        text += QStringLiteral("%1%2").arg(n, 2, 10, QLatin1Char('0')).arg((n - 1) % 10 + 1, 2, 10, QLatin1Char('0'));
    return text;
}

// Rows of the table: the datagram and, when it is a message, its code.
void accepted(const char* name, const QString& datagram)
{
    // The values are streamed in column order, datagram before isMessage, and their types must
    // match the addColumn calls made before the first row.
    QTest::newRow(name) << datagram << true;
}

void refused(const char* name, const QString& datagram)
{
    QTest::newRow(name) << datagram << false;
}

} // namespace

// Qt Test runs a _data slot first to fill the table, then calls the slot of the same name once per
// row. The three tables share their two columns, so one helper can judge the rows of all three.
class MessageCheck : public QObject {
    Q_OBJECT
private slots:
    void codeFrame_data();
    void codeFrame();
    void payloadFitsItsCode_data();
    void payloadFitsItsCode();
    void everyMessageTheGameSendsPasses_data();
    void everyMessageTheGameSendsPasses();

private:
    // Not a slot, so Qt Test does not run it as a test of its own.
    static void checkRow();
};

// The code is the first two characters, the payload all the rest.
void MessageCheck::checkRow()
{
    // QFETCH looks the value up by variable name in the current row, which works from a helper as
    // long as the calling test's table has columns with these names.
    QFETCH(QString, datagram);
    QFETCH(bool, isMessage);
    const std::optional<wire::Message> message = wire::checkMessage(datagram);
    // A failed QCOMPARE returns from this helper alone, not from the caller. That is enough here,
    // because the test slots do nothing after the call. It also keeps an empty optional from being
    // dereferenced below.
    QCOMPARE(message.has_value(), isMessage);
    if (!message)
        return;
    QCOMPARE(message->code, datagram.left(2).toInt());
    // For a datagram of two characters mid(2) is empty, so a bare code must come back with an
    // empty payload. The payload must come back unchanged even where the code has no use for it,
    // as "xyz" in "13xyz".
    QCOMPARE(message->payload, datagram.mid(2));
}

void MessageCheck::codeFrame_data()
{
    QTest::addColumn<QString>("datagram");
    QTest::addColumn<bool>("isMessage");
    refused("empty", QString());
    refused("1 alone", QStringLiteral("1"));
    refused("5x", QStringLiteral("5x"));
    // With 09 below, this marks the outer edges of the code range; 10 and 29 are accepted further
    // down.
    refused("30", QStringLiteral("30"));
    refused("09", QStringLiteral("09"));
    refused("99 with a payload", QStringLiteral("99123"));
    refused("letters", QStringLiteral("Hello"));
    refused("letters then a code", QStringLiteral("ab10"));
    refused("blank before the code", QStringLiteral(" 10"));
    refused("code with a blank inside", QStringLiteral("1 0"));
    refused("signed code", QStringLiteral("+1"));
    refused("superscript digit in the code", QStringLiteral("1\u00B2"));
    // These are the decimal digits 1 and 0 in Unicode, so QChar::isDigit would pass them. A code
    // counts only in ASCII digits, which the full-width row checks as well.
    refused("Arabic-Indic code", QStringLiteral("\u0661\u0660"));
    refused("full-width code", QStringLiteral("\uFF11\uFF10"));
    accepted("10 alone: chat with empty text", QStringLiteral("10"));
    accepted("10 with lines", QStringLiteral("10hi\r\nyou"));
    accepted("13 alone", QStringLiteral("13"));
    accepted("29 alone", QStringLiteral("29"));
}

void MessageCheck::codeFrame()
{
    checkRow();
}

void MessageCheck::payloadFitsItsCode_data()
{
    QTest::addColumn<QString>("datagram");
    QTest::addColumn<bool>("isMessage");
    // 48 characters: slots 01 to 12, with kinds 01 to 10 and then 01 and 02.
    const QString deal12 = dealGroups(12);

    // Free text, and payloads that are not read.
    accepted("12 empty name", QStringLiteral("12"));
    accepted("12 long name", QStringLiteral("12Bartholomew"));
    accepted("16 score text", QStringLiteral("16SCORE ---> -75"));
    accepted("19 empty status", QStringLiteral("19"));
    accepted("13 with text", QStringLiteral("13xyz"));
    accepted("22 with text", QStringLiteral("22!"));
    accepted("25 alone", QStringLiteral("25"));
    accepted("28 alone", QStringLiteral("28"));

    // 11: whole groups of slot 01-25 and kind 01-20; what follows the last group is not read.
    accepted("11 of 48", QStringLiteral("11") + deal12);
    // The extra "25" is half a group. It would be a valid slot, but without a kind it is left
    // unread and does not spoil the message.
    accepted("11 of 50", QStringLiteral("11") + deal12 + QStringLiteral("25"));
    accepted("11 of 51 with junk", QStringLiteral("11") + deal12 + QStringLiteral("x!?"));
    accepted("11 of 80", QStringLiteral("11") + dealGroups(20));
    accepted("11 without groups", QStringLiteral("11"));
    accepted("11 slot 01 kind 01", QStringLiteral("110101"));
    accepted("11 slot 25 kind 20", QStringLiteral("112520"));
    refused("11 slot 00", QStringLiteral("110001"));
    refused("11 slot 26", QStringLiteral("112601"));
    refused("11 kind 00", QStringLiteral("110100"));
    refused("11 kind 21", QStringLiteral("110121"));
    // Eleven good groups come before the bad one, so a check that stopped after the first groups
    // would let this through.
    refused("11 bad last whole group", QStringLiteral("11") + dealGroups(11) + QStringLiteral("0a01"));
    refused("11 superscript in a group", QStringLiteral("110\u00B201"));

    // 14: piece 01-25, then 1 or 2.
    accepted("14 piece 01 first", QStringLiteral("14011"));
    accepted("14 piece 25 second", QStringLiteral("14252"));
    refused("14 piece 00", QStringLiteral("14001"));
    refused("14 piece 26", QStringLiteral("14261"));
    refused("14 pick 0", QStringLiteral("14070"));
    refused("14 pick 3", QStringLiteral("14073"));
    // The payload is "72": piece 7 must be written 07, since the length is fixed at three
    // characters.
    refused("14 one-digit piece", QStringLiteral("1472"));
    refused("14 four characters", QStringLiteral("140721"));
    refused("14 empty", QStringLiteral("14"));
    // QString::toInt skips leading blanks and would read " 7" as 7, so the characters themselves
    // have to be checked, not just the number.
    refused("14 blank in piece", QStringLiteral("14 72"));

    // 15: digits only, 1 to 12.
    refused("15 cell 0", QStringLiteral("150"));
    accepted("15 cell 1", QStringLiteral("151"));
    accepted("15 cell 12", QStringLiteral("1512"));
    refused("15 cell 13", QStringLiteral("1513"));
    accepted("15 cell 03", QStringLiteral("1503"));
    // Length is not limited here, only the value: 0000000012 is 12. Code 14 differs, with its
    // fixed width.
    accepted("15 many leading zeros", QStringLiteral("150000000012"));
    refused("15 empty", QStringLiteral("15"));
    // toInt would take "+5" as 5, which is in range; the refusal rests on the digits-only rule.
    refused("15 signed", QStringLiteral("15+5"));
    refused("15 negative", QStringLiteral("15-5"));
    refused("15 trailing letter", QStringLiteral("155a"));
    // Too large even for 64 bits, so the conversion must report overflow rather than wrap into the
    // range.
    refused("15 huge", QStringLiteral("1599999999999999999999999"));
    refused("15 superscript", QStringLiteral("15\u00B2"));
    refused("15 Arabic-Indic", QStringLiteral("15\u0665"));

    // 17: six digits, then a 32-bit signed decimal.
    accepted("17 example", QStringLiteral("170120032850"));
    accepted("17 minus 75", QStringLiteral("17000001-75"));
    accepted("17 zero", QStringLiteral("170000000"));
    accepted("17 INT32_MAX", QStringLiteral("179999992147483647"));
    refused("17 INT32_MAX + 1", QStringLiteral("179999992147483648"));
    accepted("17 INT32_MIN", QStringLiteral("17000000-2147483648"));
    refused("17 INT32_MIN - 1", QStringLiteral("17000000-2147483649"));
    // The six counts digits come first, then 000000000002147483647. Leading zeros do not make the
    // score overflow, so counting its digits would be the wrong test.
    accepted("17 score with leading zeros", QStringLiteral("170000000000000002147483647"));
    refused("17 far beyond", QStringLiteral("17000000999999999999999999999"));
    refused("17 six digits only", QStringLiteral("17000000"));
    refused("17 minus without digits", QStringLiteral("17000000-"));
    refused("17 plus sign", QStringLiteral("17000000+5"));
    refused("17 two minus signs", QStringLiteral("17000000--5"));
    refused("17 blank in score", QStringLiteral("17000000 5"));
    refused("17 letter in counts", QStringLiteral("1700a0005"));
    // The first six characters are "-00000" and the score is "5". A minus is allowed at the start
    // of the score and nowhere else.
    refused("17 minus in counts", QStringLiteral("17-000005"));
    refused("17 exponent", QStringLiteral("170000001e3"));
    refused("17 superscript score", QStringLiteral("17000000\u00B2"));
    refused("17 Arabic-Indic count", QStringLiteral("17\u06600000005"));

    // 18: life image 01-12, lives 0-5.
    accepted("18 example", QStringLiteral("18092"));
    accepted("18 image 01 lives 0", QStringLiteral("18010"));
    accepted("18 image 12 lives 5", QStringLiteral("18125"));
    refused("18 image 00", QStringLiteral("18002"));
    refused("18 image 13", QStringLiteral("18132"));
    refused("18 lives 6", QStringLiteral("18096"));
    refused("18 two characters", QStringLiteral("1809"));
    refused("18 four characters", QStringLiteral("180921"));

    // 20: digits only, 1 to 32767.
    refused("20 round 0", QStringLiteral("200"));
    accepted("20 round 1", QStringLiteral("201"));
    accepted("20 round 02", QStringLiteral("2002"));
    accepted("20 round 32767", QStringLiteral("2032767"));
    // One more than a signed 16-bit integer can hold.
    refused("20 round 32768", QStringLiteral("2032768"));
    accepted("20 leading zeros", QStringLiteral("20000000000100"));
    refused("20 empty", QStringLiteral("20"));
    refused("20 negative", QStringLiteral("20-2"));
    refused("20 huge", QStringLiteral("209999999999999999999999"));
    refused("20 Arabic-Indic", QStringLiteral("20\u0662"));

    // 21: request (player, lives 0-6, "1") or acknowledgement (player, "2").
    accepted("21 request example", QStringLiteral("21231"));
    accepted("21 request no lives", QStringLiteral("21101"));
    accepted("21 request six lives", QStringLiteral("21261"));
    refused("21 request seven lives", QStringLiteral("21271"));
    refused("21 request player 0", QStringLiteral("21031"));
    refused("21 request player 3", QStringLiteral("21331"));
    refused("21 three characters ending 2", QStringLiteral("21232"));
    refused("21 three characters ending 0", QStringLiteral("21230"));
    accepted("21 acknowledgement 2", QStringLiteral("2122"));
    accepted("21 acknowledgement 1", QStringLiteral("2112"));
    refused("21 acknowledgement player 3", QStringLiteral("2132"));
    refused("21 two characters ending 1", QStringLiteral("2121"));
    refused("21 one character", QStringLiteral("212"));
    refused("21 four characters", QStringLiteral("212311"));
    refused("21 empty", QStringLiteral("21"));

    // 23: 1 or 2, then three digits.
    accepted("23 hello", QStringLiteral("231101"));
    accepted("23 reply", QStringLiteral("232101"));
    // Only the shape is checked here, so an unfamiliar version still counts as a message and
    // reaches the code that handles it.
    accepted("23 other version", QStringLiteral("231999"));
    refused("23 role 3", QStringLiteral("233101"));
    refused("23 two version digits", QStringLiteral("23110"));
    refused("23 four version digits", QStringLiteral("2311010"));
    refused("23 letters in version", QStringLiteral("231abc"));
    refused("23 superscript in version", QStringLiteral("2311\u00B21"));

    // 24: exactly 1 or 2.
    accepted("24 test", QStringLiteral("241"));
    accepted("24 reply", QStringLiteral("242"));
    refused("24 empty", QStringLiteral("24"));
    refused("24 0", QStringLiteral("240"));
    refused("24 3", QStringLiteral("243"));
    // Both characters would be valid alone, but the payload must be a single one.
    refused("24 12", QStringLiteral("2412"));

    // 26: two slots 01-25.
    accepted("26 example", QStringLiteral("260914"));
    // The two slots are checked one by one and not against each other.
    accepted("26 same slot", QStringLiteral("260909"));
    accepted("26 edges", QStringLiteral("260125"));
    refused("26 from 00", QStringLiteral("260005"));
    refused("26 to 26", QStringLiteral("260526"));
    refused("26 three characters", QStringLiteral("26091"));
    refused("26 five characters", QStringLiteral("2609140"));
    refused("26 empty", QStringLiteral("26"));

    // 27: one digit, 2 to 6.
    refused("27 one life", QStringLiteral("271"));
    accepted("27 two lives", QStringLiteral("272"));
    accepted("27 six lives", QStringLiteral("276"));
    refused("27 seven lives", QStringLiteral("277"));
    // 04 has a value within 2 to 6 but is refused for its width, unlike "1503", where a leading
    // zero is allowed.
    refused("27 two digits", QStringLiteral("2704"));
    refused("27 empty", QStringLiteral("27"));
    refused("27 superscript", QStringLiteral("27\u00B3"));
}

void MessageCheck::payloadFitsItsCode()
{
    checkRow();
}

// The sender and the receiver agree: nothing the game writes is ignored.
void MessageCheck::everyMessageTheGameSendsPasses_data()
{
    QTest::addColumn<QString>("datagram");
    QTest::addColumn<bool>("isMessage");
    // The extremes make the sender write its longest scores, -2147483648 with its sign and
    // 2147483647.
    const qint32 lowest = std::numeric_limits<qint32>::min();
    const qint32 highest = std::numeric_limits<qint32>::max();
    accepted("chat", wire::msgChat(QStringLiteral("a\r\nb")));
    // Twenty groups hold kinds 1 to 10 twice, so slots n and n + 10 form a pair.
    accepted("deal of 10 pairs", wire::msgDeal(dealGroups(20)));
    accepted("name", wire::msgPlayerName(QStringLiteral("Zoë Lee Ray")));
    accepted("round begun", wire::msgRoundBegun());
    accepted("pick 25 second", wire::msgPick(25, 2));
    // Single-digit arguments show that the sender pads: piece 1 has to go out as 01 to pass.
    accepted("pick 1 first", wire::msgPick(1, 1));
    accepted("time cell 12", wire::msgTimeCell(12));
    accepted("time cell 1", wire::msgTimeCell(1));
    accepted("score text", wire::msgScoreText(QStringLiteral("SCORE ---> -75")));
    accepted("stats lowest", wire::msgTurnStats(0, 1, lowest));
    accepted("stats highest", wire::msgTurnStats(999, 999, highest));
    // 1000 does not fit three digits, yet what the sender writes must still begin with six digits
    // and end in a valid score.
    accepted("stats over 999", wire::msgTurnStats(1000, 1000, 5));
    accepted("life lost image 12", wire::msgLifeLost(12, 5));
    accepted("life lost image 1", wire::msgLifeLost(1, 0));
    accepted("status", wire::msgStatusText(QStringLiteral("Ann--> Round-1 ")));
    accepted("round 100", wire::msgRoundNumber(100));
    accepted("round 32767", wire::msgRoundNumber(32767));
    accepted("turn over request", wire::msgTurnOverRequest(2, 6));
    accepted("turn over request no lives", wire::msgTurnOverRequest(1, 0));
    accepted("turn over ack", wire::msgTurnOverAck(1));
    accepted("game over", wire::msgGameOver());
    accepted("hello", wire::msgHello(false));
    accepted("hello reply", wire::msgHello(true));
    accepted("link test", wire::msgLinkTest(false));
    accepted("link test reply", wire::msgLinkTest(true));
    accepted("quit", wire::msgQuit());
    accepted("floater 25 to 1", wire::msgFloaterMove(25, 1));
    // These are all the values code 27 accepts. The row name is a temporary that lives until the
    // call returns.
    for (std::int16_t lives = 2; lives <= 6; ++lives)
        accepted(qPrintable(QStringLiteral("extra life %1").arg(lives)), wire::msgExtraLife(lives));
    accepted("version mismatch", wire::msgVersionMismatch());
    accepted("new game", wire::msgNewGame());
}

void MessageCheck::everyMessageTheGameSendsPasses()
{
    checkRow();
}

// The checks work on strings and need no application object or event loop. The .moc include below
// supplies the meta-object code for a Q_OBJECT class defined in a source file.
QTEST_APPLESS_MAIN(MessageCheck)
#include "tst_message_check.moc"
