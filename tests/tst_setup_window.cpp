// The two-player setup window: every opening, its two layouts and the port
// pickers, each way of closing it, and the link set-up that runs as it closes.
#include "link/LinkControls.h"
#include "link/frmConnect.h"
#include "link/frmDeadPlayer.h"
#include "platform/Fonts.h"
#include "platform/Geometry.h"
#include "platform/MemoryNetwork.h"
#include "support/Checks.h"
#include "support/GameDriver.h"
#include "support/LinkDriver.h"

#include <QScreen>
#include <QtTest>
#include <memory>

using namespace qz;
using platform::MemoryNetwork;
using platform::UdpError;
using platform::UdpFailure;
using platform::VirtualEventPump;
using qz::test::GameDriver;
using qz::test::TestProgram;

namespace {

// Compared with both the game state's status text and the button bar's caption, so the two must
// agree to the letter.
const QString kWaitingSlave = QStringLiteral("Waiting For Master Player To Connect");
const QString kImproperTitle = QStringLiteral("IMPROPER CONNECTION PROCEDURE!");
// Matched character for character against the box, with its \r\n breaks, double spaces and
// spelling, so a change to the program's wording must be made here too.
const QString kImproperText = QStringLiteral("An error occured with the connection process.  This\r\n"
                                             "is most likely due to incorrectly setting up the\r\n"
                                             "connection with your opponent.  Search the On-Line\r\n"
                                             "Help for 'Connection Procedure' for a step by step\r\n"
                                             "instruction list on how to properly connect");

// A network that refuses what the control asks of it, as a computer may.
class RefusingNetwork final : public platform::DatagramNetwork {
public:
    // Bind fails as soon as the control asks for a port. Send lets the port be had and fails at
    // the first datagram, which reaches the later half of a master's set-up.
    enum class Refuse { Bind, Send };
    RefusingNetwork(Refuse what, UdpFailure failure) : what_(what), failure_(failure) {}

    // Reports a refusal by throwing UdpError and not by returning null, so the set-up has to catch
    // it. In Send mode any port is granted, even one asked for twice.
    std::unique_ptr<platform::DatagramEndpoint> bind(quint16 port) override
    {
        if (what_ == Refuse::Bind)
            throw UdpError(failure_, "refused to bind port " + std::to_string(port));
        return std::make_unique<Endpoint>(failure_);
    }

private:
    // Keeps its own copy of the failure, so it does not depend on the network that made it.
    // Whatever is sent, and wherever to, the call throws.
    class Endpoint final : public platform::DatagramEndpoint {
    public:
        explicit Endpoint(UdpFailure failure) : failure_(failure) {}
        void send(const QByteArray&, const QHostAddress&, quint16) override
        {
            throw UdpError(failure_, "refused to send");
        }

    private:
        UdpFailure failure_;
    };

    Refuse what_;
    UdpFailure failure_;
};

// One started program on an in-memory network (or on `other`).
struct Fixture {
    // `other` is borrowed, so it must outlive the fixture. When it is given, the fixture's own
    // network carries nothing for the program and network.sent() stays 0.
    explicit Fixture(platform::DatagramNetwork* other = nullptr)
    {
        platform::DatagramNetwork* used = other ? other : &network;
        p = std::make_unique<TestProgram>(pump, QString(), [used](Services& s) { s.network = used; });
        (*p)->start();
    }
    GameState& g() { return p->g(); }
    platform::UdpPort& udp() { return (*p)->link().udpConnect; }
    GameDriver driver() { return GameDriver(pump, *p); }

    // The order of these three members matters: `p` comes last and so is destroyed first, while
    // the pump and the network it was given still exist.
    VirtualEventPump pump;
    MemoryNetwork network;
    std::unique_ptr<TestProgram> p;
};

// Turns the picker's number to `number` by its arrows, one click per step.
void pickPort(frmConnect& w, std::size_t picker, int number)
{
    // The bar runs against the number it shows: number = 11 - value. It opens at value 10, number
    // 1; to reach 7 the first loop takes six Sub clicks down to value 4, and the second loop then
    // has nothing to do.
    QScrollBar& bar = *w.vsbConnect(picker);
    // The limit of 20 is more than the nine clicks between the two ends, so it is not met on the
    // way to a number from 1 to 10. It stops the loop when a number out of reach, such as 12, is
    // asked for.
    for (int clicks = 0; clicks < 20 && 11 - bar.value() < number; ++clicks)
        bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    for (int clicks = 0; clicks < 20 && 11 - bar.value() > number; ++clicks)
        bar.triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

// One thing a player does in the window: "local", "internet", "slave",
// "master", "own:N", "other:N", "address:TEXT", "ok", "cancel", "closebox".
void act(frmConnect& w, const QString& step)
{
    // Cuts at the first colon only, so "address:::1" yields "::1". A step without a colon gives -1
    // + 1 = 0 and the whole word, which those branches do not use.
    const QString argument = step.mid(step.indexOf(u':') + 1);
    if (step == QLatin1String("local"))
        QTest::mouseClick(w.optPlayGameOn(1), Qt::LeftButton);
    else if (step == QLatin1String("internet"))
        QTest::mouseClick(w.optPlayGameOn(2), Qt::LeftButton);
    else if (step == QLatin1String("slave"))
        QTest::mouseClick(w.optConnectAs(1), Qt::LeftButton);
    else if (step == QLatin1String("master"))
        QTest::mouseClick(w.optConnectAs(2), Qt::LeftButton);
    else if (step.startsWith(QLatin1String("own:")))
        pickPort(w, 1, argument.toInt());
    else if (step.startsWith(QLatin1String("other:")))
        pickPort(w, 2, argument.toInt());
    else if (step.startsWith(QLatin1String("address:"))) {
        // The box opens with a text in it, so that is selected and deleted before typing;
        // otherwise the address would be added to it. Going through key events gives the window
        // the same edits a player would.
        w.txtIPAddress->selectAll();
        QTest::keyClick(w.txtIPAddress, Qt::Key_Backspace);
        QTest::keyClicks(w.txtIPAddress, argument);
    } else if (step == QLatin1String("ok"))
        QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    else if (step == QLatin1String("cancel"))
        QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
    else if (step == QLatin1String("closebox"))
        w.close();
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

// Cancels the window when a responder leaves it open, also after a failed check.
class CancelsOnExit {
public:
    // Holds a reference, so the guard has to be destroyed before the window is. Declared inside
    // the responder, it is.
    explicit CancelsOnExit(frmConnect& w) : w_(w) {}
    // Runs on every way out of the responder, including the early return after a failed step. With
    // no steps at all, this click is what closes the window.
    ~CancelsOnExit()
    {
        // After "ok", "cancel" or "closebox" the window is no longer open. The test keeps a second
        // click from adding a Cancel to the choice just made.
        if (w_.isOpen())
            QTest::mouseClick(w_.cmdCancel, Qt::LeftButton);
    }
    // A copy would run the destructor's click at the end of its own scope, possibly before the
    // steps are done.
    CancelsOnExit(const CancelsOnExit&) = delete;
    CancelsOnExit& operator=(const CancelsOnExit&) = delete;

private:
    frmConnect& w_;
};

using Look = std::function<void(frmConnect&)>;

// The next setup window: `atOpening` looks at it, then the player takes `steps`.
void answerWith(VirtualEventPump& pump, const QStringList& steps, const Look& atOpening = {})
{
    // Only queues the responder, so this must be called before whatever opens the window. The
    // steps and the look are captured by value because the responder runs after this function has
    // returned.
    pump.expectModal(QStringLiteral("frmConnect"), [steps, atOpening](QWidget& window) {
        auto& w = static_cast<frmConnect&>(window);
        // Made before the look, so a check that fails in there still ends with the window closed.
        const CancelsOnExit guard(w);
        if (atOpening)
            atOpening(w);
        for (const QString& step : steps) {
            // A failed QCOMPARE or QFAIL returns just from the function it stands in, so the
            // failure is asked for here before the next step. A failure in the last step is left
            // for the calling test to notice.
            if (QTest::currentTestFailed())
                return;
            act(w, step);
        }
    });
}

// Shown inside the window's edge, as the player sees it.
bool seen(const frmConnect& w, const QWidget* control)
{
    // A control may count as visible to Qt and still lie beyond the right edge, so both are asked.
    // One at x 344 is seen only while the window is wider than 344 pixels. The left edge alone
    // decides, so a control cut off by the border still counts.
    return control->isVisibleTo(&w) && control->mapTo(&w, QPoint(0, 0)).x() < w.width();
}

// Narrow belongs to " Local". The two wide layouts share one width and one set of positions and
// differ in what is shown: the address box and the other player's port appear for the master
// alone.
enum class Layout { Narrow, WideSlave, WideMaster };
// What stands in the way of a link set-up.
enum class Trouble { None, PortHeld, NoRight, SendRefused, ControlStillOn };

// Centred on the screen by its outer size, as each layout change leaves it.
void expectCentred(const frmConnect& w)
{
    // Adding the screen's own x and y keeps the sum right where the primary screen does not start
    // at 0, 0. With a screen 1024 wide at x 0 and an outer width of 300, the window belongs at
    // (1024 - 300) / 2 = 362.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // pos() of a top-level window is the corner of its frame, so the outer size is what has to be
    // halved, not width() and height().
    const int outerWidth = platform::pixels(w.outerWidthTwips());
    const int outerHeight = platform::pixels(w.outerHeightTwips());
    QCOMPARE(w.pos(), QPoint(screen.x() + (screen.width() - outerWidth) / 2,
                             screen.y() + (screen.height() - outerHeight) / 2));
}

// Checks the size first, then the positions, then what can be seen, since seen() depends on the
// width. It needs the window laid out already and changes nothing in it.
void expectLayout(const frmConnect& w, Layout layout)
{
    const bool wide = layout != Layout::Narrow;
    const bool master = layout == Layout::WideMaster;
    QCOMPARE(w.outerWidthTwips(), wide ? frmConnect::kWideWidthTwips : frmConnect::kNarrowWidthTwips);
    QCOMPARE(w.height(), frmConnect::kInnerHeightPixels);
    QCOMPARE(w.shpConnect->width(), w.width());
    QCOMPARE(w.shpConnect->height(), frmConnect::kInnerHeightPixels);
    CHECK(expectCentred(w));

    // The panel with the game choice and the two buttons moves as the window widens: from x 18 to
    // x 152, which frees the left side for the slave and master options.
    const int panel = wide ? 152 : 18;
    QCOMPARE(w.lblPlayGameOn->pos(), QPoint(panel, 16));
    QCOMPARE(w.picPlayGameOn->pos(), QPoint(wide ? 154 : 26, 32));
    QCOMPARE(w.cmdConnect->pos(), QPoint(panel, 70));
    QCOMPARE(w.cmdCancel->pos(), QPoint(panel, 88));
    // The picture's place is checked in the narrow layout alone, because it is not seen in the
    // wide ones.
    if (!wide)
        QCOMPARE(w.imgConnect->pos(), QPoint(140, 0));
    // These positions hold for slave and master alike. The address box and the second port are
    // checked for a slave too, although hidden, so changing the role must show and hide controls
    // without moving them.
    if (wide) {
        QCOMPARE(w.lblConnectAs->pos(), QPoint(18, 16));
        QCOMPARE(w.optConnectAs(1)->pos(), QPoint(20, 32));
        QCOMPARE(w.optConnectAs(2)->pos(), QPoint(20, 48));
        QCOMPARE(w.lblSlave->pos(), QPoint(38, 32));
        QCOMPARE(w.lblMaster->pos(), QPoint(38, 48));
        QCOMPARE(w.txtIPAddress->pos(), QPoint(18, 76));
        QCOMPARE(w.lblYourComPort->pos(), QPoint(286, 16));
        QCOMPARE(w.lblPortNum(1)->pos(), QPoint(316, 32));
        QCOMPARE(w.vsbConnect(1)->pos(), QPoint(344, 31));
        QCOMPARE(w.lblOtherComPort->pos(), QPoint(286, 64));
        QCOMPARE(w.lblPortNum(2)->pos(), QPoint(316, 80));
        QCOMPARE(w.vsbConnect(2)->pos(), QPoint(344, 79));
    }

    struct Shown {
        const char* name;
        const QWidget* control;
        bool expected;
    };
    // Three kinds of row: seen in every layout, seen according to the width, and seen by a master
    // only. The picture is the one control that goes by the width the other way round.
    const Shown shown[] = {
        {"lblPlayGameOn", w.lblPlayGameOn, true},
        {"picPlayGameOn", w.picPlayGameOn, true},
        {"optPlayGameOn(1)", w.optPlayGameOn(1), true},
        {"optPlayGameOn(2)", w.optPlayGameOn(2), true},
        {"cmdConnect", w.cmdConnect, true},
        {"cmdCancel", w.cmdCancel, true},
        {"imgConnect", w.imgConnect, !wide},
        {"lblConnectAs", w.lblConnectAs, wide},
        {"optConnectAs(1)", w.optConnectAs(1), wide},
        {"optConnectAs(2)", w.optConnectAs(2), wide},
        {"lblSlave", w.lblSlave, wide},
        {"lblMaster", w.lblMaster, wide},
        {"lblYourComPort", w.lblYourComPort, wide},
        {"lblPortNum(1)", w.lblPortNum(1), wide},
        {"vsbConnect(1)", w.vsbConnect(1), wide},
        {"txtIPAddress", w.txtIPAddress, master},
        {"lblOtherComPort", w.lblOtherComPort, master},
        {"lblPortNum(2)", w.lblPortNum(2), master},
        {"vsbConnect(2)", w.vsbConnect(2), master},
    };
    // QFAIL returns at the first control that is wrong, so one run names one control at most.
    for (const Shown& s : shown) {
        if (seen(w, s.control) != s.expected)
            QFAIL(qPrintable(QStringLiteral("%1 should %2be seen").arg(QLatin1String(s.name), s.expected ? "" : "not ")));
    }
}

// What every opening shows, whatever the one before chose.
void expectFreshWindow(const frmConnect& w, const GameState& g)
{
    // The window title starts with a blank, which is part of the expected text.
    QCOMPARE(w.windowTitle(), QStringLiteral(" 2-Player Setup"));
    // The type is Local already at opening, before a click, so a window closed untouched means a
    // game on this computer.
    QCOMPARE(g.gGameType, GameTypeLocal);
    QVERIFY(w.optPlayGameOn(1)->isChecked());
    QVERIFY(!w.optPlayGameOn(2)->isChecked());
    // The role options are hidden in the narrow layout but must be reset all the same, or "
    // Internet" would bring back the role chosen last time.
    QVERIFY(w.optConnectAs(1)->isChecked());
    QVERIFY(!w.optConnectAs(2)->isChecked());
    for (std::size_t i = 1; i <= 2; ++i) {
        QCOMPARE(w.lblPortNum(i)->caption(), QStringLiteral("1"));
        // Value 10 stands for port 1, as 11 - 10 = 1. Label and bar are both checked, since a
        // label reset without its bar would jump at the first click.
        QCOMPARE(w.vsbConnect(i)->value(), 10);
    }
    QCOMPARE(w.txtIPAddress->text(), QStringLiteral("Enter-Remote-IP#"));
    QCOMPARE(w.cmdConnect->text(), QStringLiteral("&Ok"));
    QCOMPARE(w.cmdCancel->text(), QStringLiteral("&Cancel"));
    CHECK(expectLayout(w, Layout::Narrow));
}

int played(const TestProgram& p, int id)
{
    // std::count returns a signed type wider than int on common platforms; the cast lets QCOMPARE
    // take the result beside a plain int.
    return static_cast<int>(std::count(p.sound.played.begin(), p.sound.played.end(), id));
}

// The control as start-up leaves it: never set, never switched.
void expectControlUntouched(Fixture& f, std::uint32_t generationBefore)
{
    // The fixture must run on its own network here, because the last check counts the datagrams
    // sent there.
    QVERIFY(!f.udp().Active());
    QCOMPARE(f.udp().LocalPort(), 0);
    QCOMPARE(f.udp().RemotePort(), 0);
    QCOMPARE(f.udp().RemoteHost(), QString());
    // Compared with the value taken before the window opened and not with zero, so the check holds
    // whatever start-up did to the counter.
    QCOMPARE((*f.p)->link().generation, generationBefore);
    QCOMPARE(f.network.sent(), 0);
}

// A raw port on the network that notes every datagram that reaches it.
struct Peer {
    // Holds the port for as long as the Peer lives. Binding a port already in use throws, so a
    // Peer must take a port that the program under test does not want.
    Peer(MemoryNetwork& network, quint16 port) : endpoint(network.bind(port))
    {
        // The receiver keeps `this`, so a Peer has to stay where it was built.
        endpoint->setReceiver([this](platform::Datagram d) {
            texts << QString::fromLatin1(d.bytes);
            // Grows in step with `texts`: entry n here is the port that text n came from.
            sourcePorts.push_back(d.sourcePort);
        });
    }
    void sendTo(quint16 port, const QString& text)
    {
        // Text goes out as Latin-1, one byte for a character, and is read back the same way. The
        // tests run the pump afterwards before they look for an answer.
        endpoint->send(text.toLatin1(), MemoryNetwork::kAddress, port);
    }
    std::unique_ptr<platform::DatagramEndpoint> endpoint;
    QStringList texts;
    std::vector<quint16> sourcePorts;
};

} // namespace

// Makes the enums usable as test data columns. The macro has to stand outside any namespace, which
// is why it comes after the unnamed one, and before addColumn and QFETCH use the types.
Q_DECLARE_METATYPE(Layout)
Q_DECLARE_METATYPE(Trouble)

class SetupWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls the slots in the order declared, but each test builds its own programs and
    // network, so they can be moved or run singly.
    void windowLooksAsDesigned();
    // Qt Test pairs a slot with its table by name: X_data fills the rows, then X runs once for
    // each. Rename one and the other must follow.
    void everyOpeningStartsFresh_data();
    void everyOpeningStartsFresh();
    void portPickerRunsFromOneToTen_data();
    void portPickerRunsFromOneToTen();
    void choicesSwitchLayoutAndRole_data();
    void choicesSwitchLayoutAndRole();
    void closingGivesTheChoiceToTheClick_data();
    void closingGivesTheChoiceToTheClick();
    void cancelGivesBackTheFirstTwoButtons();
    void failedSetUpShowsTheBoxAndFallsBack_data();
    void failedSetUpShowsTheBoxAndFallsBack();
    void failedSetUpLeavesNoLinkBehind();
    void slaveSetUpBindsItsPortAndWaits_data();
    void slaveSetUpBindsItsPortAndWaits();
    void masterSetUpSendsItsHello_data();
    void masterSetUpSendsItsHello();
    void slaveLinkingAgainLearnsItsPortAnew();
};

void SetupWindow::windowLooksAsDesigned()
{
    Fixture f;
    // No steps are given, so the guard's Cancel ends the window once the look is done.
    answerWith(f.pump, {}, [](frmConnect& w) {
        // A fixed border with a close box and no minimise or maximise box.
        const Qt::WindowFlags flags = w.windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // Equal smallest and largest sizes are what makes the border a fixed one.
        QCOMPARE(w.minimumSize(), w.maximumSize());

        const QFont text = platform::gameFont(QStringLiteral("Bookman Old Style"), 8.25, true);
        const QFont port = platform::gameFont(QStringLiteral("Bookman Old Style"), 9.75, true);
        const QColor lightBlue(0xC0, 0xC0, 0xFF);
        const QColor grey(0x80, 0x80, 0x80);
        // The port numbers are absent from this list because they use the larger font, checked
        // further down.
        const QWidget* texts[] = {w.lblPlayGameOn, w.lbl1Computer,   w.lbl2Net,         w.cmdConnect,
                                  w.cmdCancel,     w.lblConnectAs,   w.lblSlave,        w.lblMaster,
                                  w.txtIPAddress,  w.lblYourComPort, w.lblOtherComPort};
        for (const QWidget* control : texts)
            QCOMPARE(control->font(), text);
        const QLabel* labels[] = {w.lblPlayGameOn, w.lbl1Computer, w.lbl2Net,         w.lblConnectAs,   w.lblSlave,
                                  w.lblMaster,     w.lblYourComPort, w.lblOtherComPort, w.lblPortNum(1), w.lblPortNum(2)};
        for (const QLabel* label : labels) {
            QCOMPARE(label->palette().color(QPalette::WindowText), lightBlue);
            // With no fill of its own, a label lets what lies behind it show through.
            QVERIFY(!label->autoFillBackground());
        }
        for (std::size_t i = 1; i <= 2; ++i) {
            QCOMPARE(w.lblPortNum(i)->font(), port);
            // The range is what stops a picker at its ends: value 1 is port 10 and value 10 is
            // port 1.
            QCOMPARE(w.vsbConnect(i)->minimum(), 1);
            QCOMPARE(w.vsbConnect(i)->maximum(), 10);
            QCOMPARE(w.optPlayGameOn(i)->palette().color(QPalette::Window), grey);
            QCOMPARE(w.optConnectAs(i)->palette().color(QPalette::Window), grey);
        }
        // A line edit draws with Text and Base, where the labels and options above use WindowText
        // and Window.
        QCOMPARE(w.txtIPAddress->palette().color(QPalette::Text), lightBlue);
        QCOMPARE(w.txtIPAddress->palette().color(QPalette::Base), grey);
        // The blank in front belongs to the caption, as does the one after "2-Player Game" below.
        QCOMPARE(w.lbl1Computer->caption(), QStringLiteral(" Local"));
        QCOMPARE(w.lbl2Net->caption(), QStringLiteral(" Internet"));
        QCOMPARE(w.lblPlayGameOn->caption(), QStringLiteral("2-Player Game "));
        QCOMPARE(w.lblConnectAs->caption(), QStringLiteral("Connect As:"));
        QCOMPARE(w.lblSlave->caption(), QStringLiteral("Slave Player"));
        QCOMPARE(w.lblMaster->caption(), QStringLiteral("Master Player"));
        QCOMPARE(w.lblYourComPort->caption(), QStringLiteral("Your Port#:"));
        QCOMPARE(w.lblOtherComPort->caption(), QStringLiteral("Player2 Port#:"));
    });
    (*f.p)->ShowConnectWindow().nothingToCheck();
}

void SetupWindow::everyOpeningStartsFresh_data()
{
    QTest::addColumn<QStringList>("firstSteps");
    // Says that the first closing brings up a message box, which then needs an answer queued of
    // its own.
    QTest::addColumn<bool>("firstFails");
    QTest::newRow("cancelled after every choice")
        << QStringList{"internet", "master", "own:7", "other:4", "address:10.0.0.9", "cancel"} << false;
    QTest::newRow("Ok on Local after the master's choices")
        << QStringList{"internet", "master", "own:3", "local", "ok"} << false;
    QTest::newRow("a slave set up on port 6") << QStringList{"internet", "own:6", "ok"} << false;
    QTest::newRow("a slave set up by the close box") << QStringList{"internet", "own:9", "closebox"} << false;
    QTest::newRow("a master set up") << QStringList{"internet", "master", "own:2", "other:5", "address:127.0.0.1", "ok"}
                                     << false;
    // The address box is left as it opened, and its text is no address, so this set-up cannot
    // succeed.
    QTest::newRow("a failed master set-up") << QStringList{"internet", "master", "other:8", "ok"} << true;
}

void SetupWindow::everyOpeningStartsFresh()
{
    QFETCH(QStringList, firstSteps);
    QFETCH(bool, firstFails);
    Fixture f;
    // The look runs before the steps, so the first opening is held to the same standard as the
    // second.
    answerWith(f.pump, firstSteps, [&f](frmConnect& w) { expectFreshWindow(w, f.g()); });
    if (firstFails)
        f.pump.expectModal(QStringLiteral("MessageBox"), {});
    (*f.p)->ShowConnectWindow().nothingToCheck();
    // A check that failed inside the responder ended only the responder. Without this line the
    // test would go on to a second window after a first that went wrong.
    QVERIFY(!QTest::currentTestFailed());

    // The same checks again, now with the first window's choices behind it. Anything it left in
    // the controls or the game type shows up here.
    answerWith(f.pump, {"cancel"}, [&f](frmConnect& w) { expectFreshWindow(w, f.g()); });
    (*f.p)->ShowConnectWindow().nothingToCheck();
    QCOMPARE(f.pump.modalsShown().count(QStringLiteral("frmConnect")), 2);
    QCOMPARE(f.pump.pendingExpectations(), 0);
}

void SetupWindow::portPickerRunsFromOneToTen_data()
{
    QTest::addColumn<int>("picker");
    QTest::newRow("Your Port#") << 1;
    QTest::newRow("Player2 Port#") << 2;
}

void SetupWindow::portPickerRunsFromOneToTen()
{
    QFETCH(int, picker);
    Fixture f;
    const auto i = static_cast<std::size_t>(picker);
    // The two pickers are 1 and 2, so 3 - i is the one not being clicked: 3 - 1 = 2 and 3 - 2 = 1.
    const std::size_t other = 3 - i;
    answerWith(f.pump, {}, [&](frmConnect& w) {
        // Options first: the picker of the other port shows only to a master.
        act(w, QStringLiteral("internet"));
        act(w, QStringLiteral("master"));
        QScrollBar& bar = *w.vsbConnect(i);
        // Taken after the two option clicks, whose own sounds would otherwise add to the total
        // checked at the end.
        const auto soundsBefore = f.p->sound.played.size();
        // One click on an arrow: the label must show the new number, and a sound with id 2 must
        // come exactly when the number changed. At either end the bar's value stays put, so there
        // is no sound.
        const auto click = [&](QAbstractSlider::SliderAction arrow, int expected, bool sounds) {
            const auto before = f.p->sound.played.size();
            bar.triggerAction(arrow);
            QCOMPARE(w.lblPortNum(i)->caption(), QString::number(expected));
            QCOMPARE(f.p->sound.played.size(), before + (sounds ? 1 : 0));
            if (sounds)
                QCOMPARE(f.p->sound.played.back(), 2);
        };
        // Nine clicks take the bar from value 10 to 1 and the label from 1 to 10. Sub raises the
        // number because the bar runs the other way.
        for (int number = 2; number <= 10; ++number)
            CHECK(click(QAbstractSlider::SliderSingleStepSub, number, true));
        for (int more = 0; more < 3; ++more)
            CHECK(click(QAbstractSlider::SliderSingleStepSub, 10, false));
        for (int number = 9; number >= 1; --number)
            CHECK(click(QAbstractSlider::SliderSingleStepAdd, number, true));
        for (int more = 0; more < 3; ++more)
            CHECK(click(QAbstractSlider::SliderSingleStepAdd, 1, false));
        // Nine clicks up and nine down sound, 18 in all; the six clicks made at the ends add
        // nothing.
        QCOMPARE(f.p->sound.played.size(), soundsBefore + 18);
        // The second picker still shows 1, so the two do not share a value.
        QCOMPARE(w.lblPortNum(other)->caption(), QStringLiteral("1"));
    });
    (*f.p)->ShowConnectWindow().nothingToCheck();
}

void SetupWindow::choicesSwitchLayoutAndRole_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QString>("buttonCaption");
    QTest::addColumn<int>("gameType");
    // The braces turn the enum value into an int. Test data must match its column's type exactly,
    // and this column was added as int.
    QTest::newRow("as opened") << QStringList{} << Layout::Narrow << "&Ok" << int{GameTypeLocal};
    QTest::newRow("Internet") << QStringList{"internet"} << Layout::WideSlave << "&Ok" << int{GameTypeLinked};
    QTest::newRow("Internet, Master") << QStringList{"internet", "master"} << Layout::WideMaster << "&Connect"
                                      << int{GameTypeLinked};
    QTest::newRow("Internet, Master, Slave")
        << QStringList{"internet", "master", "slave"} << Layout::WideSlave << "&Ok" << int{GameTypeLinked};
    // Going back to Local narrows the window but keeps the master option chosen, and the button's
    // caption goes with the role and not with the layout. The next row shows the choice returning
    // when the window widens again.
    QTest::newRow("Internet, Master, Local")
        << QStringList{"internet", "master", "local"} << Layout::Narrow << "&Connect" << int{GameTypeLocal};
    QTest::newRow("Internet, Master, Local, Internet")
        << QStringList{"internet", "master", "local", "internet"} << Layout::WideMaster << "&Connect"
        << int{GameTypeLinked};
    QTest::newRow("Internet, Local") << QStringList{"internet", "local"} << Layout::Narrow << "&Ok"
                                     << int{GameTypeLocal};
    // Choosing Slave before going back to Local is what turns the caption to "&Ok" again.
    QTest::newRow("Internet, Master, Local, Internet, Slave, Local")
        << QStringList{"internet", "master", "local", "internet", "slave", "local"} << Layout::Narrow << "&Ok"
        << int{GameTypeLocal};
}

void SetupWindow::choicesSwitchLayoutAndRole()
{
    QFETCH(QStringList, steps);
    QFETCH(Layout, layout);
    QFETCH(QString, buttonCaption);
    QFETCH(int, gameType);
    Fixture f;
    // Start from false, so a true found later can have come only from the Local click.
    f.g().gIsMaster = false; // as a slave's earlier link leaves it
    const auto soundsBefore = f.p->sound.played.size();
    // The steps are taken inside the look, with none left for afterwards, so the checks run while
    // the window is still open.
    answerWith(f.pump, {}, [&](frmConnect& w) {
        for (const QString& step : steps)
            act(w, step);
        CHECK(expectLayout(w, layout));
        QCOMPARE(w.cmdConnect->text(), buttonCaption);
        QCOMPARE(int{f.g().gGameType}, gameType);
        // " Local" makes this computer player 1; " Internet" leaves the role to the closing.
        QCOMPARE(f.g().gIsMaster, steps.contains(QStringLiteral("local")));
        // Every option click pops.
        const std::vector<int> pops(f.p->sound.played.begin() + static_cast<std::ptrdiff_t>(soundsBefore),
                                    f.p->sound.played.end());
        // Parentheses, not braces: this builds as many entries of 11 as there were steps, so four
        // steps expect four of them. No steps means an empty list and no sound.
        QCOMPARE(pops, std::vector<int>(static_cast<std::size_t>(steps.size()), 11));
    });
    (*f.p)->ShowConnectWindow().nothingToCheck();
}

void SetupWindow::closingGivesTheChoiceToTheClick_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("gameType");
    QTest::addColumn<bool>("linked");   // the control is on and the link counters zeroed
    QTest::addColumn<bool>("isMaster");
    QTest::addColumn<bool>("gameGoesOn"); // a game on this computer starts with the name window

    QTest::newRow("Ok on the untouched window") << QStringList{"ok"} << int{GameTypeLocal} << false << true << true;
    // The close box is expected to do what the Ok button does, here and in the slave and master
    // rows below; only Cancel gives the choice up.
    QTest::newRow("close box on the untouched window")
        << QStringList{"closebox"} << int{GameTypeLocal} << false << true << true;
    // The port and address entered for a link must have no effect once Local is chosen, which the
    // untouched control proves.
    QTest::newRow("Local after the master's choices")
        << QStringList{"internet", "master", "own:4", "address:127.0.0.1", "local", "ok"} << int{GameTypeLocal}
        << false << true << true;
    QTest::newRow("Cancel") << QStringList{"cancel"} << int{GameTypeOnePlayer} << false << true << false;
    QTest::newRow("Cancel after the master's choices")
        << QStringList{"internet", "master", "address:127.0.0.1", "cancel"} << int{GameTypeOnePlayer} << false
        << true << false;
    QTest::newRow("slave by Ok") << QStringList{"internet", "own:3", "ok"} << int{GameTypeLinked} << true << false
                                 << false;
    QTest::newRow("slave by the close box")
        << QStringList{"internet", "own:3", "closebox"} << int{GameTypeLinked} << true << false << false;
    QTest::newRow("master by Connect") << QStringList{"internet", "master", "other:2", "address:127.0.0.1", "ok"}
                                       << int{GameTypeLinked} << true << true << false;
    QTest::newRow("master by the close box")
        << QStringList{"internet", "master", "other:2", "address:127.0.0.1", "closebox"} << int{GameTypeLinked}
        << true << true << false;
}

void SetupWindow::closingGivesTheChoiceToTheClick()
{
    QFETCH(QStringList, steps);
    QFETCH(int, gameType);
    QFETCH(bool, linked);
    QFETCH(bool, isMaster);
    QFETCH(bool, gameGoesOn);
    Fixture f;
    // Values other than zero, so that a reset by the link set-up can be told from counters that
    // were left alone.
    f.g().gTestTries = 2;
    f.g().gTurnTries = 1;
    // Read before the click, since a set-up could move it.
    const std::uint32_t generation = (*f.p)->link().generation;
    answerWith(f.pump, steps);
    if (gameGoesOn)
        f.driver().answerName(QStringLiteral("Ann"));
    // Goes through the board's button, so the name window of a local game can follow in the same
    // click. That is why its answer is queued first.
    f.driver().clickButtonBar(2);
    QVERIFY(!QTest::currentTestFailed());

    QCOMPARE(int{f.g().gGameType}, gameType);
    QCOMPARE(f.g().gIsMaster, isMaster);
    QCOMPARE(f.udp().Active(), linked);
    // A link zeroes both counters; without one they keep the 2 and the 1 set above.
    QCOMPARE(f.g().gTestTries, linked ? 0 : 2);
    QCOMPARE(f.g().gTurnTries, linked ? 0 : 1);
    // Catches a window that was expected and did not come, such as the name window of a local
    // game.
    QCOMPARE(f.pump.pendingExpectations(), 0);
    QVERIFY(f.pump.messageBoxes().empty());
    if (!linked)
        CHECK(expectControlUntouched(f, generation));
    if (gameType == GameTypeOnePlayer) {
        // Cancel pops, and the player may choose again.
        QCOMPARE(f.p->sound.played.back(), 2);
        QVERIFY(f.p->board().imgButtonBar(1)->isEnabled());
        QVERIFY(f.p->board().imgButtonBar(2)->isEnabled());
        // After Cancel no game starts, so nobody is asked for a name.
        QCOMPARE(f.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 0);
    } else {
        QVERIFY(!f.p->board().imgButtonBar(1)->isEnabled());
        QVERIFY(!f.p->board().imgButtonBar(2)->isEnabled());
    }
    if (gameGoesOn) {
        QCOMPARE(f.g().gLives1, 3);
        QCOMPARE(f.g().gLives2, 3);
        QVERIFY(f.p->board().cmdBeginRound->isVisible());
    }
}

void SetupWindow::cancelGivesBackTheFirstTwoButtons()
{
    Fixture f;
    // Disabled by hand, because the window is opened directly here and not by the button. That
    // they are enabled at the end must then come from Cancel.
    f.p->board().imgButtonBar(1)->setEnabled(false);
    f.p->board().imgButtonBar(2)->setEnabled(false);
    const auto sounds = f.p->sound.played.size();
    answerWith(f.pump, {"internet", "master", "cancel"});
    (*f.p)->ShowConnectWindow().nothingToCheck();
    // Two option clicks and Cancel make three sounds; the last one has id 2 where the options use
    // 11.
    QCOMPARE(f.p->sound.played.size(), sounds + 3);
    QCOMPARE(f.p->sound.played.back(), 2);
    QCOMPARE(f.g().gGameType, GameTypeOnePlayer);
    QVERIFY(f.p->board().imgButtonBar(1)->isEnabled());
    QVERIFY(f.p->board().imgButtonBar(2)->isEnabled());
    QVERIFY(!f.udp().Active());
}

void SetupWindow::failedSetUpShowsTheBoxAndFallsBack_data()
{
    QTest::addColumn<Trouble>("trouble");
    // The port taken before the set-up starts, or 0 where none is.
    QTest::addColumn<int>("heldPort");
    QTest::addColumn<QStringList>("steps");

    // Everything a working master set-up needs except the closing click. The rows copy it before
    // adding "ok", and the parentheses keep that word in the list instead of passing it on as
    // another column.
    const QStringList master{"internet", "master", "own:2", "other:3", "address:127.0.0.1"};
    // With Trouble::None the network works and the failure comes from what the player entered.
    QTest::newRow("master with the untouched address box")
        << Trouble::None << 0 << QStringList{"internet", "master", "ok"};
    QTest::newRow("master by the close box with the untouched address box")
        << Trouble::None << 0 << QStringList{"internet", "master", "own:5", "closebox"};
    // The step is cut at its first colon, so "::1" is what gets typed.
    QTest::newRow("master with an IPv6 address")
        << Trouble::None << 0 << QStringList{"internet", "master", "address:::1", "ok"};
    QTest::newRow("slave on a port in use") << Trouble::PortHeld << 4 << QStringList{"internet", "own:4", "ok"};
    QTest::newRow("slave by the close box on a port in use")
        << Trouble::PortHeld << 1 << QStringList{"internet", "closebox"};
    QTest::newRow("master on a port in use") << Trouble::PortHeld << 2 << (QStringList(master) << "ok");
    QTest::newRow("slave without the right to a low port") << Trouble::NoRight << 0 << QStringList{"internet", "ok"};
    QTest::newRow("master without the right to a low port") << Trouble::NoRight << 0 << (QStringList(master) << "ok");
    // Binding works here and the first send throws, so the control is already on when the set-up
    // fails and has to be switched off again.
    QTest::newRow("master whose hello cannot go") << Trouble::SendRefused << 0 << (QStringList(master) << "ok");
    QTest::newRow("slave while the control is still on")
        << Trouble::ControlStillOn << 0 << QStringList{"internet", "own:6", "ok"};
    QTest::newRow("master while the control is still on")
        << Trouble::ControlStillOn << 0 << (QStringList(master) << "ok");
}

void SetupWindow::failedSetUpShowsTheBoxAndFallsBack()
{
    QFETCH(Trouble, trouble);
    QFETCH(int, heldPort);
    QFETCH(QStringList, steps);

    // Declared before the fixture so that it is destroyed after it; the program holds a plain
    // pointer to it.
    std::unique_ptr<RefusingNetwork> refusing;
    if (trouble == Trouble::NoRight)
        refusing = std::make_unique<RefusingNetwork>(RefusingNetwork::Refuse::Bind, UdpFailure::NoPermission);
    if (trouble == Trouble::SendRefused)
        refusing = std::make_unique<RefusingNetwork>(RefusingNetwork::Refuse::Send, UdpFailure::SendFailed);
    // Without a refusal the pointer is null, and the fixture falls back on its own network.
    Fixture f(refusing.get());
    // Keeps the port taken to the end of the test, through the second set-up as well. The held
    // ports are 1, 2 and 4, so port 8 stays free for that one.
    std::unique_ptr<platform::DatagramEndpoint> holder;
    if (trouble == Trouble::PortHeld)
        holder = f.network.bind(static_cast<quint16>(heldPort));
    if (trouble == Trouble::ControlStillOn) {
        // As a link of earlier in the run leaves it.
        f.udp().setLocalPort(8);
        f.udp().setActive(true);
    }

    answerWith(f.pump, steps);
    // Starts as false, so a box that was not shown fails the later check as well.
    bool linkedWhileBoxOpen = false;
    f.pump.expectModal(QStringLiteral("MessageBox"),
                       [&](QWidget&) { linkedWhileBoxOpen = f.g().gGameType == GameTypeLinked; });
    f.driver().clickButtonBar(2);
    QVERIFY(!QTest::currentTestFailed());

    QCOMPARE(f.pump.pendingExpectations(), 0);
    QCOMPARE(f.pump.messageBoxes().size(), std::size_t{1});
    QCOMPARE(f.pump.messageBoxes().front().title, kImproperTitle);
    QCOMPARE(f.pump.messageBoxes().front().text, kImproperText);
    QVERIFY2(linkedWhileBoxOpen, "the game type falls back once the box is closed");
    QCOMPARE(f.g().gGameType, GameTypeOnePlayer);
    QVERIFY(!f.udp().Active());
    // The status line must stop along with the link: its timer is off and its caption is empty,
    // not left saying that it waits.
    QVERIFY(!f.p->board().tmrButtonBar.Enabled());
    QCOMPARE(f.p->board().lblButtonBar->caption(), QString());
    QVERIFY(f.p->board().imgButtonBar(1)->isEnabled());
    QVERIFY(f.p->board().imgButtonBar(2)->isEnabled());
    QCOMPARE(f.network.sent(), 0);
    QCOMPARE(f.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 0);
    // Lets 45 seconds pass on the pump, since a timer left running would send or sound only later.
    f.pump.runFor(45.0);
    QCOMPARE(f.network.sent(), 0);
    QCOMPARE(played(*f.p, 15), 0);

    // That network refuses each bind, so a second set-up would fail too. The one that refuses
    // sending can go on, because the slave set up next sends nothing.
    if (trouble == Trouble::NoRight)
        return; // no port can be had on this computer
    // The next set-up works: a slave on port 8, which a control left on would still hold.
    answerWith(f.pump, {"internet", "own:8", "ok"});
    f.driver().clickButtonBar(2);
    // The count covers the whole test: still one means that the second set-up brought no box.
    QCOMPARE(f.pump.messageBoxes().size(), std::size_t{1});
    QCOMPARE(f.g().gGameType, GameTypeLinked);
    QVERIFY(f.udp().Active());
    QCOMPARE(f.udp().LocalPort(), 8);
    QCOMPARE(f.p->board().lblButtonBar->caption(), kWaitingSlave);
}

void SetupWindow::failedSetUpLeavesNoLinkBehind()
{
    qz::test::LinkedPair pair;
    // Brings both programs to a linked game first, since the flag checked below is set by a real
    // link.
    pair.link(QStringLiteral("Ann"));
    TestProgram& m = *pair.master;
    GameDriver master = pair.masterDriver();
    // The linked game is over; the master plays one alone, which leaves the control on.
    m.g().gGameOver = true;
    m.board().imgButtonBar(1)->setEnabled(true);
    master.answerName(QStringLiteral("Solo"));
    master.clickButtonBar(1);
    // These two checks make sure of the starting point. If the game alone had already cleared the
    // control or the flag, the rest of the test would prove nothing.
    QVERIFY(m->link().udpConnect.Active());
    QVERIFY(m.g().SlaveConnectFlag);
    // That game ends too: the two-player button is free again.
    m.board().imgButtonBar(1)->setEnabled(true);
    m.board().imgButtonBar(2)->setEnabled(true);

    // A link set-up meets the control still on: the box, and the control off.
    answerWith(pair.pump, {"internet", "master", "other:2", "address:127.0.0.1", "ok"});
    // The box needs no action from the player, so its responder is empty; it is still queued,
    // because it opens during the click below.
    pair.pump.expectModal(QStringLiteral("MessageBox"), {});
    master.clickButtonBar(2);
    QCOMPARE(pair.pump.messageBoxes().size(), std::size_t{1});
    QVERIFY(!m->link().udpConnect.Active());
    QVERIFY2(!m.g().SlaveConnectFlag, "no link is left once the set-up failed");

    // The next set-up links with the slave, which still answers every hello, and the game starts.
    answerWith(pair.pump, {"internet", "master", "other:2", "address:127.0.0.1", "ok"});
    master.answerName(QStringLiteral("Ann"));
    master.clickButtonBar(2);
    // The name window does not come with the click: the hello has to reach the slave and its
    // answer come back first. The pump therefore runs until both queued answers are used, for 60
    // seconds at most.
    QVERIFY2(pair.pump.runUntil([&] { return pair.pump.pendingExpectations() == 0; }, 60.0),
             "the master's first deal asks its player's name");
    QVERIFY(m.g().SlaveConnectFlag);
    QCOMPARE(m.g().gGameType, GameTypeLinked);
    QCOMPARE(m.board().lblButtonBar->caption(), QStringLiteral("Ann--> Round-1 "));
}

void SetupWindow::slaveSetUpBindsItsPortAndWaits_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("closing");
    // The rows take in both ends of the picker. Port 1 needs no click, as the picker opens there,
    // and port 10 needs nine.
    QTest::newRow("port 1 by Ok") << 1 << "ok";
    QTest::newRow("port 4 by Ok") << 4 << "ok";
    QTest::newRow("port 10 by Ok") << 10 << "ok";
    QTest::newRow("port 7 by the close box") << 7 << "closebox";
}

void SetupWindow::slaveSetUpBindsItsPortAndWaits()
{
    QFETCH(int, port);
    QFETCH(QString, closing);
    Fixture f;
    // Set to other than zero, so the reset checked below is a real one.
    f.g().gTestTries = 1;
    f.g().gTurnTries = 2;
    answerWith(f.pump, {"internet", "own:" + QString::number(port), closing});
    f.driver().clickButtonBar(2);
    QVERIFY(!QTest::currentTestFailed());

    QCOMPARE(f.g().gGameType, GameTypeLinked);
    QVERIFY(!f.g().gIsMaster);
    QVERIFY(f.udp().Active());
    QCOMPARE(f.udp().LocalPort(), port);
    // A slave does not know its master yet. Port and host stay empty until a hello arrives, and
    // the last test shows the port being learned from one.
    QCOMPARE(f.udp().RemotePort(), 0);
    QCOMPARE(f.udp().RemoteHost(), QString());
    // Asks the network itself and not the control: a second bind fails only if the port is truly
    // held.
    QVERIFY_THROWS_EXCEPTION(UdpError, f.network.bind(static_cast<quint16>(port)));
    QCOMPARE(f.g().gTestTries, 0);
    QCOMPARE(f.g().gTurnTries, 0);
    QCOMPARE(f.g().gStatusText, kWaitingSlave);
    QCOMPARE(f.p->board().lblButtonBar->caption(), kWaitingSlave);
    QVERIFY(f.p->board().tmrButtonBar.Enabled());
    // The slave's game is set up at once; its first round will come from the master.
    QCOMPARE(f.g().gCurrentPlayer, 1);
    QCOMPARE(f.g().gLives1, 3);
    QCOMPARE(f.g().gLives2, 3);
    QCOMPARE(f.p->board().heightTwips(), frmGameBoard::kTallHeightTwips);
    QVERIFY(!f.p->board().imgButtonBar(1)->isEnabled());
    QVERIFY(!f.p->board().imgButtonBar(2)->isEnabled());
    QCOMPARE(f.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 0);
    QVERIFY(f.pump.messageBoxes().empty());
    // A slave only listens.
    f.pump.runFor(60.0);
    // A whole minute without a datagram, so a slave sends no hello of its own while it waits.
    QCOMPARE(f.network.sent(), 0);
}

void SetupWindow::masterSetUpSendsItsHello_data()
{
    QTest::addColumn<int>("ownPort");
    QTest::addColumn<int>("otherPort");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("closing");
    QTest::newRow("1 to 2") << 1 << 2 << "127.0.0.1" << "ok";
    // The two ends of the picker in opposite roles, which would show own and other port being
    // swapped.
    QTest::newRow("10 to 1") << 10 << 1 << "127.0.0.1" << "ok";
    QTest::newRow("3 to 7 by the close box") << 3 << 7 << "127.0.0.1" << "closebox";
    QTest::newRow("a host name") << 5 << 6 << "localhost" << "ok";
}

void SetupWindow::masterSetUpSendsItsHello()
{
    QFETCH(int, ownPort);
    QFETCH(int, otherPort);
    QFETCH(QString, address);
    QFETCH(QString, closing);
    Fixture f;
    // Bound before the set-up begins, so that the first hello finds someone at the port.
    Peer peer(f.network, static_cast<quint16>(otherPort));
    // Far above the limit checked later, so a count that was not reset cannot pass.
    f.g().gHelloTicks = 17;
    f.g().gTestTries = 1;
    f.g().gTurnTries = 2;
    answerWith(f.pump, {"internet", "master", "own:" + QString::number(ownPort), "other:" + QString::number(otherPort),
                        "address:" + address, closing});
    f.driver().clickButtonBar(2);
    QVERIFY(!QTest::currentTestFailed());
    // Long enough for the hello to arrive and short enough that no second one follows; the list
    // below must hold exactly one.
    f.pump.runFor(1.0);

    QCOMPARE(peer.texts, QStringList{"231101"});
    // The hello must leave from the master's own port, because a slave takes the port to answer
    // from the datagram's source.
    QCOMPARE(peer.sourcePorts, std::vector<quint16>{static_cast<quint16>(ownPort)});
    QCOMPARE(f.g().gGameType, GameTypeLinked);
    QVERIFY(f.g().gIsMaster);
    QVERIFY(f.udp().Active());
    QCOMPARE(f.udp().LocalPort(), ownPort);
    QCOMPARE(f.udp().RemotePort(), otherPort);
    QCOMPARE(f.udp().RemoteHost(), QStringLiteral("127.0.0.1"));
    QCOMPARE(f.g().gTestTries, 0);
    QCOMPARE(f.g().gTurnTries, 0);
    QVERIFY(f.g().gHelloTicks <= 1); // zeroed by the set-up, one tick counted since
    QCOMPARE(f.g().gStatusText, QStringLiteral("Waiting For Slave Player"));
    QVERIFY(f.p->board().tmrButtonBar.Enabled());
    QVERIFY(!f.p->board().imgButtonBar(1)->isEnabled());
    QVERIFY(!f.p->board().imgButtonBar(2)->isEnabled());
    // The game waits for the slave's reply.
    QCOMPARE(f.pump.modalsShown().count(QStringLiteral("frmNameEntry")), 0);
    QVERIFY(f.pump.messageBoxes().empty());
}

void SetupWindow::slaveLinkingAgainLearnsItsPortAnew()
{
    Fixture f;
    // Plays the master by hand on port 3, so the test decides what is sent and when.
    Peer first(f.network, 3);
    answerWith(f.pump, {"internet", "own:2", "ok"});
    f.driver().clickButtonBar(2);
    first.sendTo(2, QStringLiteral("231101"));
    f.pump.runFor(0.5);
    // The reply reaches port 3, although no step entered that number: the slave took it from the
    // hello.
    QCOMPARE(first.texts, QStringList{"232101"});
    QCOMPARE(f.udp().RemotePort(), 3);

    // The master quits; the player drops him and plays on alone.
    f.pump.expectModal(QStringLiteral("frmDeadPlayer"), [](QWidget& window) {
        QTest::mouseClick(static_cast<frmDeadPlayer&>(window).cmdDrop, Qt::LeftButton);
    });
    f.driver().answerName(QStringLiteral("Bob"));
    first.sendTo(2, QStringLiteral("25"));
    f.pump.runFor(0.5);
    QCOMPARE(f.pump.pendingExpectations(), 0);
    // Dropping the master must switch the control off, or the next set-up would meet it still on
    // and fail.
    QVERIFY(!f.udp().Active());
    QVERIFY(f.p->board().imgButtonBar(2)->isEnabled());

    // A second link in the same run, on another port, from a master on another port.
    answerWith(f.pump, {"internet", "own:4", "ok"});
    f.driver().clickButtonBar(2);
    QVERIFY(f.udp().Active());
    QCOMPARE(f.udp().LocalPort(), 4);
    // The port is forgotten but the host stays from the first link. An old port 3 kept here would
    // send the next reply to the wrong master.
    QCOMPARE(f.udp().RemotePort(), 0);
    QCOMPARE(f.udp().RemoteHost(), QStringLiteral("127.0.0.1"));
    Peer second(f.network, 5);
    second.sendTo(4, QStringLiteral("231101"));
    f.pump.runFor(0.5);
    QCOMPARE(second.texts, QStringList{"232101"});
    QCOMPARE(f.udp().RemotePort(), 5);
    // Still the single reply from the first link, so nothing of the second went to the old port.
    QCOMPARE(first.texts, QStringList{"232101"});
}

// Supplies main() with the application object that widgets need. The moc file is included below it
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(SetupWindow)
#include "tst_setup_window.moc"
