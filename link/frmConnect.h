#pragma once

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/OneBased.h"

#include <QFrame>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace qz {

// The two-player setup window: on this computer or linked; for a linked game
// the role, the port numbers and the master's remote address. Built afresh at
// every opening. It only holds the controls and their two layouts; the
// Program handles their events.
class frmConnect : public platform::Form {
    Q_OBJECT
public:
    static constexpr int kNarrowWidthTwips = 2540;
    static constexpr int kWideWidthTwips = 6115;
    static constexpr int kInnerHeightPixels = 120;

    explicit frmConnect(QWidget* parent);
    ~frmConnect() override;

    // Sets the outer width in twips; the frame follows the inner width.
    void setWidthTwips(int widthTwips);

    QFrame* shpConnect = nullptr;
    platform::ImageControl* imgConnect = nullptr;
    platform::Label* lblPlayGameOn = nullptr;
    platform::ImageControl* picPlayGameOn = nullptr;
    platform::OneBased<QRadioButton*> optPlayGameOn{2};
    platform::Label* lbl1Computer = nullptr;
    platform::Label* lbl2Net = nullptr;
    QPushButton* cmdConnect = nullptr;
    QPushButton* cmdCancel = nullptr;
    platform::Label* lblConnectAs = nullptr;
    platform::OneBased<QRadioButton*> optConnectAs{2};
    platform::Label* lblSlave = nullptr;
    platform::Label* lblMaster = nullptr;
    QLineEdit* txtIPAddress = nullptr;
    platform::Label* lblYourComPort = nullptr;
    platform::Label* lblOtherComPort = nullptr;
    platform::OneBased<platform::Label*> lblPortNum{2};
    platform::OneBased<QScrollBar*> vsbConnect{2};

signals:
    void optPlayGameOnClicked(int index);
    void optConnectAsClicked(int index);
    void vsbConnectChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    QPixmap background_;
};

} // namespace qz
