// The chat line, both sides of it, and the address button with a lookup
// that answers at once, later or never.
#include "link/LinkControls.h"
#include "platform/AddressLookup.h"
#include "records/SoundEffects.h"
#include "support/LinkDriver.h"
#include "support/ScriptedPeer.h"

#include <QtTest>

using namespace qz;
using qz::test::ScriptedPeer;

namespace {

const QString kReadMessage = QStringLiteral("Read/Clear Message");
// Compared letter by letter with the status line, so the spelling has to stay as the program shows
// it.
const QString kNotOnline = QStringLiteral("Your Not On The Internet Yet");

QList<QHostAddress> addresses(const QStringList& texts)
{
    QList<QHostAddress> list;
    for (const QString& text : texts)
        list << QHostAddress(text);
    return list;
}

// This computer's name and addresses as a test wants them; its lookup ends
// from the event loop, after a while on the virtual clock, or never.
class FakeResolver final : public platform::HostResolver {
public:
    // Posted ends the lookup when the event loop next runs, Later after delay seconds on the pump,
    // and Never keeps the completion in held. In no case is done called from inside lookup()
    // itself, so the caller has to wait for it.
    enum class Completion { Posted, Later, Never };

    QString localHostName() override { return hostName; }
    void lookup(const QString& name, std::function<void(QList<QHostAddress>)> done) override
    {
        looked << name;
        // Copies hostAddresses now, so a change made after the lookup began does not alter its
        // answer.
        auto complete = [done = std::move(done), found = hostAddresses] { done(found); };
        switch (completion) {
        case Completion::Posted:
            QMetaObject::invokeMethod(qApp, std::move(complete), Qt::QueuedConnection);
            return;
        case Completion::Later:
            pump->after(delay, std::move(complete));
            return;
        case Completion::Never:
            held = std::move(complete);
            return;
        }
    }
    QList<QHostAddress> interfaceAddresses() override { return interfaces; }

    QString hostName = QStringLiteral("quorrin-box");
    QList<QHostAddress> hostAddresses;
    QList<QHostAddress> interfaces;
    Completion completion = Completion::Posted;
    double delay = 0.0;
    // Needed for Later only, and must be set before such a lookup starts. It cannot be given
    // earlier than the ScriptedPeer exists, since the peer owns the pump and is itself built with
    // the resolver.
    platform::VirtualEventPump* pump = nullptr;
    QStringList looked;
    // The completion of a lookup that was to end never, for a test to give late.
    std::function<void()> held;
};

void clickAddress(ScriptedPeer& fx)
{
    QTest::mouseClick(fx.board().cmdIpAddress, Qt::LeftButton);
}

void clickRead(ScriptedPeer& fx)
{
    QTest::mouseClick(fx.board().cmdReadMessage, Qt::LeftButton);
}

// Counts over the whole record of played sounds, so after several texts the result is their sum.
int rings(ScriptedPeer& fx)
{
    return static_cast<int>(std::count(fx.played().begin(), fx.played().end(), int{Sfx::Ring}));
}

} // namespace

class ChatAndAddress : public QObject {
    Q_OBJECT
private slots:
    void enterSendsTheWholeBox_data();
    void enterSendsTheWholeBox();
    void arrivingTextRingsAndBlinks_data();
    void arrivingTextRingsAndBlinks();
    void textsBeforeAClickAreShownTogether_data();
    void textsBeforeAClickAreShownTogether();
    void clickReplacesWhatTheBoxHeld_data();
    void clickReplacesWhatTheBoxHeld();
    void clickLeavesTheBlinkPhaseAsItWas();
    void chatBetweenTwoPrograms();
    void floodOfTextsKeepsOnlyTheNewest();

    void addressButtonShowsTheAddress_data();
    void addressButtonShowsTheAddress();
    void lookupThatEndsLaterIsWaitedFor();
    void lookupThatNeverEndsIsGivenUpAfterFiveSeconds();
    void addressButtonWorksInEveryGameType_data();
    void addressButtonWorksInEveryGameType();
    void reachableAddress_data();
    void reachableAddress();
};

// The text typed is also the text expected on the wire, behind the prefix 10. The last row matters
// because QPlainTextEdit::toPlainText() turns a no-break space into a plain one; a message built
// from it would differ from what was typed.
void ChatAndAddress::enterSendsTheWholeBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("typed");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << "Hello Bob";
    QTest::newRow("the keypad's Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "Hello Bob";
    QTest::newRow("Shift and Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << "Hello Bob";
    QTest::newRow("Enter in an empty box") << int(Qt::Key_Return) << int(Qt::NoModifier) << "";
    QTest::newRow("a no-break space as typed") << int(Qt::Key_Return) << int(Qt::NoModifier)
                                               << QString::fromUtf8("Hello\u00A0Bob");
}

void ChatAndAddress::enterSendsTheWholeBox()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, typed);
    ScriptedPeer fx;
    QVERIFY(fx.linkAsMaster());
    QPlainTextEdit& box = *fx.board().txtMessage;
    const auto enter = [&] {
        QTest::keyClick(&box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    };

    QTest::keyClicks(&box, typed);
    // Typing alone sends nothing; the message leaves with the Enter key.
    QCOMPARE(fx.takeSent(), QStringList());
    enter();
    // An empty box is sent as well, as the bare prefix 10.
    QCOMPARE(fx.takeSent(), QStringList{QStringLiteral("10") + typed});
    // Emptied, then the Enter itself reached the box as a line break.
    QCOMPARE(box.toPlainText(), QStringLiteral("\n"));

    // The next text goes out behind that line break, as CR LF.
    QTest::keyClicks(&box, QStringLiteral("again"));
    enter();
    QCOMPARE(fx.takeSent(), QStringList{QStringLiteral("10\r\nagain")});
    QCOMPARE(box.toPlainText(), QStringLiteral("\n"));
}

// A ring needs the sound on and the ringer not off. The two switches affect the ring alone; the
// blinking is expected in every row.
void ChatAndAddress::arrivingTextRingsAndBlinks_data()
{
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<bool>("ringerOff");
    QTest::addColumn<bool>("ringHeard");
    QTest::newRow("sound on") << true << false << true;
    QTest::newRow("ringer off") << true << true << false;
    QTest::newRow("sound off") << false << false << false;
}

void ChatAndAddress::arrivingTextRingsAndBlinks()
{
    QFETCH(bool, soundOn);
    QFETCH(bool, ringerOff);
    QFETCH(bool, ringHeard);
    ScriptedPeer fx;
    QVERIFY(fx.linkAsSlave());
    fx.g().gSoundOn = soundOn;
    fx.g().gRingerOff = ringerOff;
    QPushButton& button = *fx.board().cmdReadMessage;
    QCOMPARE(button.text(), kReadMessage);

    fx.send(QStringLiteral("10Hi Bob"));
    fx.settle();
    // The instant the text has been handled; the times in the table below count from here.
    const double r = fx.pump.nowSeconds();
    QCOMPARE(rings(fx), ringHeard ? 1 : 0);
    QCOMPARE(fx.g().gPendingMessage, QStringLiteral(" Hi Bob"));
    QVERIFY(fx.board().tmrReadMessage.Enabled());
    // Every 500 ms, from the text's arrival, whatever the sound.
    const std::pair<double, QString> blink[] = {
        {0.4, kReadMessage}, {0.6, QString()}, {1.1, kReadMessage}, {1.6, QString()}, {2.1, kReadMessage},
    };
    for (const auto& [at, caption] : blink) {
        fx.runUntilTime(r, at);
        QCOMPARE(button.text(), caption);
    }
    // Blinking neither uses up the pending text nor sends anything to the peer.
    QCOMPARE(fx.g().gPendingMessage, QStringLiteral(" Hi Bob"));
    QCOMPARE(fx.takeSent(), QStringList());
}

// Each text is added behind one space, so even an empty text leaves " ". In the last row
// "one\r\ntwo" and "\r\nthree" join to " one\r\ntwo \r\nthree". The pending text keeps CR LF,
// while the box reports each break as a single line feed.
void ChatAndAddress::textsBeforeAClickAreShownTogether_data()
{
    QTest::addColumn<QStringList>("arriving");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one text") << QStringList{"10Hi"} << " Hi" << " Hi";
    QTest::newRow("two texts in the order of arrival") << QStringList{"10one", "10two"} << " one two" << " one two";
    QTest::newRow("an empty text") << QStringList{"10"} << " " << " ";
    QTest::newRow("line breaks") << QStringList{"10one\r\ntwo", "10\r\nthree"} << " one\r\ntwo \r\nthree"
                                 << " one\ntwo \nthree";
}

void ChatAndAddress::textsBeforeAClickAreShownTogether()
{
    QFETCH(QStringList, arriving);
    QFETCH(QString, pending);
    QFETCH(QString, shown);
    ScriptedPeer fx;
    QVERIFY(fx.linkAsSlave());
    for (const QString& message : arriving)
        fx.send(message);
    // Long enough for the texts to arrive, but short of the first blink at 0.5 seconds.
    fx.run(0.3);
    QCOMPARE(rings(fx), int(arriving.size()));
    QCOMPARE(fx.g().gPendingMessage, pending);

    clickRead(fx);
    QPlainTextEdit& box = *fx.board().txtMessage;
    QCOMPARE(box.toPlainText(), shown);
    // Each CR LF must make one new block, not two: two breaks give three blocks.
    QCOMPARE(box.document()->blockCount(), int(shown.count(QLatin1Char('\n')) + 1));
    QCOMPARE(fx.g().gPendingMessage, QString());
    QVERIFY(!fx.board().tmrReadMessage.Enabled());
    QCOMPARE(fx.board().cmdReadMessage->text(), kReadMessage);
    // Four blink periods pass; had the timer gone on, the caption would have changed on the way.
    fx.run(2.0);
    QCOMPARE(fx.board().cmdReadMessage->text(), kReadMessage);
}

// An empty arriving means that no message is sent at all, unlike the message 10, which would carry
// an empty text.
void ChatAndAddress::clickReplacesWhatTheBoxHeld_data()
{
    QTest::addColumn<QString>("arriving");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing pending: the box is emptied") << "" << "";
    QTest::newRow("a text pending: it replaces the typing") << "10Hi Ann" << " Hi Ann";
    QTest::newRow("a text with a no-break space") << QString::fromUtf8("10Hi\u00A0Ann")
                                                  << QString::fromUtf8(" Hi\u00A0Ann");
}

void ChatAndAddress::clickReplacesWhatTheBoxHeld()
{
    QFETCH(QString, arriving);
    QFETCH(QString, shown);
    ScriptedPeer fx;
    QVERIFY(fx.linkAsSlave());
    QPlainTextEdit& box = *fx.board().txtMessage;
    QTest::keyClicks(&box, QStringLiteral("half a thou"));
    if (!arriving.isEmpty())
        fx.send(arriving);
    fx.settle();
    clickRead(fx);
    // Uses the raw text because toPlainText() would turn the no-break space into a plain one and
    // hide its loss. The rows hold no line breaks, which raw text would give as paragraph
    // separators.
    QCOMPARE(box.document()->toRawText(), shown);
    // Enter now sends whatever the box shows, the received text too.
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(fx.takeSent(), QStringList{QStringLiteral("10") + shown});
}

// gMessageBlink holds the phase: true while the caption is blanked by a tick. A click restores the
// caption but leaves the flag, so caption and flag disagree until the next tick.
void ChatAndAddress::clickLeavesTheBlinkPhaseAsItWas()
{
    ScriptedPeer fx;
    QVERIFY(fx.linkAsSlave());
    QPushButton& button = *fx.board().cmdReadMessage;
    fx.send(QStringLiteral("10a"));
    fx.settle();
    // Passes the first tick at 0.5 seconds, which blanks the caption and sets the flag.
    fx.run(0.6);
    QCOMPARE(button.text(), QString());
    QVERIFY(fx.g().gMessageBlink);
    clickRead(fx);
    QCOMPARE(button.text(), kReadMessage);
    QVERIFY(fx.g().gMessageBlink);

    // The next blink goes on from that phase: its first tick shows the caption.
    fx.send(QStringLiteral("10b"));
    fx.settle();
    const double r = fx.pump.nowSeconds();
    // In a fresh program this first tick would blank the caption. Here the flag is still true, so
    // the tick turns it false and shows the caption, and the blank comes with the second tick at
    // 1.0.
    fx.runUntilTime(r, 0.6);
    QCOMPARE(button.text(), kReadMessage);
    QVERIFY(!fx.g().gMessageBlink);
    fx.runUntilTime(r, 1.1);
    QCOMPARE(button.text(), QString());
}

// Follows the spaces and line breaks that pile up when texts go back and forth, with two whole
// programs instead of a scripted peer.
void ChatAndAddress::chatBetweenTwoPrograms()
{
    qz::test::LinkedPair pair;
    pair.link(QStringLiteral("Ann"));
    qz::test::TestProgram& m = *pair.master;
    qz::test::TestProgram& s = *pair.slave;
    QTest::keyClicks(m.board().txtMessage, QStringLiteral("Hi Bob"));
    QTest::keyClick(m.board().txtMessage, Qt::Key_Return);
    pair.run(0.1);
    QCOMPARE(s.g().gPendingMessage, QStringLiteral(" Hi Bob"));
    QCOMPARE(s.sound.played.back(), int{Sfx::Ring});
    QVERIFY(s.board().tmrReadMessage.Enabled());

    QTest::mouseClick(s.board().cmdReadMessage, Qt::LeftButton);
    QCOMPARE(s.board().txtMessage->toPlainText(), QStringLiteral(" Hi Bob"));
    // Enter sends the shown text straight back.
    QTest::keyClick(s.board().txtMessage, Qt::Key_Return);
    QTest::keyClicks(m.board().txtMessage, QStringLiteral("Ready?"));
    QTest::keyClick(m.board().txtMessage, Qt::Key_Return);
    pair.run(0.1);
    // Two spaces: the slave's box showed " Hi Bob" with the space added on arrival, that text was
    // sent as it stood, and the master added another.
    QCOMPARE(m.g().gPendingMessage, QStringLiteral("  Hi Bob"));
    // The line break comes from the master's first Enter, which stayed in its emptied box and went
    // out in front of "Ready?".
    QCOMPARE(s.g().gPendingMessage, QStringLiteral(" \r\nReady?"));
    QTest::mouseClick(s.board().cmdReadMessage, Qt::LeftButton);
    QCOMPARE(s.board().txtMessage->toPlainText(), QStringLiteral(" \nReady?"));
}

void ChatAndAddress::floodOfTextsKeepsOnlyTheNewest()
{
    // The bound counts characters of the pending text, 65536 of them, with the separating spaces
    // included.
    constexpr qsizetype kBound = 64 * 1024;
    ScriptedPeer fx;
    QVERIFY(fx.linkAsSlave());
    QString all;
    for (int line = 0; line < 300; ++line) {
        const QString text = QString(1990, QChar(u'a' + line % 26)) + QStringLiteral("#%1").arg(line);
        all += u' ' + text;
        fx.send(QStringLiteral("10") + text);
        if (line % 50 == 49)
            fx.settle();
    }
    fx.settle();
    // Every text rings, also those whose characters are dropped later.
    QCOMPARE(rings(fx), 300);
    QCOMPARE(fx.g().gPendingMessage.size(), kBound);
    // The cut goes by characters and not by whole texts: 32 texts of 1995 take 63840, so texts 268
    // to 299 stay whole and the last 1696 characters of text 267 remain in front of them.
    QCOMPARE(fx.g().gPendingMessage, all.right(kBound));

    clickRead(fx);
    QVERIFY(fx.board().txtMessage->toPlainText().endsWith(QStringLiteral("#299")));
    QCOMPARE(fx.g().gPendingMessage, QString());
}

void ChatAndAddress::addressButtonShowsTheAddress_data()
{
    QTest::addColumn<QStringList>("hostAddresses");
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QString>("shown");
    const QString is = QStringLiteral("Your IP address is ");
    QTest::newRow("the host name's address") << QStringList{"192.168.1.20"} << QStringList{} << is + "192.168.1.20";
    QTest::newRow("its loopback addresses passed over")
        << QStringList{"127.0.1.1", "::1", "10.0.0.7"} << QStringList{"192.168.5.5"} << is + "10.0.0.7";
    QTest::newRow("only loopback: the first interface's")
        << QStringList{"127.0.1.1"} << QStringList{"192.168.5.5", "10.1.1.1"} << is + "192.168.5.5";
    QTest::newRow("only loopback and no interface") << QStringList{"127.0.1.1"} << QStringList{} << kNotOnline;
    QTest::newRow("no address at all") << QStringList{} << QStringList{} << kNotOnline;
}

void ChatAndAddress::addressButtonShowsTheAddress()
{
    QFETCH(QStringList, hostAddresses);
    QFETCH(QStringList, interfaces);
    QFETCH(QString, shown);
    FakeResolver resolver;
    resolver.hostAddresses = addresses(hostAddresses);
    resolver.interfaces = addresses(interfaces);
    ScriptedPeer fx(&resolver);
    // Building the peer may have played sounds already, so the click is measured against this
    // count.
    const std::size_t sounds = fx.played().size();
    clickAddress(fx);
    QCOMPARE(resolver.looked, QStringList{resolver.hostName});
    // The lookup ends from the event loop, yet the address is there as soon as the click returns:
    // the button's handler waits, handling events, until the lookup is done.
    QCOMPARE(fx.status(), shown);
    QCOMPARE(fx.played().size(), sounds + 1);
    QCOMPARE(fx.played().back(), int{Sfx::SoftPop});
    QVERIFY(fx.g().gLookupDone);
    QCOMPARE(fx.g().gStatusText, QString());
}

void ChatAndAddress::lookupThatEndsLaterIsWaitedFor()
{
    FakeResolver resolver;
    resolver.hostAddresses = addresses({QStringLiteral("10.0.0.7")});
    resolver.completion = FakeResolver::Completion::Later;
    resolver.delay = 2.0;
    ScriptedPeer fx(&resolver);
    resolver.pump = &fx.pump;
    // A marker that is not empty, so the check for an empty status below fails if the callback
    // never ran.
    QString meanwhile = QStringLiteral("(not looked at)");
    // Has to be scheduled before the click, which does not return until the lookup has ended two
    // seconds later.
    fx.pump.after(1.0, [&] { meanwhile = fx.status(); });
    const double c = fx.pump.nowSeconds();
    clickAddress(fx);
    // The handler turns the virtual clock itself, so the wait takes exactly the lookup's delay and
    // no real time has to pass for it.
    QCOMPARE(fx.pump.nowSeconds() - c, 2.0);
    QCOMPARE(meanwhile, QString());
    QCOMPARE(fx.status(), QStringLiteral("Your IP address is 10.0.0.7"));
}

void ChatAndAddress::lookupThatNeverEndsIsGivenUpAfterFiveSeconds()
{
    FakeResolver resolver;
    resolver.hostAddresses = addresses({QStringLiteral("10.0.0.7")});
    resolver.completion = FakeResolver::Completion::Never;
    ScriptedPeer fx(&resolver);
    resolver.pump = &fx.pump;
    QVERIFY(fx.linkAsSlave());
    // Datagrams are handled while the button waits.
    fx.pump.after(1.0, [&] { fx.send(QStringLiteral("10still there?")); });
    const double c = fx.pump.nowSeconds();
    clickAddress(fx);
    QCOMPARE(fx.pump.nowSeconds() - c, 5.0);
    QCOMPARE(fx.status(), kNotOnline);
    QCOMPARE(fx.g().gPendingMessage, QStringLiteral(" still there?"));
    // The lookup's late end changes nothing.
    QVERIFY(resolver.held);
    resolver.held();
    fx.run(1.0);
    QCOMPARE(fx.status(), kNotOnline);
}

// The name "none" matches no branch of the test, so that row clicks the button with no game begun.
void ChatAndAddress::addressButtonWorksInEveryGameType_data()
{
    QTest::addColumn<QString>("game");
    QTest::newRow("before any game") << "none";
    QTest::newRow("one player") << "one player";
    QTest::newRow("two players on one computer") << "local";
    QTest::newRow("linked, on the master") << "master";
    QTest::newRow("linked, on the slave") << "slave";
}

void ChatAndAddress::addressButtonWorksInEveryGameType()
{
    QFETCH(QString, game);
    FakeResolver resolver;
    resolver.hostAddresses = addresses({QStringLiteral("127.0.1.1"), QStringLiteral("172.20.1.9")});
    ScriptedPeer fx(&resolver);
    if (game == QLatin1String("one player")) {
        // The answers have to be in place before the click on the button bar, because the game
        // type is checked as soon as that click returns.
        fx.driver().answerName(QStringLiteral("Ann"));
        fx.driver().clickButtonBar(1);
        QCOMPARE(fx.g().gGameType, GameTypeOnePlayer);
    } else if (game == QLatin1String("local")) {
        qz::test::answerSetup(fx.pump, qz::test::SetupAnswer::local());
        fx.driver().answerName(QStringLiteral("Ann"));
        fx.driver().clickButtonBar(2);
        QCOMPARE(fx.g().gGameType, GameTypeLocal);
    } else if (game == QLatin1String("master")) {
        QVERIFY(fx.linkAsMaster());
    } else if (game == QLatin1String("slave")) {
        QVERIFY(fx.linkAsSlave());
    }
    QVERIFY(fx.board().cmdIpAddress->isVisible());
    QVERIFY(fx.board().cmdIpAddress->isEnabled());
    clickAddress(fx);
    QCOMPARE(fx.status(), QStringLiteral("Your IP address is 172.20.1.9"));
    QCOMPARE(fx.played().back(), int{Sfx::SoftPop});
    // Holds in the linked games as well: asking for the address is no business of the peer.
    QCOMPARE(fx.takeSent(), QStringList());
}

void ChatAndAddress::reachableAddress_data()
{
    QTest::addColumn<QStringList>("hostAddresses");
    QTest::addColumn<QStringList>("interfaces");
    QTest::addColumn<QString>("reachable");
    QTest::newRow("the host name's first address") << QStringList{"10.0.0.1", "10.0.0.2"} << QStringList{"192.168.0.9"}
                                                   << "10.0.0.1";
    QTest::newRow("loopback ones passed over") << QStringList{"127.0.0.1", "127.0.1.1", "10.4.4.4"} << QStringList{}
                                               << "10.4.4.4";
    QTest::newRow("IPv6 ones passed over") << QStringList{"::1", "2001:db8::5", "172.16.3.3"} << QStringList{}
                                           << "172.16.3.3";
    QTest::newRow("only loopback: the first interface's")
        << QStringList{"127.0.1.1"} << QStringList{"192.168.0.9", "10.9.9.9"} << "192.168.0.9";
    QTest::newRow("none from the host name: the first interface's") << QStringList{} << QStringList{"172.16.4.4"}
                                                                    << "172.16.4.4";
    QTest::newRow("a loopback interface passed over") << QStringList{"127.0.1.1"}
                                                      << QStringList{"127.0.0.1", "::1", "10.2.2.2"} << "10.2.2.2";
    QTest::newRow("the unspecified address passed over")
        << QStringList{"0.0.0.0"} << QStringList{"0.0.0.0", "10.3.3.3"} << "10.3.3.3";
    QTest::newRow("nothing reachable") << QStringList{"127.0.1.1", "::1"} << QStringList{"127.0.0.1"} << "0.0.0.0";
    QTest::newRow("nothing at all") << QStringList{} << QStringList{} << "0.0.0.0";
}

// Calls the choosing function directly, without a program or a lookup, so a failure here points at
// the choice itself and not at the button or its waiting.
void ChatAndAddress::reachableAddress()
{
    QFETCH(QStringList, hostAddresses);
    QFETCH(QStringList, interfaces);
    QFETCH(QString, reachable);
    QCOMPARE(platform::reachableAddress(addresses(hostAddresses), addresses(interfaces)), reachable);
}

QTEST_MAIN(ChatAndAddress)
#include "tst_chat_and_address.moc"
