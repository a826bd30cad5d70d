/*
 * Datagrams go from an endpoint's send through the optional route to carry, which queues the
 * delivery and finds the receiver by port. Endpoints enter and remove themselves in the shared
 * port table through a reference, so the network must outlive them.
 */
#include "platform/MemoryNetwork.h"

#include <QMetaObject>

namespace platform {

const QHostAddress MemoryNetwork::kAddress(QHostAddress::LocalHost);

class MemoryNetwork::Endpoint final : public DatagramEndpoint {
public:
    // This assignment would displace an earlier holder of the port, so bind tests for one first.
    Endpoint(MemoryNetwork& network, quint16 port) : network_(network), port_(port) { network_.bound_[port_] = this; }
    ~Endpoint() override { network_.bound_.erase(port_); }

    void send(const QByteArray& bytes, const QHostAddress& to, quint16 port) override
    {
        network_.send({bytes, kAddress, port_}, to, port);
    }

    void arrive(Datagram datagram) { deliver(std::move(datagram)); }

private:
    MemoryNetwork& network_;
    quint16 port_;
};

std::unique_ptr<DatagramEndpoint> MemoryNetwork::bind(quint16 port)
{
    if (bound_.count(port) != 0)
        throw UdpError(UdpFailure::PortInUse, "UDP port " + std::to_string(port) + " is in use");
    return std::make_unique<Endpoint>(*this, port);
}

void MemoryNetwork::send(const Datagram& datagram, const QHostAddress& to, quint16 toPort)
{
    // Counted before the address check and the route: lost datagrams count too, and one that the
    // route repeats counts once.
    ++sent_;
    if (to != kAddress)
        return;
    if (route_)
        route_(datagram, toPort, [this](const Datagram& copy, quint16 port) { carry(copy, port); });
    else
        carry(datagram, toPort);
}

void MemoryNetwork::carry(const Datagram& datagram, quint16 toPort)
{
    // Looked up on arrival: the port may have closed or opened meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, datagram, toPort] {
            if (auto it = bound_.find(toPort); it != bound_.end())
                it->second->arrive(datagram);
        },
        Qt::QueuedConnection);
}

} // namespace platform
