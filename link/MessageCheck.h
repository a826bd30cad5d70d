#pragma once

#include <QString>
#include <optional>

namespace qz::wire {

struct Message {
    int code = 0;
    // The text after the two code digits.
    QString payload;
};

// The message that `datagram` holds, or nothing when it is not a well-formed
// message of the game: a code from 10 to 29 and a payload that fits it.
std::optional<Message> checkMessage(const QString& datagram);

// True for a master's hello (not the slave's reply): the one message a master
// starts a link with, and so the only one a waiting slave learns its master from.
bool isMastersHello(const Message& message);

// True for what does not belong in a round that this computer is playing
// itself: the deal and the steps of the other computer's round, which only the
// computer whose round it is sends.
bool foreignToOwnRound(const Message& message);

// True for what a master waiting for his slave's reply has no use for: all of
// a game (its rounds, its end, a quit, a new game) and the answers to a
// turn-over request or a connection test, since none of his is out. What
// passes: the reply itself, a hello, the version mismatch, a chat line, a
// connection test to answer and a turn-over request, which he acknowledges
// and no more.
bool foreignToLinkSetUp(const Message& message);

} // namespace qz::wire
