#include "platform/DatagramNetwork.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

namespace platform {

namespace {

// One readyRead may stand for many datagrams; a flood is read in portions so
// that timers and input keep their turn. Every read lets the socket report the rest.
constexpr int kMaxReadsPerWakeUp = 64;

UdpFailure bindFailure(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::AddressInUseError:
        return UdpFailure::PortInUse;
    case QAbstractSocket::SocketAccessError:
        return UdpFailure::NoPermission;
    default:
        return UdpFailure::Other;
    }
}

class SocketEndpoint final : public DatagramEndpoint {
public:
    explicit SocketEndpoint(quint16 port)
    {
        // No address sharing: a port in use must be refused, not silently
        // shared. Qt allows broadcast on every UDP socket it opens.
        if (!socket_.bind(QHostAddress::AnyIPv4, port, QAbstractSocket::DontShareAddress))
            throw UdpError(bindFailure(socket_.error()),
                           "Cannot open UDP port " + std::to_string(port) + ": " + socket_.errorString().toStdString());
        QObject::connect(&socket_, &QUdpSocket::readyRead, &socket_, [this] { readArrivals(); });
    }

    void send(const QByteArray& bytes, const QHostAddress& to, quint16 port) override
    {
        const qint64 sent = socket_.writeDatagram(bytes, to, port);
        if (sent != bytes.size())
            throw UdpError(UdpFailure::SendFailed, "Cannot send to " + to.toString().toStdString() + ":" +
                                                       std::to_string(port) + ": " +
                                                       socket_.errorString().toStdString());
    }

private:
    void readArrivals()
    {
        for (int read = 0; read < kMaxReadsPerWakeUp && socket_.hasPendingDatagrams(); ++read) {
            const QNetworkDatagram datagram = socket_.receiveDatagram();
            QHostAddress source;
            if (!datagram.isValid() || !asIPv4(datagram.senderAddress(), source))
                continue;
            deliver({datagram.data(), source, static_cast<quint16>(datagram.senderPort())});
        }
    }

    QUdpSocket socket_;
};

class SocketNetwork final : public DatagramNetwork {
public:
    std::unique_ptr<DatagramEndpoint> bind(quint16 port) override { return std::make_unique<SocketEndpoint>(port); }
};

} // namespace

DatagramNetwork& socketNetwork()
{
    static SocketNetwork network;
    return network;
}

bool asIPv4(const QHostAddress& address, QHostAddress& out)
{
    bool ok = false;
    const quint32 ip = address.toIPv4Address(&ok);
    if (ok)
        out = QHostAddress(ip);
    return ok;
}

} // namespace platform
