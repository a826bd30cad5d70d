#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

namespace platform {

// How a host name becomes addresses, and which addresses the computer's
// interfaces have: the system's, or a test's.
class HostResolver {
public:
    virtual ~HostResolver() = default;
    virtual QString localHostName() = 0;
    // Calls `done` once, from the event loop, with the addresses found (maybe none).
    virtual void lookup(const QString& name, std::function<void(QList<QHostAddress>)> done) = 0;
    // The IPv4 addresses of the interfaces that are up, loopback ones left out.
    virtual QList<QHostAddress> interfaceAddresses() = 0;
};

HostResolver& systemResolver();

// The address another computer can reach: the first IPv4 address of the host
// name that is neither a loopback one nor 0.0.0.0, else the first such of an
// interface, else "0.0.0.0".
QString reachableAddress(const QList<QHostAddress>& hostAddresses, const QList<QHostAddress>& interfaceAddresses);

// The address-lookup control of the main window: this computer's host name,
// and a lookup of its address that ends in LookupComplete.
class AddressLookup : public QObject {
    Q_OBJECT
public:
    explicit AddressLookup(HostResolver& resolver = systemResolver(), QObject* parent = nullptr);

    bool LookupFlag() const { return lookupFlag_; }
    void setLookupFlag(bool flag) { lookupFlag_ = flag; }
    QString LocalHostName() const;
    QString HostToResolve() const { return hostToResolve_; }
    // Starts the lookup of `name`; LookupComplete follows, address or not.
    void setHostToResolve(const QString& name);
    // Dotted text, or "0.0.0.0" when the lookup found none.
    QString ResolvedAddress() const { return resolvedAddress_; }

signals:
    void LookupComplete();

private:
    HostResolver& resolver_;
    bool lookupFlag_ = false;
    QString hostToResolve_;
    QString resolvedAddress_ = QStringLiteral("0.0.0.0");
    // Only the newest lookup reports.
    unsigned lookupNumber_ = 0;
};

} // namespace platform
