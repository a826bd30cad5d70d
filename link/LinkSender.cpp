/*
 * Turns each call into a wire message and hands it to the UDP control through one of two gates.
 * The moves of a round pass roundMove, which checks the game type, and then post, which checks
 * that the control is on. The link's own exchanges go straight to post, so they work before a
 * linked game stands.
 */
#include "link/LinkSender.h"

#include "game/GameState.h"
#include "link/WireMessages.h"
#include "platform/UdpPort.h"

namespace qz {

// Callers learn nothing of a dropped message. Code that must notice a failed send has to use the
// control itself, as linkSetUp does with its first hello.
void LinkSender::post(const QString& message)
{
    if (!udp_.Active())
        return;
    try {
        udp_.setDataToSend(message);
    } catch (const platform::UdpError&) {
    }
}

// The game type is read at the moment of sending: once it has been set back to local or one
// player, a move is dropped even if the control is still on.
void LinkSender::roundMove(const QString& message)
{
    if (g_.gGameType == GameTypeLinked)
        post(message);
}

void LinkSender::playerName(const QString& nameBoxText) { roundMove(wire::msgPlayerName(nameBoxText)); }
void LinkSender::deal(const QString& dealText) { roundMove(wire::msgDeal(dealText)); }
void LinkSender::statusText(const QString& statusLine) { roundMove(wire::msgStatusText(statusLine)); }
void LinkSender::roundBegun() { roundMove(wire::msgRoundBegun()); }
void LinkSender::pick(std::int16_t pieceIndex, std::int16_t pickNumber) { roundMove(wire::msgPick(pieceIndex, pickNumber)); }
void LinkSender::timeCell(std::int16_t cell) { roundMove(wire::msgTimeCell(cell)); }
void LinkSender::floaterMove(std::int16_t fromSlot, std::int16_t toSlot) { roundMove(wire::msgFloaterMove(fromSlot, toSlot)); }
void LinkSender::scoreText(const QString& scoreLabel) { roundMove(wire::msgScoreText(scoreLabel)); }
void LinkSender::extraLife(std::int16_t lives) { roundMove(wire::msgExtraLife(lives)); }
void LinkSender::roundNumber(std::int16_t round) { roundMove(wire::msgRoundNumber(round)); }
void LinkSender::lifeLost(std::int16_t lifeImage, std::int16_t livesLeft) { roundMove(wire::msgLifeLost(lifeImage, livesLeft)); }
void LinkSender::turnStats(std::int32_t hits, std::int32_t misses, std::int32_t score) { roundMove(wire::msgTurnStats(hits, misses, score)); }
void LinkSender::turnOverRequest(std::int16_t nextPlayer, std::int16_t livesOfPlayer) { roundMove(wire::msgTurnOverRequest(nextPlayer, livesOfPlayer)); }
void LinkSender::gameOver() { roundMove(wire::msgGameOver()); }
void LinkSender::newGame() { roundMove(wire::msgNewGame()); }
// Must be called while the game type is still linked, or the opponent is never told.
void LinkSender::quit() { roundMove(wire::msgQuit()); }

void LinkSender::hello() { post(wire::msgHello(false)); }
// Posted without a look at the game type, since ReceiveHello answers in whatever state this
// computer is.
void LinkSender::helloReply() { post(wire::msgHello(true)); }
void LinkSender::versionMismatch() { post(wire::msgVersionMismatch()); }
void LinkSender::turnOverAck(std::int16_t player) { post(wire::msgTurnOverAck(player)); }
void LinkSender::linkTest() { post(wire::msgLinkTest(false)); }
void LinkSender::linkTestReply() { post(wire::msgLinkTest(true)); }
void LinkSender::chat(const QString& text) { post(wire::msgChat(text)); }

} // namespace qz
