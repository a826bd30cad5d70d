#pragma once

#include <QString>
#include <cstdint>

namespace platform {
class UdpPort;
}

namespace qz {

struct GameState;

// The outgoing side of the link: one call per message, and each decides
// itself whether anything goes out. Nothing does while the UDP control is
// off (the chat box and the Test button can still be used after a drop), and
// a send that fails is lost like a lost datagram: the game goes on. The moves
// of a round go out only in a linked game.
class LinkSender {
public:
    LinkSender(const GameState& g, platform::UdpPort& udp) : g_(g), udp_(udp) {}

    // The moves of a round, in a linked game.
    void playerName(const QString& nameBoxText);
    void deal(const QString& dealText);
    void statusText(const QString& statusLine);
    void roundBegun();
    void pick(std::int16_t pieceIndex, std::int16_t pickNumber);
    void timeCell(std::int16_t cell);
    void floaterMove(std::int16_t fromSlot, std::int16_t toSlot);
    void scoreText(const QString& scoreLabel);
    void extraLife(std::int16_t lives);
    void roundNumber(std::int16_t round);
    void lifeLost(std::int16_t lifeImage, std::int16_t livesLeft);
    void turnStats(std::int32_t hits, std::int32_t misses, std::int32_t score);
    void turnOverRequest(std::int16_t nextPlayer, std::int16_t livesOfPlayer);
    void gameOver();
    void newGame();
    void quit();

    // The link's own exchanges, whatever the game.
    void hello();
    void helloReply();
    void versionMismatch();
    void turnOverAck(std::int16_t player);
    void linkTest();
    void linkTestReply();
    void chat(const QString& text);

private:
    void roundMove(const QString& message);
    void post(const QString& message);

    const GameState& g_;
    platform::UdpPort& udp_;
};

} // namespace qz
