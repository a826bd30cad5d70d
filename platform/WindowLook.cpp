/*
 * Builds labels and option buttons in one shared look by editing copies of their palettes.
 * makeHeading starts from makeLightLabel and makeGreyOption from paintGrey, so a colour changed in
 * the simpler function reaches both.
 */
#include "platform/WindowLook.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace platform {

Label* makeLightLabel(QWidget* parent, const QString& caption, const QFont& font)
{
    auto* label = new Label(parent);
    label->setFont(font);
    // Starting from the label's own palette keeps every colour role other than WindowText as it
    // was.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLightBlue);
    label->setPalette(palette);
    label->setCaption(caption);
    return label;
}

Label* makeHeading(QWidget* parent, const QString& caption, const QFont& font)
{
    Label* label = makeLightLabel(parent, caption, font);
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(1);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // A framed label would indent its text from the top edge too, into the group below.
    label->setIndent(0);
    return label;
}

void paintGrey(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, kGrey);
    palette.setColor(QPalette::Button, kGrey);
    widget.setPalette(palette);
    // Without this, Qt leaves a child widget's background unpainted and the Window colour would
    // not show.
    widget.setAutoFillBackground(true);
}

QRadioButton* makeGreyOption(QWidget* parent, QButtonGroup& group, int id)
{
    auto* option = new QRadioButton(parent);
    paintGrey(*option);
    // The group reports clicks under this id; the parent widget, not the group, owns the button.
    group.addButton(option, id);
    return option;
}

} // namespace platform
