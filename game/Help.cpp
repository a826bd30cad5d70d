#include "game/Program.h"

#include "game/frmGameBoard.h"
#include "platform/HelpViewer.h"

namespace qz {

namespace {
// The common dialog of the main window; its viewer lives as long as the window.
const QString kHelpDialogName = QStringLiteral("cdbGameBoard");
} // namespace

void Program::ShowHelp()
{
    // HelpFile = the program's folder and the file's name; HelpCommand 3 (the
    // contents) is what showContents does.
    const QString HelpFile = programFile(QStringLiteral("QuorrinZibbo.HLP"));
    platform::HelpViewer* viewer = services_.help;
    if (!viewer) {
        auto* own = frmBoard_->findChild<platform::TextHelpViewer*>(kHelpDialogName, Qt::FindDirectChildrenOnly);
        if (!own) {
            own = new platform::TextHelpViewer(frmBoard_.get());
            own->setObjectName(kHelpDialogName);
        }
        viewer = own;
    }
    viewer->showContents(HelpFile);
}

} // namespace qz
