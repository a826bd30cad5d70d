#include "platform/UdpPort.h"

#include "platform/Cp1252.h"

#include <QHostInfo>
#include <QPointer>

namespace platform {

namespace {

// A peer that floods us while a handler waits must not eat all memory; the
// network may drop datagrams anyway. The game's own messages are short, so
// thousands of them fit.
constexpr std::size_t kMaxQueued = 4096;
constexpr qsizetype kMaxQueuedBytes = 512 * 1024;

int lowSixteenBits(int port)
{
    return port & 0xFFFF;
}

} // namespace

UdpPort::UdpPort(DatagramNetwork& network, QObject* parent) : QObject(parent), network_(network) {}

UdpPort::~UdpPort() = default;

void UdpPort::setActive(bool active)
{
    if (active == Active())
        return;
    if (!active) {
        endpoint_.reset();
        // Not delivered yet, and never will be: the link is off.
        queue_.clear();
        queuedBytes_ = 0;
        emit activeChanged(false);
        return;
    }
    endpoint_ = network_.bind(static_cast<quint16>(localPort_));
    endpoint_->setReceiver([this](Datagram datagram) { arrive(std::move(datagram)); });
    emit activeChanged(true);
}

void UdpPort::setLocalPort(int port)
{
    if (Active())
        throw UdpError(UdpFailure::Other, "LocalPort cannot change while the port is active");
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
            throw UdpError(UdpFailure::UnknownHost, "Not an IPv4 address: " + text.toStdString());
    } else {
        const QHostInfo info = QHostInfo::fromName(text);
        bool found = false;
        for (const QHostAddress& address : info.addresses())
            if (asIPv4(address, resolved)) {
                found = true;
                break;
            }
        if (!found)
            throw UdpError(UdpFailure::UnknownHost, "Cannot resolve host " + text.toStdString());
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
        throw UdpError(UdpFailure::NotActive, "Cannot send: the UDP port is not active");
    if (text.isEmpty())
        return;
    if (!remoteHostSet_)
        throw UdpError(UdpFailure::SendFailed, "Cannot send: no remote host");
    endpoint_->send(toCp1252(text), remoteHost_, static_cast<quint16>(remotePort_));
}

void UdpPort::arrive(Datagram datagram)
{
    if (datagram.bytes.size() > MaxDatagramSize || !mayBeFromPeer(datagram) || queue_.size() >= kMaxQueued ||
        queuedBytes_ + datagram.bytes.size() > kMaxQueuedBytes)
        return;
    // Kept as it came, one byte a character, until its delivery.
    queuedBytes_ += datagram.bytes.size();
    queue_.push_back(std::move(datagram));
    scheduleDelivery();
}

bool UdpPort::mayBeFromPeer(const Datagram& datagram) const
{
    // Once the peer is known nobody else gets a place in the queue, so a
    // stranger's flood cannot crowd out the opponent's datagrams.
    if (!remoteHostSet_ || remotePort_ == 0)
        return true;
    return datagram.sourcePort == remotePort_ && datagram.source == remoteHost_;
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
        const Datagram next = std::move(queue_.front());
        queue_.pop_front();
        queuedBytes_ -= next.bytes.size();
        emit DataIn(fromCp1252(next.bytes), next.source.toString(), static_cast<qint16>(next.sourcePort));
        if (!alive)
            return;
    }
    delivering_ = false;
}

} // namespace platform
