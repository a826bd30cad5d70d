/*
 * Finds an IPv4 address under which other computers can reach this one. Setting a host name starts
 * a lookup in the resolver; its answer arrives later, is filtered together with the interface
 * addresses, and is stored before LookupComplete goes out. The resolver is held by reference and
 * must outlive the AddressLookup.
 */
#include "platform/AddressLookup.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QPointer>

namespace platform {

namespace {

// 0.0.0.0 is what a lookup reports for no address: it names no computer.
bool reachableIPv4(const QHostAddress& address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()
        && address != QHostAddress(QHostAddress::AnyIPv4);
}

class SystemResolver final : public HostResolver {
public:
    QString localHostName() override { return QHostInfo::localHostName(); }

    void lookup(const QString& name, std::function<void(QList<QHostAddress>)> done) override
    {
        // A failed lookup gives an empty list, so done still runs. With qApp as context the answer
        // is handled in the application's thread.
        QHostInfo::lookupHost(name, qApp, [done = std::move(done)](const QHostInfo& info) { done(info.addresses()); });
    }

    QList<QHostAddress> interfaceAddresses() override
    {
        QList<QHostAddress> found;
        for (const QNetworkInterface& face : QNetworkInterface::allInterfaces()) {
            const auto flags = face.flags();
            if (!flags.testFlag(QNetworkInterface::IsUp) || flags.testFlag(QNetworkInterface::IsLoopBack))
                continue;
            for (const QNetworkAddressEntry& entry : face.addressEntries())
                if (reachableIPv4(entry.ip()))
                    found << entry.ip();
        }
        return found;
    }
};

} // namespace

HostResolver& systemResolver()
{
    static SystemResolver resolver;
    return resolver;
}

QString reachableAddress(const QList<QHostAddress>& hostAddresses, const QList<QHostAddress>& interfaceAddresses)
{
    // Host addresses go first. A host name that maps only to loopback falls through to the
    // interfaces.
    for (const QList<QHostAddress>* list : {&hostAddresses, &interfaceAddresses})
        for (const QHostAddress& address : *list)
            if (reachableIPv4(address))
                return address.toString();
    return QStringLiteral("0.0.0.0");
}

AddressLookup::AddressLookup(HostResolver& resolver, QObject* parent) : QObject(parent), resolver_(resolver) {}

QString AddressLookup::LocalHostName() const
{
    return resolver_.localHostName();
}

void AddressLookup::setHostToResolve(const QString& name)
{
    hostToResolve_ = name;
    // Each call takes a new number: after two quick calls the first answer carries 1 while
    // lookupNumber_ is 2, and is dropped.
    const unsigned number = ++lookupNumber_;
    resolver_.lookup(name, [this, alive = QPointer<AddressLookup>(this), number](const QList<QHostAddress>& found) {
        // alive must be tested first, because reading lookupNumber_ goes through this, which may
        // have been deleted during the lookup.
        if (!alive || number != lookupNumber_)
            return;
        resolvedAddress_ = reachableAddress(found, resolver_.interfaceAddresses());
        emit LookupComplete();
    });
}

} // namespace platform
