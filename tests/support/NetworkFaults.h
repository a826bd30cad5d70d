#pragma once

#include "platform/MemoryNetwork.h"
#include "platform/VirtualEventPump.h"

#include <QByteArray>
#include <QStringList>
#include <random>
#include <vector>

namespace qz::test {

// A test layer in front of the in-memory network: loses, repeats or holds
// back datagrams, by rule or at random from a fixed seed, so every run of a
// test meets the same faults.
class NetworkFaults {
public:
    NetworkFaults(platform::VirtualEventPump& pump, platform::MemoryNetwork& network, unsigned seed = 1);
    ~NetworkFaults();
    NetworkFaults(const NetworkFaults&) = delete;
    NetworkFaults& operator=(const NetworkFaults&) = delete;

    static constexpr int kEvery = -1;

    // The next `count` datagrams that match `pattern` (kEvery: all of them).
    // A pattern is the whole text of a datagram, or its beginning followed by "*".
    void lose(const QByteArray& pattern, int count = 1);
    void repeat(const QByteArray& pattern, int count = 1);
    void holdBack(const QByteArray& pattern, double seconds, int count = 1);
    // A datagram that matches `pattern` arrives as `replacement` instead.
    void rewrite(const QByteArray& pattern, const QByteArray& replacement, int count = 1);
    // Every other datagram: lost, repeated or held back (up to `maxDelay`) at random.
    void atRandom(double loseChance, double repeatChance, double maxDelay);
    // No faults from now on.
    void heal();

    // Each datagram sent, with what became of it: "sent", "lost", "repeated", "held".
    QStringList log;
    int lost() const { return lost_; }

private:
    enum class Fault { Lose, Repeat, HoldBack, Rewrite };
    struct Rule {
        Fault fault;
        QByteArray pattern;
        int count;
        double seconds = 0;
        QByteArray replacement = {};
    };

    void route(const platform::Datagram& datagram, quint16 toPort, const platform::MemoryNetwork::Carry& carry);

    platform::VirtualEventPump& pump_;
    platform::MemoryNetwork& network_;
    std::mt19937 random_;
    std::vector<Rule> rules_;
    double loseChance_ = 0;
    double repeatChance_ = 0;
    double maxDelay_ = 0;
    int lost_ = 0;
};

} // namespace qz::test
