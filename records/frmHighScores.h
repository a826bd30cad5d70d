#pragma once

#include "platform/Controls.h"
#include "platform/Form.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace qz {

class Program;

// The table of the five best scores: in entry mode it also takes the new
// entry's name, in view mode it only shows the table. Loaded afresh for every
// show; the table itself lives in the program's state.
class frmHighScores : public platform::Form {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 4635;
    static constexpr int kHeightTwips = 3800;
    static constexpr int kNameLimit = 15;

    explicit frmHighScores(Program& program, QWidget* parent = nullptr);

    // Sets the window up in the mode of gScoreViewOnly.
    void Load();
    void FillScoreLists();
    void ShowViewLayout();
    void btnNewScoreClick();
    void btnOKClick();

    platform::ImageControl* imgHighScore = nullptr;
    platform::Label* Label1 = nullptr;
    platform::Label* Label2 = nullptr;
    platform::Label* Label3 = nullptr;
    QListWidget* lstNames = nullptr;
    QListWidget* lstScores = nullptr;
    QListWidget* lstDate = nullptr;
    platform::Label* lblInfo = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* txtScore = nullptr;
    QPushButton* btnNewScore = nullptr;
    QPushButton* btnOK = nullptr;

protected:
    // Enter anywhere in the window presses the default button, as a dialog would.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void makeDefault(QPushButton* button);

    Program& program_;
};

} // namespace qz
