#pragma once

#include "platform/Controls.h"
#include "platform/Form.h"
#include "platform/OneBased.h"

#include <QCheckBox>
#include <QFrame>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

namespace qz {

// The preferences window: sound effects on or off, the chat ring, the
// background music and the clearing of the high-score table. It only holds
// the controls; the Program handles their events.
class frmPreferences : public platform::Form {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 4500;
    static constexpr int kHeightTwips = 2400;

    explicit frmPreferences(QWidget* parent);
    ~frmPreferences() override;

    QFrame* Shape1 = nullptr;
    platform::Label* lblSoundEffects = nullptr;
    platform::ImageControl* picSound = nullptr;
    platform::OneBased<QRadioButton*> optSound{2};
    platform::Label* lblSoundOn = nullptr;
    platform::Label* lblSoundOff = nullptr;
    platform::Label* lblbackgroundMusic = nullptr;
    platform::OneBased<QRadioButton*> optMidiMusic{4};
    platform::Label* lblSelection1 = nullptr;
    platform::Label* lblSelection2 = nullptr;
    platform::Label* lblSelection3 = nullptr;
    platform::Label* lblMusicOff = nullptr;
    QPushButton* cmdClearHighScores = nullptr;
    platform::Label* lblClearHighScores = nullptr;
    QCheckBox* chkTurnRingerOff = nullptr;
    platform::Label* lblTurnRingerOff = nullptr;
    QPushButton* cmdPreferences = nullptr;

signals:
    void optSoundClicked(int index);
    void optMidiMusicClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildControls();
    QPixmap background_;
};

} // namespace qz
