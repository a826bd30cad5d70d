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

} // namespace qz::wire
