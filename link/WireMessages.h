/*
 * Declares one builder for each message, and for code 21 one each for request and acknowledgement.
 * They only return the text, which the caller passes to SendMessage. The other computer tests it
 * with checkMessage, so a number outside the limits there costs the whole message, not just that
 * field.
 */
#pragma once

#include <QString>
#include <cstdint>

// The texts of the twenty messages that two linked copies of the game exchange:
// two code digits, then the payload, nothing else.
namespace qz::wire {

QString msgChat(const QString& text);                                  // 10
// Groups of four digits: piece 01 to 25, then kind 01 to 20.
QString msgDeal(const QString& dealText);                              // 11
QString msgPlayerName(const QString& nameBoxText);                     // 12, first 8 characters
QString msgRoundBegun();                                               // 13
QString msgPick(std::int16_t pieceIndex, std::int16_t pickNumber);     // 14
QString msgTimeCell(std::int16_t cell);                                // 15
QString msgScoreText(const QString& scoreLabelText);                   // 16
QString msgTurnStats(std::int32_t hits, std::int32_t misses, std::int32_t score); // 17
// The receiver takes images 1 to 12 and lives 0 to 5.
QString msgLifeLost(std::int16_t lifeImage, std::int16_t livesLeft);   // 18
QString msgStatusText(const QString& statusLine);                      // 19
QString msgRoundNumber(std::int16_t round);                            // 20
// Lives are a single digit, 0 to 6.
QString msgTurnOverRequest(std::int16_t nextPlayer, std::int16_t livesOfPlayer); // 21, request
QString msgTurnOverAck(std::int16_t player);                           // 21, acknowledgement
QString msgGameOver();                                                 // 22
QString msgHello(bool reply);                                          // 23, "1" hello, "2" reply, GameVersion
// False asks with "1", true answers with "2".
QString msgLinkTest(bool reply);                                       // 24
QString msgQuit();                                                     // 25
QString msgFloaterMove(std::int16_t fromSlot, std::int16_t toSlot);    // 26
// The receiver takes 2 to 6 lives.
QString msgExtraLife(std::int16_t lives);                              // 27
QString msgVersionMismatch();                                          // 28
QString msgNewGame();                                                  // 29

} // namespace qz::wire
