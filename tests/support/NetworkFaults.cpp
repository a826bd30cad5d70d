/*
 * Decides what becomes of datagrams that the in-memory network hands to route(). The rule methods
 * only append to rules_; route() obeys the oldest rule that matches and has count left, and a
 * datagram no rule claims goes on to the random draws. Delivery happens only through carry, at
 * once or later from the pump, so losing a datagram means not calling it. The network's route
 * holds a pointer to this object, hence the destructor clears it.
 */
#include "support/NetworkFaults.h"

namespace qz::test {

namespace {
bool matches(const QByteArray& text, const QByteArray& pattern)
{
    // "23*" matches "232101"; a lone "*" matches any text, even an empty one.
    if (pattern.endsWith('*'))
        return text.startsWith(pattern.chopped(1));
    return text == pattern;
}
} // namespace

NetworkFaults::NetworkFaults(platform::VirtualEventPump& pump, platform::MemoryNetwork& network, unsigned seed)
    : pump_(pump), network_(network), random_(seed)
{
    network_.setRoute([this](const platform::Datagram& datagram, quint16 toPort,
                             const platform::MemoryNetwork::Carry& carry) { route(datagram, toPort, carry); });
}

NetworkFaults::~NetworkFaults()
{
    network_.setRoute({});
}

void NetworkFaults::lose(const QByteArray& pattern, int count)
{
    rules_.push_back({Fault::Lose, pattern, count});
}

void NetworkFaults::repeat(const QByteArray& pattern, int count)
{
    rules_.push_back({Fault::Repeat, pattern, count});
}

void NetworkFaults::holdBack(const QByteArray& pattern, double seconds, int count)
{
    rules_.push_back({Fault::HoldBack, pattern, count, seconds});
}

void NetworkFaults::rewrite(const QByteArray& pattern, const QByteArray& replacement, int count)
{
    rules_.push_back({Fault::Rewrite, pattern, count, 0, replacement});
}

void NetworkFaults::atRandom(double loseChance, double repeatChance, double maxDelay)
{
    loseChance_ = loseChance;
    repeatChance_ = repeatChance;
    maxDelay_ = maxDelay;
}

// Datagrams already held in the pump still arrive later, and the log and the lost count stay as
// they are.
void NetworkFaults::heal()
{
    rules_.clear();
    atRandom(0, 0, 0);
}

void NetworkFaults::route(const platform::Datagram& datagram, quint16 toPort,
                          const platform::MemoryNetwork::Carry& carry)
{
    const QString text = QString::fromLatin1(datagram.bytes);
    for (Rule& rule : rules_) {
        if (rule.count == 0 || !matches(datagram.bytes, rule.pattern))
            continue;
        // A count of kEvery (-1) is not lowered, so it does not run out; a used-up rule stays in
        // the list at 0 and is skipped.
        if (rule.count > 0)
            --rule.count;
        switch (rule.fault) {
        case Fault::Lose:
            ++lost_;
            log << text + QStringLiteral(" lost");
            return;
        case Fault::Repeat:
            log << text + QStringLiteral(" repeated");
            carry(datagram, toPort);
            carry(datagram, toPort);
            return;
        case Fault::HoldBack:
            log << text + QStringLiteral(" held");
            // Captured by value, since the references are only good during this call.
            pump_.after(rule.seconds, [carry, datagram, toPort] { carry(datagram, toPort); });
            return;
        case Fault::Rewrite: {
            log << text + QStringLiteral(" rewritten");
            platform::Datagram changed = datagram;
            changed.bytes = rule.replacement;
            carry(changed, toPort);
            return;
        }
        }
    }
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    if (chance(random_) < loseChance_) {
        ++lost_;
        log << text + QStringLiteral(" lost");
        return;
    }
    const int copies = chance(random_) < repeatChance_ ? 2 : 1;
    // One delay serves both copies: with maxDelay_ 2 and a draw of 0.25, each arrives after 0.5
    // seconds. With maxDelay_ 0 nothing is drawn, which shifts the random sequence for later
    // datagrams.
    const double delay = maxDelay_ > 0 ? chance(random_) * maxDelay_ : 0.0;
    log << text + (copies == 2 ? QStringLiteral(" repeated") : delay > 0 ? QStringLiteral(" held") : QStringLiteral(" sent"));
    for (int copy = 0; copy < copies; ++copy) {
        if (delay > 0)
            pump_.after(delay, [carry, datagram, toPort] { carry(datagram, toPort); });
        else
            carry(datagram, toPort);
    }
}

} // namespace qz::test
