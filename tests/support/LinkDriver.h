#pragma once

#include "support/GameDriver.h"
#include "support/TestProgram.h"

#include "platform/MemoryNetwork.h"

#include <QString>
#include <memory>

namespace qz::test {

// What the player chooses in the setup window.
struct SetupAnswer {
    enum class Choice { Local, Slave, Master, Cancel };
    Choice choice = Choice::Local;
    int ownPort = 1;
    int otherPort = 1;
    QString address; // typed over "Enter-Remote-IP#" when not empty
    // Closes by the close box instead of the Ok/Connect button.
    bool closeBox = false;

    static SetupAnswer local() { return {}; }
    static SetupAnswer cancel() { return with(Choice::Cancel); }
    static SetupAnswer slave(int ownPort) { return with(Choice::Slave, ownPort); }
    static SetupAnswer master(int ownPort, int otherPort, const QString& address)
    {
        return with(Choice::Master, ownPort, otherPort, address);
    }
    SetupAnswer byCloseBox() const
    {
        SetupAnswer closed = *this;
        closed.closeBox = true;
        return closed;
    }

private:
    static SetupAnswer with(Choice choice, int ownPort = 1, int otherPort = 1, const QString& address = {})
    {
        SetupAnswer answer;
        answer.choice = choice;
        answer.ownPort = ownPort;
        answer.otherPort = otherPort;
        answer.address = address;
        return answer;
    }
};

// Answers the next setup window as a player would: the option clicks, the
// port pickers' arrows, the address typed, then Ok or Connect.
void answerSetup(platform::VirtualEventPump& pump, const SetupAnswer& answer);

// Closes the next message box; remembers nothing (the pump keeps its texts).
void answerMessageBox(platform::VirtualEventPump& pump);

// The slave as the master's new game leaves it, whatever round of its own was
// under way: a new game's lives, rounds and scores, the old round over (its
// timers off, its begin button gone, its board empty, preferences and help
// open again), the master's deal awaited.
void expectSlaveAwaitsTheNewGamesDeal(TestProgram& slave);

// A master and a slave in one process, on one virtual clock, linked through
// the setup windows over an in-memory network (or the computer's own, for
// `realSockets`), as two players would link them.
class LinkedPair {
public:
    explicit LinkedPair(bool realSockets = false);
    ~LinkedPair();

    // Slave on `slavePort`, then master on `masterPort` aimed at it; runs
    // the hello exchange and the master's first deal, which asks `masterName`.
    void link(const QString& masterName, int masterPort = 1, int slavePort = 2);
    // The master's player sets up a link to the slave's port under
    // `masterName`; returns as his wait for the reply begins.
    void masterConnects(const QString& masterName, int masterPort = 1, int slavePort = 2);
    // Lets `seconds` of virtual time pass.
    void run(double seconds) { pump.runFor(seconds); }
    // Lets the master's round run out: the preview, the round clock, the
    // whistle and the lost life; returns as its turn-over request goes out.
    void masterLosesItsRound();
    // The master's program ends without a word (it crashed, or its quit was
    // lost) and starts again, on the same network, in a folder of its own.
    void restartMaster();

    platform::VirtualEventPump pump;
    platform::MemoryNetwork network;
    std::unique_ptr<TestProgram> master;
    std::unique_ptr<TestProgram> slave;
    GameDriver masterDriver() { return GameDriver(pump, *master); }
    GameDriver slaveDriver() { return GameDriver(pump, *slave); }

private:
    std::unique_ptr<TestProgram> startProgram();

    bool realSockets_;
};

// The slave watches the master's first deal of a new game; when the master
// loses that round, the turn passes and the slave deals the new game's first
// round of its own, its name asked anew.
void expectSlaveDealsItsFirstRoundOfTheNewGame(LinkedPair& pair);

} // namespace qz::test
