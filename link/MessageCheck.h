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

} // namespace qz::wire
