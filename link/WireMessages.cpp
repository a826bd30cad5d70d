#include "link/WireMessages.h"

// Filled in with the link; until then every builder gives the bare code.

namespace qz::wire {

QString msgChat(const QString&) { return QStringLiteral("10"); }
QString msgDeal(const QString&) { return QStringLiteral("11"); }
QString msgPlayerName(const QString&) { return QStringLiteral("12"); }
QString msgRoundBegun() { return QStringLiteral("13"); }
QString msgPick(std::int16_t, std::int16_t) { return QStringLiteral("14"); }
QString msgTimeCell(std::int16_t) { return QStringLiteral("15"); }
QString msgScoreText(const QString&) { return QStringLiteral("16"); }
QString msgTurnStats(std::int32_t, std::int32_t, std::int32_t) { return QStringLiteral("17"); }
QString msgLifeLost(std::int16_t, std::int16_t) { return QStringLiteral("18"); }
QString msgStatusText(const QString&) { return QStringLiteral("19"); }
QString msgRoundNumber(std::int16_t) { return QStringLiteral("20"); }
QString msgTurnOverRequest(std::int16_t, std::int16_t) { return QStringLiteral("21"); }
QString msgTurnOverAck(std::int16_t) { return QStringLiteral("21"); }
QString msgGameOver() { return QStringLiteral("22"); }
QString msgHello(bool) { return QStringLiteral("23"); }
QString msgLinkTest(bool) { return QStringLiteral("24"); }
QString msgQuit() { return QStringLiteral("25"); }
QString msgFloaterMove(std::int16_t, std::int16_t) { return QStringLiteral("26"); }
QString msgExtraLife(std::int16_t) { return QStringLiteral("27"); }
QString msgVersionMismatch() { return QStringLiteral("28"); }
QString msgNewGame() { return QStringLiteral("29"); }

} // namespace qz::wire
