/*
 * Builds the text of each outgoing link message, a code and a payload. Payloads are read by
 * position, so a number with more text after it must keep its width, and a field of free length
 * comes last. The layouts have to agree with payloadFits and with the receive handlers: a text
 * that does not fit is dropped whole on the other computer.
 */
#include "link/WireMessages.h"

#include "game/GameState.h"

#include <algorithm>

namespace qz::wire {

namespace {

// Zero-padded to `width` digits, never cut: a round of 100 stays 100.
QString digits(std::int32_t value, int width)
{
    // The sign goes before the padding, so -5 in width 3 is "-005", not "0-5". Widening to 64 bits
    // lets the lowest 32-bit value be negated.
    const QString magnitude =
        QString::number(value < 0 ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value))
            .rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + magnitude : magnitude;
}

QString decimal(std::int32_t value)
{
    return QString::number(value);
}

// A count of the round's statistics keeps its three places, so that the
// score after it stays where the receiver reads it.
QString statsCount(std::int32_t value)
{
    return digits(std::clamp(value, 0, 999), 3);
}

QString message(const char* code, const QString& payload = {})
{
    return QLatin1String(code) + payload;
}

} // namespace

QString msgChat(const QString& text)
{
    return message("10", text);
}

QString msgDeal(const QString& dealText)
{
    return message("11", dealText);
}

QString msgPlayerName(const QString& nameBoxText)
{
    return message("12", nameBoxText.left(8));
}

QString msgRoundBegun()
{
    return message("13");
}

QString msgPick(std::int16_t pieceIndex, std::int16_t pickNumber)
{
    return message("14", digits(pieceIndex, 2) + decimal(pickNumber));
}

QString msgTimeCell(std::int16_t cell)
{
    return message("15", digits(cell, 2));
}

QString msgScoreText(const QString& scoreLabelText)
{
    return message("16", scoreLabelText);
}

QString msgTurnStats(std::int32_t hits, std::int32_t misses, std::int32_t score)
{
    // The score goes last because its length varies: 12 hits, 3 misses and -450 give
    // "17012003-450".
    return message("17", statsCount(hits) + statsCount(misses) + decimal(score));
}

QString msgLifeLost(std::int16_t lifeImage, std::int16_t livesLeft)
{
    return message("18", digits(lifeImage, 2) + decimal(livesLeft));
}

QString msgStatusText(const QString& statusLine)
{
    return message("19", statusLine);
}

QString msgRoundNumber(std::int16_t round)
{
    return message("20", digits(round, 2));
}

QString msgTurnOverRequest(std::int16_t nextPlayer, std::int16_t livesOfPlayer)
{
    // Player 2 with 3 lives gives "21231"; the lives must be one digit, as the closing 1 is
    // expected in third place.
    return message("21", decimal(nextPlayer) + decimal(livesOfPlayer) + QLatin1Char('1'));
}

QString msgTurnOverAck(std::int16_t player)
{
    return message("21", decimal(player) + QLatin1Char('2'));
}

QString msgGameOver()
{
    return message("22");
}

QString msgHello(bool reply)
{
    // Padded to three digits because payloadFits wants exactly four characters here.
    return message("23", (reply ? QStringLiteral("2") : QStringLiteral("1")) + digits(GameVersion, 3));
}

QString msgLinkTest(bool reply)
{
    return message("24", reply ? QStringLiteral("2") : QStringLiteral("1"));
}

QString msgQuit()
{
    return message("25");
}

QString msgFloaterMove(std::int16_t fromSlot, std::int16_t toSlot)
{
    // A move from slot 3 to slot 18 is "260318".
    return message("26", digits(fromSlot, 2) + digits(toSlot, 2));
}

QString msgExtraLife(std::int16_t lives)
{
    return message("27", decimal(lives));
}

QString msgVersionMismatch()
{
    return message("28");
}

QString msgNewGame()
{
    return message("29");
}

} // namespace qz::wire
