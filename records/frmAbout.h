#pragma once

#include "platform/Form.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace qz {

// The about box: the game's title, version and makers in a read-only text.
class frmAbout : public platform::Form {
    Q_OBJECT
public:
    static constexpr int kWidthTwips = 5565;
    static constexpr int kHeightTwips = 4080;

    explicit frmAbout(QWidget* parent);
    ~frmAbout() override;

    QPlainTextEdit* txtAbout = nullptr;
    QPushButton* cmdCloseAbout = nullptr;
};

} // namespace qz
