#pragma once

#include "platform/DatagramNetwork.h"

#include <QObject>
#include <functional>
#include <map>

namespace platform {

// A network inside the process, all of it on 127.0.0.1: two programs of one
// test talk through it on the virtual clock. A datagram reaches its port on a
// later pass over pending events, never inside the send; one sent to a port
// that nobody holds, or to another address, is lost as on a real network.
class MemoryNetwork final : public QObject, public DatagramNetwork {
    Q_OBJECT
public:
    static const QHostAddress kAddress;

    std::unique_ptr<DatagramEndpoint> bind(quint16 port) override;

    // Every datagram passes here on its way. The default carries it on at
    // once; a test may drop, repeat or hold it back, and calls `carry` for
    // every copy that is to arrive.
    using Carry = std::function<void(const Datagram& datagram, quint16 toPort)>;
    using Route = std::function<void(const Datagram& datagram, quint16 toPort, const Carry& carry)>;
    void setRoute(Route route) { route_ = std::move(route); }

    int sent() const { return sent_; }

private:
    class Endpoint;
    friend class Endpoint;

    void send(const Datagram& datagram, const QHostAddress& to, quint16 toPort);
    void carry(const Datagram& datagram, quint16 toPort);

    std::map<quint16, Endpoint*> bound_;
    Route route_;
    int sent_ = 0;
};

} // namespace platform
