#pragma once

#include "platform/DatagramNetwork.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <cstdint>
#include <deque>
#include <memory>

namespace platform {

// The UDP datagram control of the main window, over IPv4. Text travels as
// Windows-1252, one byte per character. DataIn comes once per datagram, in
// arrival order, and never inside another DataIn of the same control: what
// arrives while a handler runs (pauses and modal windows included) waits in a
// queue until it returns.
class UdpPort : public QObject {
    Q_OBJECT
public:
    // Longer datagrams are dropped whole.
    static constexpr qint64 MaxDatagramSize = 2048;

    explicit UdpPort(DatagramNetwork& network = socketNetwork(), QObject* parent = nullptr);
    ~UdpPort() override;

    bool Active() const { return endpoint_ != nullptr; }
    // True binds LocalPort on every local IPv4 address and starts delivery;
    // false closes the port and drops what has not been delivered yet.
    void setActive(bool active);

    int LocalPort() const { return localPort_; }
    void setLocalPort(int port);

    // "" until set; afterwards the resolved address as dotted text.
    QString RemoteHost() const;
    // Dotted text or a host name, resolved at once (a name lookup blocks).
    void setRemoteHost(const QString& host);

    int RemotePort() const { return remotePort_; }
    void setRemotePort(int port);

    // One datagram per assignment to RemoteHost:RemotePort; "" sends nothing.
    void setDataToSend(const QString& text);

    // Datagrams that arrived but were not yet handed to DataIn.
    int pendingDeliveries() const { return static_cast<int>(queue_.size()); }

signals:
    void DataIn(const QString& datagram, const QString& sourceAddress, qint16 sourcePort);
    void activeChanged(bool active);

private:
    void arrive(Datagram datagram);
    bool mayBeFromPeer(const Datagram& datagram) const;
    void scheduleDelivery();
    void deliverQueued();

    DatagramNetwork& network_;
    std::unique_ptr<DatagramEndpoint> endpoint_;
    std::deque<Datagram> queue_;
    qsizetype queuedBytes_ = 0;
    int localPort_ = 0;
    bool remoteHostSet_ = false;
    QHostAddress remoteHost_;
    int remotePort_ = 0;
    bool delivering_ = false;
    bool deliveryPosted_ = false;
};

} // namespace platform
