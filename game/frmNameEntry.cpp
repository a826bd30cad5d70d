/*
 * Lays out a small dialog within a fixed area of 4500 by 1800 twips: a picture, a label, a text
 * box and an OK button. The constructor only creates the controls and joins Enter to the button.
 * It gives the label no text and the OK click no handler, so both are left to the code that uses
 * the window through its public pointers.
 */
#include "game/frmNameEntry.h"

#include "platform/Fonts.h"
#include "platform/Geometry.h"
#include "platform/WindowLook.h"

#include <QFrame>

namespace qz {

using platform::gameFont;
using platform::placeTwips;

frmNameEntry::frmNameEntry(QWidget* parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("frmNameEntry"));
    setWindowTitle(QStringLiteral(" Name Entry Form"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    setInnerSizeTwips(4500, 1800);

    // Created first because sibling widgets stack in order of creation: made later, the picture
    // would cover the controls.
    auto* background = new platform::ImageControl(this);
    background->setPicture(QPixmap(QStringLiteral(":/pictures/name-entry-bg.png")));
    placeTwips(*background, 0, 0, 4500, 1800);

    lblNameEntry = new platform::Label(this);
    lblNameEntry->setFont(gameFont(QStringLiteral("Bookman Old Style"), 9.75, true));
    QPalette light = lblNameEntry->palette();
    light.setColor(QPalette::WindowText, platform::kLightBlue);
    lblNameEntry->setPalette(light);
    placeTwips(*lblNameEntry, 840, 300, 3135, 255);

    txtNameEntry = new QLineEdit(this);
    txtNameEntry->setFont(gameFont(QStringLiteral("Bookman Old Style"), 8.25, true));
    QPalette box = txtNameEntry->palette();
    box.setColor(QPalette::Base, QColor(192, 192, 192));
    box.setColor(QPalette::Text, Qt::black);
    txtNameEntry->setPalette(box);
    placeTwips(*txtNameEntry, 840, 630, 2895, 375);

    cmdNameEntry = new QPushButton(QStringLiteral("&OK"), this);
    cmdNameEntry->setFont(gameFont(QStringLiteral("Bookman Old Style"), 8.25, true));
    placeTwips(*cmdNameEntry, 1920, 1140, 750, 345);
    // Enter in the box acts as the OK button.
    connect(txtNameEntry, &QLineEdit::returnPressed, cmdNameEntry, &QPushButton::click);

    auto* outline = new QFrame(this);
    outline->setFrameShape(QFrame::Box);
    // The frame comes last and spans the window, so it lies above the box and the button; without
    // this attribute it would take their clicks.
    outline->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeTwips(*outline, 0, 0, 4500, 1800);
}

} // namespace qz
