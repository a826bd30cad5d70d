// The UDP control over loopback: its properties, what goes on the wire, and
// how arriving datagrams reach DataIn (whole, in order, one at a time).
#include "link/LinkControls.h"
#include "link/WireMessages.h"
#include "platform/Form.h"
#include "platform/MemoryNetwork.h"
#include "platform/UdpPort.h"
#include "platform/VirtualEventPump.h"
#include "support/TestProgram.h"

#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>
#include <functional>
#include <optional>

using platform::UdpError;
using platform::UdpPort;
using platform::VirtualEventPump;

namespace {

const QHostAddress kLoopback(QHostAddress::LocalHost);
const QString kLoopbackText = QStringLiteral("127.0.0.1");

struct Arrival {
    QString datagram;
    QString sourceAddress;
    // Holds the port as the signal delivers it, in a signed 16-bit value, so ports above 32767
    // read negative: 40000 arrives as -25536.
    qint16 sourcePort = 0;
};

// Loopback datagrams are readable as soon as the send returns; a bounded
// number of event passes hands them on.
bool settle(VirtualEventPump& pump, const std::function<bool()>& done)
{
    // The condition is tested before each pass, so one that already holds costs no event
    // processing. The bound makes a missing datagram end in a failed test, not a hang.
    for (int pass = 0; pass < 1000; ++pass) {
        if (done())
            return true;
        pump.processPendingEventsOnce();
    }
    // The last pass may be the one that fulfils the condition, so it is tested once more.
    return done();
}

// Binds `socket` to a free loopback port in [low, high].
bool bindInRange(QUdpSocket& socket, int low, int high)
{
    // The counter is an int because high may be 65535; a 16-bit counter would wrap to 0 after that
    // and the loop would not end.
    for (int port = low; port <= high; ++port)
        if (socket.bind(kLoopback, static_cast<quint16>(port), QAbstractSocket::DontShareAddress))
            return true;
    return false;
}

// A port that nobody held a moment ago.
quint16 freePort()
{
    QUdpSocket probe;
    // Port 0 lets the system choose. Probing all IPv4 addresses without sharing rules out ports
    // that are held on just one of them.
    if (!probe.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress))
        return 0;
    // The number is read while the probe is still bound. Its destructor closes the socket on
    // return, which releases the port for the caller.
    return probe.localPort();
}

// Switches the control on at a free port; another program may take a port
// between the probe and the bind, so a few tries.
bool activateOnFreePort(UdpPort& port)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        // The port is set before switching on, because an active control refuses a new local port.
        // A failed try leaves the control off, so the next round can set another one. The call
        // stands outside the try block, so handing in a control that is already active throws.
        port.setLocalPort(freePort());
        try {
            port.setActive(true);
            return true;
        } catch (const UdpError&) {
        }
    }
    return false;
}

// Gives the value DataIn reports for a port: up to 32767 it is unchanged, above that 65536 is
// subtracted, so 50000 becomes -15536.
qint16 signedPort(quint16 port)
{
    return static_cast<qint16>(port);
}

// A raw socket on the other end of the wire.
class Peer {
public:
    // A constructor cannot return the outcome of the bind, so it is kept in `bound`, which tests
    // check before they rely on the peer.
    Peer() { bound = socket.bind(kLoopback, 0, QAbstractSocket::DontShareAddress); }

    quint16 port() const { return socket.localPort(); }

    void send(const QByteArray& bytes, const UdpPort& to)
    {
        // The control's port is read anew for each send, so a peer keeps reaching a control whose
        // local port has changed.
        socket.writeDatagram(bytes, kLoopback, static_cast<quint16>(to.LocalPort()));
    }

    // Every datagram up to and including the first one that equals `last`.
    QList<QByteArray> receiveThrough(const QByteArray& last)
    {
        QList<QByteArray> seen;
        for (int pass = 0; pass < 1000; ++pass) {
            while (socket.hasPendingDatagrams()) {
                // An empty datagram is recorded too, as an empty entry, so it cannot slip past a
                // comparison of the whole list.
                seen << socket.receiveDatagram().data();
                if (seen.last() == last)
                    return seen;
            }
            QCoreApplication::processEvents();
        }
        // When `last` never came, the caller gets what did arrive, and its comparison fails with
        // that list in the message.
        return seen;
    }

    QUdpSocket socket;
    bool bound = false;
};

// A control on a free port, aimed at the peer, recording what it delivers.
struct Fixture {
    // A constructor cannot fail a Qt test, so the outcome goes into `ready` and each test verifies
    // it first. The control is already listening when the peer's address and port are set; only
    // the local port is locked while active.
    Fixture()
    {
        ready = peer.bound && activateOnFreePort(port);
        port.setRemoteHost(kLoopbackText);
        port.setRemotePort(peer.port());
        // The arrival is stored before the hook runs, so a hook already finds its own datagram in
        // `arrivals`. Qt calls slots in the order they were connected, so slots that a test adds
        // later also run after this recording. The lambda holds `this`, so a Fixture must stay
        // where it was built.
        QObject::connect(&port, &UdpPort::DataIn, [this](const QString& datagram, const QString& address, qint16 source) {
            arrivals.push_back({datagram, address, source});
            if (onDataIn)
                onDataIn(datagram);
        });
    }

    QStringList texts() const
    {
        QStringList out;
        for (const Arrival& a : arrivals)
            out << a.datagram;
        return out;
    }

    // Waits for at least `count` arrivals in total since the fixture was built, not for new ones.
    // A surplus passes here, so tests compare the exact list or size afterwards.
    bool settleCount(qsizetype count)
    {
        return settle(pump, [&] { return arrivals.size() >= count; });
    }

    // Members are built in this order and destroyed in reverse, so the pump exists before the
    // control and outlives it.
    VirtualEventPump pump;
    Peer peer;
    UdpPort port;
    bool ready = false;
    QList<Arrival> arrivals;
    // Optional extra step for each arrival; while it is empty, arrivals are only recorded.
    std::function<void(const QString&)> onDataIn;
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without the ending runs once per row. The class has no fields: each test builds
// its own controls and sockets, so no state passes from one to the next.
class UdpPortTest : public QObject {
    Q_OBJECT
private slots:
    // Properties
    void readsBeforeAnythingIsSet();
    void portsKeepLowSixteenBits_data();
    void portsKeepLowSixteenBits();
    void remoteHostReadsBackDotted_data();
    void remoteHostReadsBackDotted();
    void unresolvableHostIsRefused_data();
    void unresolvableHostIsRefused();
    void localPortRefusedWhileActive();
    void portInUseIsRefused();
    void switchingOffFreesThePort();

    // Sending
    void eachAssignmentIsOneDatagram_data();
    void eachAssignmentIsOneDatagram();
    void emptyTextSendsNothing();
    void sendWhileInactiveIsRefused();
    void sendThatCannotGoIsRefused();

    // Receiving
    void arrivalCarriesTextAndSender();
    void sourcePortArrivesSigned_data();
    void sourcePortArrivesSigned();
    void emptyDatagramArrivesAsEmptyText();
    void sizeLimit_data();
    void sizeLimit();
    void severalDatagramsInOneWakeUp();
    void arrivalOrderIsKept();
    void longBacklogIsReadInPortions();
    void noNestingWhileHandlerPauses();
    void noNestingWhileHandlerShowsModalWindow();
    void switchingOffInHandlerDropsQueued();
    void strangersFloodDoesNotCrowdOutThePeer();
    void switchedOnAgainDeliversAnew();
    void twoControlsTalkOverLoopback();

    // The program's sends
    void programSendIsSkippedWhileLinkOff();
    void programSendGoesOutWhileLinkOn();
    void programSendSwallowsErrors();
};

// An unset host reads as empty text, while assigning an empty host reads back as 0.0.0.0. Code can
// therefore tell a control that has no peer yet, as the slave in twoControlsTalkOverLoopback does.
void UdpPortTest::readsBeforeAnythingIsSet()
{
    UdpPort port;
    QVERIFY(!port.Active());
    QCOMPARE(port.RemoteHost(), QString());
    QCOMPARE(port.RemotePort(), 0);
    QCOMPARE(port.LocalPort(), 0);
}

void UdpPortTest::portsKeepLowSixteenBits_data()
{
    QTest::addColumn<int>("assigned");
    QTest::addColumn<int>("reads");
    QTest::newRow("small") << 5 << 5;
    QTest::newRow("highest") << 65535 << 65535;
    // 70000 - 65536 = 4464. Out-of-range values wrap and are not refused; in the same way -1
    // becomes 65535.
    QTest::newRow("70000") << 70000 << 4464;
    QTest::newRow("65536") << 65536 << 0;
    QTest::newRow("minus one") << -1 << 65535;
}

void UdpPortTest::portsKeepLowSixteenBits()
{
    QFETCH(int, assigned);
    QFETCH(int, reads);
    UdpPort port;
    port.setRemotePort(assigned);
    port.setLocalPort(assigned);
    QCOMPARE(port.RemotePort(), reads);
    QCOMPARE(port.LocalPort(), reads);
}

void UdpPortTest::remoteHostReadsBackDotted_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("reads");
    QTest::newRow("dotted") << QStringLiteral("192.168.1.20") << QStringLiteral("192.168.1.20");
    QTest::newRow("loopback") << kLoopbackText << kLoopbackText;
    QTest::newRow("host name") << QStringLiteral("localhost") << kLoopbackText;
    QTest::newRow("blanks around") << QStringLiteral(" 10.1.2.3 ") << QStringLiteral("10.1.2.3");
    // An IPv4 address wrapped in IPv6 notation is unwrapped and accepted, unlike ::1, which has no
    // IPv4 form and is refused.
    QTest::newRow("mapped into IPv6") << QStringLiteral("::ffff:192.168.0.7") << QStringLiteral("192.168.0.7");
    QTest::newRow("empty") << QString() << QStringLiteral("0.0.0.0");
}

void UdpPortTest::remoteHostReadsBackDotted()
{
    QFETCH(QString, host);
    QFETCH(QString, reads);
    UdpPort port;
    port.setRemoteHost(host);
    QCOMPARE(port.RemoteHost(), reads);
}

void UdpPortTest::unresolvableHostIsRefused_data()
{
    // Names that fail before any name server is asked, so the test never waits.
    QTest::addColumn<QString>("host");
    QTest::newRow("empty label") << QStringLiteral("no..such..host");
    QTest::newRow("leading dot") << QStringLiteral(".example..");
    QTest::newRow("IPv6 only") << QStringLiteral("::1");
}

// The refusal is tried twice, on a fresh control and after a good address, to show that a failed
// assignment keeps the earlier value and does not clear it.
void UdpPortTest::unresolvableHostIsRefused()
{
    QFETCH(QString, host);
    UdpPort port;
    QVERIFY_THROWS_EXCEPTION(UdpError, port.setRemoteHost(host));
    QCOMPARE(port.RemoteHost(), QString());
    port.setRemoteHost(QStringLiteral("10.0.0.1"));
    QVERIFY_THROWS_EXCEPTION(UdpError, port.setRemoteHost(host));
    QCOMPARE(port.RemoteHost(), QStringLiteral("10.0.0.1"));
}

void UdpPortTest::localPortRefusedWhileActive()
{
    UdpPort port;
    QVERIFY(activateOnFreePort(port));
    const int bound = port.LocalPort();
    // The refusal must leave both the port number and the active state as they were. The same
    // assignment is accepted below once the control is off.
    QVERIFY_THROWS_EXCEPTION(UdpError, port.setLocalPort(bound + 1));
    QCOMPARE(port.LocalPort(), bound);
    QVERIFY(port.Active());
    port.setActive(false);
    port.setLocalPort(bound + 1);
    QCOMPARE(port.LocalPort(), bound + 1);
}

void UdpPortTest::portInUseIsRefused()
{
    QUdpSocket holder;
    // Held on all IPv4 addresses and unshared, so the control's bind to the same port has to
    // collide.
    QVERIFY(holder.bind(QHostAddress::AnyIPv4, 0, QAbstractSocket::DontShareAddress));
    UdpPort port;
    port.setLocalPort(holder.localPort());
    QVERIFY_THROWS_EXCEPTION(UdpError, port.setActive(true));
    QVERIFY(!port.Active());

    // A second control on the same port is refused just the same.
    UdpPort first;
    QVERIFY(activateOnFreePort(first));
    UdpPort second;
    second.setLocalPort(first.LocalPort());
    QVERIFY_THROWS_EXCEPTION(UdpError, second.setActive(true));
    QVERIFY(!second.Active());
    // The failed attempt by the second control must not disturb the one that holds the port.
    QVERIFY(first.Active());
}

void UdpPortTest::switchingOffFreesThePort()
{
    UdpPort port;
    QVERIFY(activateOnFreePort(port));
    port.setActive(true); // already on: nothing changes
    QVERIFY(port.Active());
    port.setActive(false);
    QVERIFY(!port.Active());
    // Switching off twice is harmless, just like switching on twice.
    port.setActive(false);
    QUdpSocket next;
    // An exclusive bind succeeds only if the control has really let go of the port. LocalPort
    // still reads the old number after switching off.
    QVERIFY(next.bind(QHostAddress::AnyIPv4, static_cast<quint16>(port.LocalPort()), QAbstractSocket::DontShareAddress));
}

// Text travels as one byte per character in Windows code page 1252: é is E9, the euro sign 80, the
// curly quotes 91 and 92. A character outside that page goes out as a question mark.
void UdpPortTest::eachAssignmentIsOneDatagram_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("pick") << QStringLiteral("14072") << QByteArray("14072");
    QTest::newRow("accented name") << QStringLiteral("12Zoé") << QByteArray("12Zo\xe9");
    // The literal is split because a hex escape takes in every hex digit that follows; unsplit,
    // the 5 would become part of the escape.
    QTest::newRow("euro sign") << QStringLiteral("10€5") << QByteArray("10\x80" "5");
    QTest::newRow("curly quotes") << QStringLiteral("10‘x’") << QByteArray("10\x91x\x92");
    QTest::newRow("two lines") << QStringLiteral("10a\r\nb") << QByteArray("10a\r\nb");
    QTest::newRow("not in the code page") << QStringLiteral("10ж") << QByteArray("10?");
    // 3002 bytes go out whole. The 2048-byte limit that sizeLimit checks applies to arriving
    // datagrams only.
    QTest::newRow("over the receive limit") << QStringLiteral("10") + QString(3000, QLatin1Char('x'))
                                            << QByteArray("10") + QByteArray(3000, 'x');
}

void UdpPortTest::eachAssignmentIsOneDatagram()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    Fixture f;
    QVERIFY(f.ready);
    f.port.setDataToSend(text);
    // The marker closes the list: with exactly two entries received, the text was neither split
    // nor joined with the next one, and nothing extra was sent.
    f.port.setDataToSend(QStringLiteral("END"));
    QCOMPARE(f.peer.receiveThrough("END"), (QList<QByteArray>{bytes, "END"}));
}

void UdpPortTest::emptyTextSendsNothing()
{
    Fixture f;
    QVERIFY(f.ready);
    // Both a null string and an empty one are tried. The markers after them show that neither put
    // an empty datagram on the wire.
    f.port.setDataToSend(QString());
    f.port.setDataToSend(QStringLiteral("13"));
    f.port.setDataToSend(QStringLiteral(""));
    f.port.setDataToSend(QStringLiteral("END"));
    QCOMPARE(f.peer.receiveThrough("END"), (QList<QByteArray>{"13", "END"}));
}

void UdpPortTest::sendWhileInactiveIsRefused()
{
    UdpPort port;
    port.setRemoteHost(kLoopbackText);
    port.setRemotePort(freePort());
    QVERIFY_THROWS_EXCEPTION(UdpError, port.setDataToSend(QStringLiteral("241")));
    // Empty text, which an active control quietly skips, is refused here as well, so the active
    // state counts before the content does.
    QVERIFY_THROWS_EXCEPTION(UdpError, port.setDataToSend(QString()));
    QVERIFY(activateOnFreePort(port));
    // Nobody listens on that port, yet the send succeeds: UDP does not wait for a receiver.
    port.setDataToSend(QStringLiteral("241"));
    port.setActive(false);
    QVERIFY_THROWS_EXCEPTION(UdpError, port.setDataToSend(QStringLiteral("241")));
}

void UdpPortTest::sendThatCannotGoIsRefused()
{
    UdpPort port;
    QVERIFY(activateOnFreePort(port));
    // No peer yet: neither address nor port.
    QVERIFY_THROWS_EXCEPTION(UdpError, port.setDataToSend(QStringLiteral("241")));
    port.setRemoteHost(kLoopbackText);
    // The address is known now but the port is still 0, so the send must fail for that reason
    // alone.
    QVERIFY_THROWS_EXCEPTION(UdpError, port.setDataToSend(QStringLiteral("241")));
    // Larger than any UDP datagram can be.
    port.setRemotePort(freePort());
    // An IPv4 datagram carries at most 65507 bytes of payload (65535 less 20 for the IP header and
    // 8 for the UDP header), so 70000 cannot fit.
    QVERIFY_THROWS_EXCEPTION(UdpError, port.setDataToSend(QString(70000, QLatin1Char('x'))));
    QVERIFY(port.Active());
    // A refused send must leave the control usable: the next valid one goes through without
    // switching it off and on.
    port.setDataToSend(QStringLiteral("241"));
}

void UdpPortTest::arrivalCarriesTextAndSender()
{
    Fixture f;
    QVERIFY(f.ready);
    f.peer.send("10caf\xe9 \x80 \x85", f.port);
    QVERIFY(f.settleCount(1));
    // settleCount also accepts more than one arrival, so the exact number is checked separately.
    QCOMPARE(f.arrivals.size(), 1);
    QCOMPARE(f.arrivals[0].datagram, QStringLiteral("10café € …"));
    QCOMPARE(f.arrivals[0].sourceAddress, kLoopbackText);
    QCOMPARE(f.arrivals[0].sourcePort, signedPort(f.peer.port()));
}

void UdpPortTest::sourcePortArrivesSigned_data()
{
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<bool>("negative");
    // The two ranges lie on either side of 32768, where the sign of a 16-bit value flips, so the
    // sender's port decides the sign to expect.
    QTest::newRow("below 32768") << 20000 << 32767 << false;
    QTest::newRow("above 32767") << 40000 << 65535 << true;
}

void UdpPortTest::sourcePortArrivesSigned()
{
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(bool, negative);
    Fixture f;
    QVERIFY(f.ready);
    QUdpSocket sender;
    QVERIFY(bindInRange(sender, low, high));
    // The sender is a second socket, not the fixture's peer, so the control is aimed at it;
    // datagrams from a port other than the remote one are not delivered.
    f.port.setRemotePort(sender.localPort());
    sender.writeDatagram("241", kLoopback, static_cast<quint16>(f.port.LocalPort()));
    QVERIFY(f.settleCount(1));
    const qint16 source = f.arrivals[0].sourcePort;
    QCOMPARE(source < 0, negative);
    // Casting back to unsigned restores the real port: 40000 arrives as -25536 and becomes 40000
    // again.
    QCOMPARE(static_cast<quint16>(source), sender.localPort());
}

void UdpPortTest::emptyDatagramArrivesAsEmptyText()
{
    Fixture f;
    QVERIFY(f.ready);
    // Only the raw peer can produce this case, since a control sends nothing for empty text.
    f.peer.send(QByteArray(), f.port);
    f.peer.send("13", f.port);
    QVERIFY(f.settleCount(2));
    QCOMPARE(f.texts(), (QStringList{QString(), QStringLiteral("13")}));
    QCOMPARE(f.arrivals[0].sourceAddress, kLoopbackText);
}

void UdpPortTest::sizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("delivered");
    QTest::newRow("2047") << 2047 << true;
    // The limit is inclusive: 2048 bytes are delivered, 2049 are dropped whole and not cut to fit.
    QTest::newRow("2048") << 2048 << true;
    QTest::newRow("2049") << 2049 << false;
    QTest::newRow("60000") << 60000 << false;
}

void UdpPortTest::sizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, delivered);
    Fixture f;
    QVERIFY(f.ready);
    // The prefix takes two bytes, so the filler is two shorter and the total is exactly `size`:
    // 2049 gives 2 + 2047.
    const QByteArray big = QByteArray("10") + QByteArray(size - 2, 'z');
    f.peer.send(big, f.port);
    f.peer.send("13", f.port);
    // The short one comes after the long one, so once it is in, the long one was judged.
    QVERIFY(settle(f.pump, [&] { return f.texts().contains(QStringLiteral("13")); }));
    const QStringList expected = delivered ? QStringList{QString::fromLatin1(big), QStringLiteral("13")}
                                           : QStringList{QStringLiteral("13")};
    QCOMPARE(f.texts(), expected);
    // An oversized datagram is skipped without switching the control off.
    QVERIFY(f.port.Active());
}

void UdpPortTest::severalDatagramsInOneWakeUp()
{
    Fixture f;
    QVERIFY(f.ready);
    QStringList sent;
    for (int i = 1; i <= 8; ++i) {
        sent << QStringLiteral("15%1").arg(i, 2, 10, QLatin1Char('0'));
        f.peer.send(sent.last().toLatin1(), f.port);
    }
    QVERIFY(f.settleCount(sent.size()));
    // The wait above ends at eight arrivals; the extra time gives a duplicate the chance to show
    // up before the lists are compared.
    f.pump.runFor(0.1);
    QCOMPARE(f.texts(), sent);
}

void UdpPortTest::arrivalOrderIsKept()
{
    Fixture f;
    QVERIFY(f.ready);
    QStringList sent;
    // A few at a time, as a burst to a socket that is not reading loses datagrams.
    for (int burst = 0; burst < 20; ++burst) {
        for (int i = 0; i < 5; ++i) {
            // The size is taken before the append, so numbering runs from 10#0 to 10#99 across the
            // bursts.
            sent << QStringLiteral("10#%1").arg(sent.size());
            f.peer.send(sent.last().toLatin1(), f.port);
        }
        // Each burst is fully delivered before the next starts, so at most five datagrams wait at
        // once. The count is cumulative: 5, 10, up to 100.
        QVERIFY(f.settleCount(sent.size()));
    }
    QCOMPARE(f.texts(), sent);
}

void UdpPortTest::longBacklogIsReadInPortions()
{
    Fixture f;
    QVERIFY(f.ready);
    // More than one wake-up reads, all waiting before the first event pass
    // (and fewer than the 256 that a loopback socket here holds).
    QStringList sent;
    for (int i = 0; i < 200; ++i) {
        sent << QStringLiteral("10#%1").arg(i);
        f.peer.send(sent.last().toLatin1(), f.port);
    }
    QVERIFY(f.settleCount(sent.size()));
    QCOMPARE(f.texts(), sent);
}

void UdpPortTest::noNestingWhileHandlerPauses()
{
    Fixture f;
    QVERIFY(f.ready);
    int depth = 0;
    int deepest = 0;
    int seenDuringPause = -1;
    int heldDuringPause = -1;
    bool timerRan = false;
    // Runs after the fixture's own slot. `depth` rises on entry and falls on exit, so a delivery
    // made inside a running handler would push `deepest` to 2.
    QObject::connect(&f.port, &UdpPort::DataIn, [&](const QString& datagram, const QString&, qint16) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (datagram == QStringLiteral("first")) {
            f.peer.send("second", f.port);
            f.peer.send("third", f.port);
            // Let the two arrive while this handler still runs.
            settle(f.pump, [&] { return f.port.pendingDeliveries() == 2; });
            // The timer falls due within the pause. That it ran proves the pause does process
            // events; otherwise the absence of nested deliveries would show nothing.
            f.pump.after(0.1, [&] { timerRan = true; });
            f.pump.pause(0.5f);
            // The count is 1 because "first" itself is already recorded; the other two must be
            // held, not delivered.
            seenDuringPause = static_cast<int>(f.arrivals.size());
            heldDuringPause = f.port.pendingDeliveries();
        }
        --depth;
    });
    f.peer.send("first", f.port);
    QVERIFY(f.settleCount(3));
    QCOMPARE(deepest, 1);
    QCOMPARE(seenDuringPause, 1);
    QCOMPARE(heldDuringPause, 2);
    QVERIFY(timerRan);
    QCOMPARE(f.texts(), (QStringList{"first", "second", "third"}));
    QCOMPARE(f.port.pendingDeliveries(), 0);
}

void UdpPortTest::noNestingWhileHandlerShowsModalWindow()
{
    Fixture f;
    QVERIFY(f.ready);
    platform::Form window;
    window.setObjectName(QStringLiteral("frmWaiting"));
    int depth = 0;
    int deepest = 0;
    QStringList seenWhileOpen;
    int heldWhileOpen = -1;
    QObject::connect(&f.port, &UdpPort::DataIn, [&](const QString& datagram, const QString&, qint16) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (datagram == QStringLiteral("open"))
            f.pump.runModal(window);
        --depth;
    });
    // Registered before "open" is sent, because the window appears inside the handler and the
    // handler does not return until the window closes.
    f.pump.expectModal(QStringLiteral("frmWaiting"), [&](QWidget&) {
        f.peer.send("while open 1", f.port);
        f.peer.send("while open 2", f.port);
        // Several turns of the modal loop, then it closes.
        for (int tick = 1; tick <= 5; ++tick)
            f.pump.after(0.1 * tick, [] {});
        // The state is captured while the window is still open. Closing it lets runModal and then
        // the handler return, after which the two held datagrams are delivered.
        f.pump.after(1.0, [&] {
            seenWhileOpen = f.texts();
            heldWhileOpen = f.port.pendingDeliveries();
            window.close();
        });
    });
    f.peer.send("open", f.port);
    QVERIFY(f.settleCount(3));
    QCOMPARE(deepest, 1);
    QCOMPARE(seenWhileOpen, QStringList{"open"});
    QCOMPARE(heldWhileOpen, 2);
    QCOMPARE(f.texts(), (QStringList{"open", "while open 1", "while open 2"}));
}

void UdpPortTest::switchingOffInHandlerDropsQueued()
{
    Fixture f;
    QVERIFY(f.ready);
    // The hook acts on one text only, so a late datagram that got through would be recorded
    // without running these steps again.
    f.onDataIn = [&](const QString& datagram) {
        if (datagram != QStringLiteral("drop the link"))
            return;
        f.peer.send("late 1", f.port);
        f.peer.send("late 2", f.port);
        // Both must be in the control's queue before it is switched off; otherwise the test would
        // pass without anything having been dropped.
        settle(f.pump, [&] { return f.port.pendingDeliveries() == 2; });
        f.port.setActive(false);
    };
    f.peer.send("drop the link", f.port);
    QVERIFY(f.settleCount(1));
    // Simulated time and then plain event passes give a dropped datagram every chance to surface
    // before the checks.
    f.pump.runFor(1.0);
    for (int pass = 0; pass < 50; ++pass)
        f.pump.processPendingEventsOnce();
    QVERIFY(!f.port.Active());
    QCOMPARE(f.port.pendingDeliveries(), 0);
    QCOMPARE(f.texts(), QStringList{"drop the link"});
}

void UdpPortTest::strangersFloodDoesNotCrowdOutThePeer()
{
    // In memory, so the flood is not cut short by a socket's buffer.
    VirtualEventPump pump;
    // Declared before the control that uses it, so it is destroyed after it. The ports 1, 2 and 3
    // exist only inside this network and need no free port on the machine.
    platform::MemoryNetwork network;
    UdpPort port(network);
    port.setLocalPort(1);
    port.setActive(true);
    port.setRemoteHost(kLoopbackText);
    port.setRemotePort(2);
    const auto peer = network.bind(2);
    const auto stranger = network.bind(3);
    const auto send = [](platform::DatagramEndpoint& from, const QByteArray& bytes) {
        from.send(bytes, platform::MemoryNetwork::kAddress, 1);
    };
    QStringList delivered;
    int mostQueued = 0;
    QObject::connect(&port, &UdpPort::DataIn, [&](const QString& datagram, const QString&, qint16) {
        delivered << datagram;
        if (datagram != QStringLiteral("19Wait"))
            return;
        // While this handler waits, a stranger floods the port, then the peer speaks.
        for (int i = 0; i < 5000; ++i)
            send(*stranger, "241");
        send(*peer, "241");
        pump.pause(1.0f);
        // After 5001 arrivals just the peer's datagram is held. Strangers are turned away before
        // the queue, so they can neither fill it nor push the peer out.
        mostQueued = port.pendingDeliveries();
    });
    send(*peer, "19Wait");
    pump.runFor(2.0);
    QCOMPARE(delivered, (QStringList{"19Wait", "241"}));
    QCOMPARE(mostQueued, 1);
}

void UdpPortTest::switchedOnAgainDeliversAnew()
{
    Fixture f;
    QVERIFY(f.ready);
    f.peer.send("before", f.port);
    QVERIFY(f.settleCount(1));
    f.port.setActive(false);
    // The local port and the peer settings survive the switch, so neither is set again before the
    // next datagram.
    f.port.setActive(true);
    f.peer.send("after", f.port);
    QVERIFY(f.settleCount(2));
    QCOMPARE(f.texts(), (QStringList{"before", "after"}));
}

void UdpPortTest::twoControlsTalkOverLoopback()
{
    VirtualEventPump pump;
    UdpPort master;
    UdpPort slave;
    QVERIFY(activateOnFreePort(master));
    QVERIFY(activateOnFreePort(slave));
    // Only the master is told where to send. The slave has no peer, and in that state it accepts
    // the first datagram from any sender.
    master.setRemoteHost(kLoopbackText);
    master.setRemotePort(slave.LocalPort());

    QList<Arrival> atMaster;
    QList<Arrival> atSlave;
    QObject::connect(&master, &UdpPort::DataIn, [&](const QString& d, const QString& a, qint16 p) {
        atMaster.push_back({d, a, p});
    });
    // The slave learns its peer from the first datagram, then answers.
    QObject::connect(&slave, &UdpPort::DataIn, [&](const QString& d, const QString& a, qint16 p) {
        atSlave.push_back({d, a, p});
        // Host and port are filled in only while unset, so later datagrams cannot redirect the
        // slave. This has to come before the answer, as a send without a peer throws.
        if (slave.RemoteHost().isEmpty())
            slave.setRemoteHost(a);
        if (slave.RemotePort() == 0)
            slave.setRemotePort(static_cast<quint16>(p));
        if (d == qz::wire::msgHello(false))
            slave.setDataToSend(qz::wire::msgHello(true));
    });

    master.setDataToSend(qz::wire::msgHello(false));
    // The answer at the master is proof enough that the slave got the greeting, so one wait covers
    // both directions.
    QVERIFY(settle(pump, [&] { return !atMaster.isEmpty(); }));
    QCOMPARE(atSlave.size(), 1);
    QCOMPARE(atSlave[0].datagram, QStringLiteral("231101"));
    QCOMPARE(atSlave[0].sourceAddress, kLoopbackText);
    QCOMPARE(static_cast<quint16>(atSlave[0].sourcePort), static_cast<quint16>(master.LocalPort()));
    QCOMPARE(slave.RemoteHost(), kLoopbackText);
    QCOMPARE(slave.RemotePort(), master.LocalPort());
    QCOMPARE(atMaster.size(), 1);
    QCOMPARE(atMaster[0].datagram, QStringLiteral("232101"));
    QCOMPARE(static_cast<quint16>(atMaster[0].sourcePort), static_cast<quint16>(slave.LocalPort()));
}

void UdpPortTest::programSendIsSkippedWhileLinkOff()
{
    VirtualEventPump pump;
    qz::test::TestProgram p(pump);
    UdpPort& udp = p->link().udpConnect;
    Peer peer;
    QVERIFY(peer.bound);
    udp.setRemoteHost(kLoopbackText);
    udp.setRemotePort(peer.port());
    // With a linked game set, the inactive control is the only thing that keeps these sends back.
    p.g().gGameType = qz::GameTypeLinked;
    QVERIFY(!udp.Active());
    // Assigning text directly to an inactive control throws; the program's own sends must skip it
    // quietly, so an exception here fails the test.
    p->send().roundBegun();
    p->send().linkTest();
    p->send().quit();

    // Nothing went out: the first datagram the peer sees is sent after the link is on.
    QVERIFY(activateOnFreePort(udp));
    udp.setDataToSend(QStringLiteral("END"));
    QCOMPARE(peer.receiveThrough("END"), QList<QByteArray>{"END"});
}

void UdpPortTest::programSendGoesOutWhileLinkOn()
{
    VirtualEventPump pump;
    qz::test::TestProgram p(pump);
    UdpPort& udp = p->link().udpConnect;
    Peer peer;
    QVERIFY(peer.bound);
    QVERIFY(activateOnFreePort(udp));
    udp.setRemoteHost(kLoopbackText);
    udp.setRemotePort(peer.port());
    // The moves of a round go out only in a linked game; the link's own exchanges always.
    p.g().gGameType = qz::GameTypeLocal;
    // This pick must stay off the wire. The same move is repeated after the switch to a linked
    // game, and the expected list holds 14072 once, after the 241 of the link test.
    p->send().pick(7, 2);
    p->send().linkTest();
    p.g().gGameType = qz::GameTypeLinked;
    p->send().pick(7, 2);
    p->send().playerName(QStringLiteral("Zoé"));
    p->send().quit();
    // The text that quit sends, 25, is the last one and so doubles as the end marker.
    QCOMPARE(peer.receiveThrough("25"), (QList<QByteArray>{"241", "14072", "12Zo\xe9", "25"}));
}

void UdpPortTest::programSendSwallowsErrors()
{
    VirtualEventPump pump;
    qz::test::TestProgram p(pump);
    UdpPort& udp = p->link().udpConnect;
    QVERIFY(activateOnFreePort(udp));
    // No peer yet, and a text no datagram can hold: both sends fail inside.
    p->send().linkTest();
    p->send().versionMismatch();
    udp.setRemoteHost(kLoopbackText);
    udp.setRemotePort(freePort());
    // The peer is set by now, so the length alone makes this send fail. The test passes if no
    // exception gets out of the three calls and the link stays on.
    p->send().chat(QString(70000, QLatin1Char('x')));
    QVERIFY(udp.Active());
}

// Supplies main and the application object that socket events and the modal form need. The moc
// output is included after it because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_MAIN(UdpPortTest)
#include "tst_udp_port.moc"
