#pragma once

#include "platform/Controls.h"

#include <QColor>
#include <QFont>
#include <QString>

class QButtonGroup;
class QRadioButton;
class QWidget;

namespace platform {

// The look that the game's smaller windows share: light blue letters on their
// stone backgrounds, option buttons on grey, framed headings over groups.
inline const QColor kLightBlue(192, 192, 255);
inline const QColor kGrey(128, 128, 128);

Label* makeLightLabel(QWidget* parent, const QString& caption, const QFont& font);
// A framed label whose caption stands centred at its top, over a group of controls.
Label* makeHeading(QWidget* parent, const QString& caption, const QFont& font);
void paintGrey(QWidget& widget);
QRadioButton* makeGreyOption(QWidget* parent, QButtonGroup& group, int id);

} // namespace platform
