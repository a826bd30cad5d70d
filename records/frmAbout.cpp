/*
 * Builds the about box's widgets at fixed twip positions, with the form as their parent, so that
 * they are destroyed with it. The text and the button's action are supplied from outside through
 * the public pointers, after construction.
 */
#include "records/frmAbout.h"

#include "platform/Fonts.h"
#include "platform/Geometry.h"

#include <QIcon>

namespace qz {

using platform::gameFont;
using platform::placeTwips;

frmAbout::frmAbout(QWidget* parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral(" About Quorrin' Zibbo"));
    setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.png")));
    setInnerSizeTwips(kWidthTwips, kHeightTwips);

    txtAbout = new QPlainTextEdit(this);
    txtAbout->setReadOnly(true);
    txtAbout->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines wrap at the box's width.
    txtAbout->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtAbout->setFont(gameFont(QStringLiteral("Courier New"), 8.25, true));
    QPalette palette = txtAbout->palette();
    // Base is the role that a text field paints behind its text.
    palette.setColor(QPalette::Base, QColor(192, 192, 192));
    txtAbout->setPalette(palette);
    // Ends at 3015 twips, clear of the button that starts at 3600.
    placeTwips(*txtAbout, 120, 120, 5295, 2895);

    cmdCloseAbout = new QPushButton(QStringLiteral("&Close About Box"), this);
    cmdCloseAbout->setFont(gameFont(QStringLiteral("Bookman Old Style"), 9.75, true));
    placeTwips(*cmdCloseAbout, 120, 3600, 2535, 375);
}

frmAbout::~frmAbout() = default;

} // namespace qz
