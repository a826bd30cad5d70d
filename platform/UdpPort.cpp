#include "platform/UdpPort.h"

#include "platform/Cp1252.h"

#include <QHostInfo>
#include <QNetworkDatagram>
#include <QPointer>
#include <QUdpSocket>

namespace platform {

namespace {

// A peer that floods us while a handler waits must not eat all memory; the
// network may drop datagrams anyway.
constexpr std::size_t kMaxQueued = 4096;
constexpr int kMaxReadsPerWakeUp = 64;

int lowSixteenBits(int port)
{
    return port & 0xFFFF;
}

// An IPv4 address, also when it comes wrapped as IPv4-mapped IPv6.
bool asIPv4(const QHostAddress& address, QHostAddress& out)
{
    bool ok = false;
    const quint32 ip = address.toIPv4Address(&ok);
    if (ok)
        out = QHostAddress(ip);
    return ok;
}

} // namespace

UdpPort::UdpPort(QObject* parent) : QObject(parent) {}

UdpPort::~UdpPort() = default;

void UdpPort::setActive(bool active)
{
    if (active == Active())
        return;
    if (!active) {
        socket_->close();
        socket_.reset();
        // Not delivered yet, and never will be: the link is off.
        queue_.clear();
        return;
    }
    auto socket = std::make_unique<QUdpSocket>();
    // No address sharing: a port in use must be refused, not silently shared.
    // Qt allows broadcast on every UDP socket it opens.
    if (!socket->bind(QHostAddress::AnyIPv4, static_cast<quint16>(localPort_), QAbstractSocket::DontShareAddress))
        throw UdpError("Cannot open UDP port " + std::to_string(localPort_) + ": " +
                       socket->errorString().toStdString());
    connect(socket.get(), &QUdpSocket::readyRead, this, &UdpPort::readArrivals);
    socket_ = std::move(socket);
}

void UdpPort::setLocalPort(int port)
{
    if (Active())
        throw UdpError("LocalPort cannot change while the port is active");
    localPort_ = lowSixteenBits(port);
}

QString UdpPort::RemoteHost() const
{
    return remoteHostSet_ ? remoteHost_.toString() : QString();
}

void UdpPort::setRemoteHost(const QString& host)
{
    const QString text = host.trimmed();
    QHostAddress resolved;
    if (text.isEmpty()) {
        resolved = QHostAddress(QHostAddress::AnyIPv4);
    } else if (QHostAddress literal; literal.setAddress(text)) {
        if (!asIPv4(literal, resolved))
            throw UdpError("Not an IPv4 address: " + text.toStdString());
    } else {
        const QHostInfo info = QHostInfo::fromName(text);
        bool found = false;
        for (const QHostAddress& address : info.addresses())
            if (asIPv4(address, resolved)) {
                found = true;
                break;
            }
        if (!found)
            throw UdpError("Cannot resolve host " + text.toStdString());
    }
    remoteHost_ = resolved;
    remoteHostSet_ = true;
}

void UdpPort::setRemotePort(int port)
{
    remotePort_ = lowSixteenBits(port);
}

void UdpPort::setDataToSend(const QString& text)
{
    if (!Active())
        throw UdpError("Cannot send: the UDP port is not active");
    if (text.isEmpty())
        return;
    if (!remoteHostSet_)
        throw UdpError("Cannot send: no remote host");
    const QByteArray bytes = toCp1252(text);
    const qint64 sent = socket_->writeDatagram(bytes, remoteHost_, static_cast<quint16>(remotePort_));
    if (sent != bytes.size())
        throw UdpError("Cannot send to " + remoteHost_.toString().toStdString() + ":" + std::to_string(remotePort_) +
                       ": " + socket_->errorString().toStdString());
}

void UdpPort::readArrivals()
{
    // One readyRead may stand for several datagrams. A flood is read in
    // portions so that timers and input keep their turn; every read lets the
    // socket report the rest.
    for (int read = 0; read < kMaxReadsPerWakeUp && socket_ && socket_->hasPendingDatagrams(); ++read) {
        const qint64 size = socket_->pendingDatagramSize();
        if (size < 0 || size > MaxDatagramSize) {
            socket_->receiveDatagram(0); // discards it whole
            continue;
        }
        const QNetworkDatagram datagram = socket_->receiveDatagram(size);
        QHostAddress source;
        if (!datagram.isValid() || queue_.size() >= kMaxQueued || !asIPv4(datagram.senderAddress(), source))
            continue;
        const auto port = static_cast<quint16>(datagram.senderPort());
        queue_.push_back({fromCp1252(datagram.data()), source.toString(), static_cast<qint16>(port)});
    }
    if (!queue_.empty())
        scheduleDelivery();
}

void UdpPort::scheduleDelivery()
{
    // A delivery that is running takes what was queued meanwhile once its handler returns.
    if (delivering_ || deliveryPosted_)
        return;
    deliveryPosted_ = true;
    // Delivered from the event queue, never from inside the socket's own
    // signal: a handler may pause, open a window or close the port.
    QMetaObject::invokeMethod(this, &UdpPort::deliverQueued, Qt::QueuedConnection);
}

void UdpPort::deliverQueued()
{
    deliveryPosted_ = false;
    if (delivering_)
        return;
    const QPointer<UdpPort> alive(this);
    delivering_ = true;
    while (!queue_.empty()) {
        const Arrival next = std::move(queue_.front());
        queue_.pop_front();
        emit DataIn(next.datagram, next.sourceAddress, next.sourcePort);
        if (!alive)
            return;
    }
    delivering_ = false;
}

} // namespace platform
