#include "support/LinkDriver.h"

#include "link/frmConnect.h"

#include <QMessageBox>
#include <QTest>

namespace qz::test {

namespace {

// Each step up the picker is one click on its upper arrow.
void pickPort(QScrollBar& picker, int port)
{
    for (int number = 1; number < port; ++number)
        picker.triggerAction(QAbstractSlider::SliderSingleStepSub);
}

} // namespace

void answerSetup(platform::VirtualEventPump& pump, const SetupAnswer& answer)
{
    pump.expectModal(QStringLiteral("frmConnect"), [answer](QWidget& window) {
        auto& w = static_cast<frmConnect&>(window);
        using Choice = SetupAnswer::Choice;
        if (answer.choice == Choice::Cancel) {
            QTest::mouseClick(w.cmdCancel, Qt::LeftButton);
            return;
        }
        if (answer.choice != Choice::Local) {
            QTest::mouseClick(w.optPlayGameOn(2), Qt::LeftButton);
            if (answer.choice == Choice::Master)
                QTest::mouseClick(w.optConnectAs(2), Qt::LeftButton);
            pickPort(*w.vsbConnect(1), answer.ownPort);
            if (answer.choice == Choice::Master)
                pickPort(*w.vsbConnect(2), answer.otherPort);
            if (!answer.address.isEmpty()) {
                w.txtIPAddress->selectAll();
                QTest::keyClicks(w.txtIPAddress, answer.address);
            }
        }
        if (answer.closeBox)
            w.close();
        else
            QTest::mouseClick(w.cmdConnect, Qt::LeftButton);
    });
}

void answerMessageBox(platform::VirtualEventPump& pump)
{
    pump.expectModal(QStringLiteral("MessageBox"), [](QWidget&) {});
}

LinkedPair::LinkedPair(bool realSockets)
{
    const auto onNetwork = [this, realSockets](Services& services) {
        if (!realSockets)
            services.network = &network;
    };
    master = std::make_unique<TestProgram>(pump, QString(), onNetwork);
    slave = std::make_unique<TestProgram>(pump, QString(), onNetwork);
    (*master)->start();
    (*slave)->start();
}

LinkedPair::~LinkedPair()
{
    // Every wait has returned by now; the programs go before the network they used.
    master.reset();
    slave.reset();
}

void LinkedPair::link(const QString& masterName, int masterPort, int slavePort)
{
    answerSetup(pump, SetupAnswer::slave(slavePort));
    slaveDriver().clickButtonBar(2);
    answerSetup(pump, SetupAnswer::master(masterPort, slavePort, QStringLiteral("127.0.0.1")));
    masterDriver().answerName(masterName);
    masterDriver().clickButtonBar(2);
    // The reply, the master's two pauses of a second and its first deal.
    pump.runUntil([this] { return (*master)->board().cmdBeginRound->isVisible(); }, 5.0);
}

} // namespace qz::test
