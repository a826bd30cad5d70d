#pragma once

#include "platform/Controls.h"
#include "platform/Form.h"

#include <QLineEdit>
#include <QPushButton>

namespace qz {

// Asks the current player for his name; the program stores it when the window closes.
class frmNameEntry : public platform::Form {
    Q_OBJECT
public:
    explicit frmNameEntry(QWidget* parent = nullptr);

    platform::Label* lblNameEntry = nullptr;
    QLineEdit* txtNameEntry = nullptr;
    QPushButton* cmdNameEntry = nullptr;
};

} // namespace qz
