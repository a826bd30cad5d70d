#include "game/Program.h"
#include "game/frmGameBoard.h"
#include "records/RecordsControls.h"
#include "records/SoundEffects.h"
#include "records/frmAbout.h"

#include <QPointer>

namespace qz {

namespace {

QString aboutText(const QString& crLf)
{
    return crLf + QStringLiteral("            Quorrin' Zibbo ver 1.01") + crLf
        + QStringLiteral("          Game design and programming:") + crLf
        + QStringLiteral("         The Quorrin' Zibbo team");
}

void aboutLoad(frmAbout& w, const GameState& g)
{
    w.centre();
    w.txtAbout->setPlainText(aboutText(g.gCrLf));
}

void wire(Program& p, frmAbout& w)
{
    QObject::connect(w.cmdCloseAbout, &QPushButton::clicked, &p, [&p, box = QPointer<frmAbout>(&w)] {
        // The box may have closed meanwhile; the pointer knows.
        p.PlaySoundEffect(Sfx::SoftPop).nothingToCheck();
        if (box)
            box->close();
    });
    // Unloaded when it closes: each opening builds it afresh.
    QObject::connect(&w, &platform::Form::closed, &w, &QObject::deleteLater);
}

} // namespace

void Program::AboutButtonClick()
{
    if (PlaySoundEffect(Sfx::SoftPop).programEnded())
        return;
    RecordsControls& parts = records();
    if (!parts.about || !parts.about->isOpen()) {
        // A child of the main window, so that the program's end closes it too.
        parts.about = new frmAbout(&board());
        wire(*this, *parts.about);
        aboutLoad(*parts.about, g);
    }
    frmAbout& w = *parts.about;
    if (w.isVisible())
        w.raise();
    else
        w.show();
    w.activateWindow();
}

void Program::CloseAboutBox()
{
    RecordsControls& parts = records();
    if (parts.about && parts.about->isOpen())
        parts.about->close();
}

} // namespace qz
