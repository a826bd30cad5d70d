#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "platform/HelpViewer.h"

namespace qz {

namespace {
// The main window's help viewer; it lives as long as the window.
const QString kHelpDialogName = QStringLiteral("cdbGameBoard");
} // namespace

void Program::ShowHelp()
{
    // The help file beside the program, opened at its contents.
    const QString helpFile = programFile(QStringLiteral("QuorrinZibbo.HLP"));
    platform::HelpViewer* viewer = services_.help;
    if (!viewer) {
        auto* own = frmBoard_->findChild<platform::TextHelpViewer*>(kHelpDialogName, Qt::FindDirectChildrenOnly);
        if (!own) {
            own = new platform::TextHelpViewer(frmBoard_.get());
            own->setObjectName(kHelpDialogName);
        }
        viewer = own;
    }
    viewer->showContents(helpFile);
}

} // namespace qz
