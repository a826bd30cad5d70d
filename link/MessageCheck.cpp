/*
 * Decides which datagrams may reach a receive handler, and when. Program::DataIn calls
 * checkMessage first; it reads the code, has payloadFits test the rest and returns both as a
 * Message. The handlers then cut numbers out of fixed places and use them as indexes without
 * testing them again, so the limits here keep those in range. The other three functions only sort
 * a Message that has passed.
 */
#include "link/MessageCheck.h"

#include <cstdint>
#include <limits>

namespace qz::wire {

namespace {

// ASCII digits only: QChar::isDigit also takes digits of other scripts, for which numberIn's
// subtraction of u'0' would give a wrong value.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (!isDigit(c))
            return false;
    return true;
}

// The value of a text of digits, or nothing when it is no number in [low, high].
// Leading zeros are allowed; the length is not limited.
std::optional<std::int64_t> numberIn(QStringView text, std::int64_t low, std::int64_t high)
{
    if (!allDigits(text))
        return std::nullopt;
    std::int64_t value = 0;
    for (QChar c : text) {
        value = value * 10 + (c.unicode() - u'0');
        // Tested after each digit, so a long text cannot overflow the 64-bit value; no later digit
        // could bring it back under high.
        if (value > high)
            return std::nullopt;
    }
    if (value < low)
        return std::nullopt;
    return value;
}

bool twoDigitsIn(QStringView text, int low, int high)
{
    return text.size() == 2 && numberIn(text, low, high).has_value();
}

bool oneOf(QStringView text, const char* choices)
{
    if (text.size() != 1)
        return false;
    for (const char* c = choices; *c; ++c)
        if (text[0] == QLatin1Char(*c))
            return true;
    return false;
}

// Each group is a piece and its kind: "0712" gives piece 7 kind 12. The loop bound is that of
// ReceiveDeal, which also leaves a rest shorter than four unread.
bool dealFits(QStringView p)
{
    for (qsizetype at = 0; at + 4 <= p.size(); at += 4)
        if (!twoDigitsIn(p.mid(at, 2), 1, 25) || !twoDigitsIn(p.mid(at + 2, 2), 1, 20))
            return false;
    return true;
}

bool turnStatsFit(QStringView p)
{
    if (p.size() < 7 || !allDigits(p.left(6)))
        return false;
    QStringView score = p.mid(6);
    const bool negative = score.startsWith(u'-');
    if (negative)
        score = score.mid(1);
    // The negative side reaches one further, 2147483648 against 2147483647; widening before the
    // negation keeps it from overflowing.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min())
                                        : std::numeric_limits<std::int32_t>::max();
    return numberIn(score, 0, limit).has_value();
}

// A request has three characters, "231" for player 2 with 3 lives; an acknowledgement has two,
// "22".
bool turnOverFits(QStringView p)
{
    if (p.size() == 3)
        return oneOf(p.mid(0, 1), "12") && oneOf(p.mid(1, 1), "0123456") && p[2] == u'1';
    return p.size() == 2 && oneOf(p.mid(0, 1), "12") && p[1] == u'2';
}

bool payloadFits(int code, QStringView p)
{
    switch (code) {
    case 11:
        return dealFits(p);
    case 14:
        return p.size() == 3 && twoDigitsIn(p.left(2), 1, 25) && oneOf(p.mid(2), "12");
    case 15:
        return numberIn(p, 1, 12).has_value();
    case 17:
        return turnStatsFit(p);
    case 18:
        return p.size() == 3 && twoDigitsIn(p.left(2), 1, 12) && oneOf(p.mid(2), "012345");
    case 20:
        return numberIn(p, 1, 32767).has_value();
    case 21:
        return turnOverFits(p);
    case 23:
        return p.size() == 4 && oneOf(p.left(1), "12") && allDigits(p.mid(1));
    case 24:
        return oneOf(p, "12");
    case 26:
        return p.size() == 4 && twoDigitsIn(p.left(2), 1, 25) && twoDigitsIn(p.mid(2), 1, 25);
    // ReceiveExtraLife adds up to 6 to this digit, so the highest life image is 12.
    case 27:
        return oneOf(p, "23456");
    default:
        // Free text (10, 12, 16, 19), or a payload that is not read (13, 22, 25, 28, 29).
        return true;
    }
}

} // namespace

std::optional<Message> checkMessage(const QString& datagram)
{
    if (datagram.size() < 2)
        return std::nullopt;
    // This range matches the 20 entries of kReceivers, which DataIn indexes with code - 10.
    const std::optional<std::int64_t> code = numberIn(QStringView(datagram).left(2), 10, 29);
    if (!code)
        return std::nullopt;
    const QStringView payload = QStringView(datagram).mid(2);
    if (!payloadFits(static_cast<int>(*code), payload))
        return std::nullopt;
    return Message{static_cast<int>(*code), payload.toString()};
}

bool isMastersHello(const Message& message)
{
    return message.code == 23 && message.payload.startsWith(u'1');
}

// Code 21 passes, since ReceiveTurnOver must still acknowledge a repeated request during the own
// round.
bool foreignToOwnRound(const Message& message)
{
    const int code = message.code;
    return (code >= 11 && code <= 20) || code == 26 || code == 27;
}

bool foreignToLinkSetUp(const Message& message)
{
    switch (message.code) {
    case 10:
    case 23:
    case 28:
        return false;
    case 21:
        return message.payload.endsWith(u'2');
    case 24:
        return message.payload == u'2';
    default:
        return true;
    }
}

} // namespace qz::wire
