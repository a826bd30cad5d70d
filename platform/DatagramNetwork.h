#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

// Why the UDP control refused something.
enum class UdpFailure {
    PortInUse,
    // A port below 1024 without the right to bind it.
    NoPermission,
    UnknownHost,
    NotActive,
    SendFailed,
    Other,
};

// What the UDP control refuses: thrown by the operation that failed.
class UdpError : public std::runtime_error {
public:
    UdpError(UdpFailure failure, const std::string& what) : std::runtime_error(what), failure_(failure) {}
    UdpFailure failure() const { return failure_; }

private:
    UdpFailure failure_;
};

struct Datagram {
    QByteArray bytes;
    QHostAddress source; // IPv4
    quint16 sourcePort = 0;
};

// One UDP port, bound on every local IPv4 address.
class DatagramEndpoint {
public:
    virtual ~DatagramEndpoint() = default;

    // Sends one datagram; throws UdpError when it cannot go.
    virtual void send(const QByteArray& bytes, const QHostAddress& to, quint16 port) = 0;

    // Gets every datagram that arrives, from the event loop, never from inside send().
    void setReceiver(std::function<void(Datagram)> receiver) { receiver_ = std::move(receiver); }

protected:
    void deliver(Datagram datagram)
    {
        if (receiver_)
            receiver_(std::move(datagram));
    }

private:
    std::function<void(Datagram)> receiver_;
};

// Where the UDP control opens its port: the computer's own network, or in
// tests a network inside the process.
class DatagramNetwork {
public:
    virtual ~DatagramNetwork() = default;
    // Throws UdpError when the port cannot be had (in use, no right to it).
    virtual std::unique_ptr<DatagramEndpoint> bind(quint16 port) = 0;
};

// UDP sockets over IPv4.
DatagramNetwork& socketNetwork();

// True, with the plain IPv4 address in `out`, when `address` is one, also
// when it comes wrapped as IPv4-mapped IPv6.
bool asIPv4(const QHostAddress& address, QHostAddress& out);

} // namespace platform
