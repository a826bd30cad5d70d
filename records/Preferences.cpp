#include "game/Program.h"
#include "game/frmGameBoard.h"
#include "platform/MediaControl.h"
#include "records/HighScoreFile.h"
#include "records/RecordsControls.h"
#include "records/SoundEffects.h"
#include "records/frmPreferences.h"

#include <QPointer>

namespace qz {

namespace {

using platform::MediaControl;

void preferencesLoad(frmPreferences& w, const GameState& g)
{
    w.centre();
    // Only the sound option follows the program; the rest open as they were built.
    w.optSound(g.gSoundOn ? 1 : 2)->setChecked(true);
}

void optSoundClick(Program& p, int index)
{
    // The click sounds both ways: the flag is set before it, or cleared after it.
    if (index == 1) {
        p.state().gSoundOn = true;
        p.PlaySoundEffect(Sfx::Pop).nothingToCheck();
    } else {
        p.PlaySoundEffect(Sfx::Pop).nothingToCheck();
        p.state().gSoundOn = false;
    }
}

// The click sound lets events run, and the window may close meanwhile; what it
// showed at the click then stands.
using Window = QPointer<frmPreferences>;

void chkTurnRingerOffClick(Program& p, const Window& w)
{
    bool ticked = w->chkTurnRingerOff->isChecked();
    p.PlaySoundEffect(Sfx::Pop).nothingToCheck();
    if (w)
        ticked = w->chkTurnRingerOff->isChecked();
    p.state().gRingerOff = ticked;
}

void optMidiMusicClick(Program& p, const Window& w, int index)
{
    MediaControl& mmc = p.records().mmcGameBoard;
    bool musicOff = w->optMidiMusic(4)->isChecked();
    if (p.PlaySoundEffect(Sfx::Pop).programEnded())
        return;
    QString path;
    if (index >= 1 && index <= 3)
        path = p.programFile(QStringLiteral("Selection%1.mid").arg(index));
    else if (index == 4)
        mmc.setStatusInterval(0);
    if (mmc.DeviceMode() != MediaControl::ModeNotOpen)
        mmc.setCommand(QStringLiteral("Close"));
    if (w)
        musicOff = w->optMidiMusic(4)->isChecked();
    if (musicOff)
        return;
    mmc.setDeviceType(QStringLiteral("Sequencer"));
    mmc.setFileName(path);
    mmc.setCommand(QStringLiteral("Open"));
    mmc.setCommand(QStringLiteral("Play"));
    mmc.setStatusInterval(15000);
}

void cmdClearHighScoresClick(Program& p)
{
    if (p.PlaySoundEffect(Sfx::SoftPop).programEnded())
        return;
    GameState& g = p.state();
    g.gScoreFile = p.highScoreFilePath();
    // All five keys in one replacement, so the table is never left half cleared;
    // a failed write goes unnoticed.
    clearHighScoreFile(g.gScoreFile);
    p.PlaySoundEffect(Sfx::HighScores).nothingToCheck();
    p.ShowTopScoreInCaption();
}

void cmdPreferencesClick(Program& p, const Window& w)
{
    p.PlaySoundEffect(Sfx::SoftPop).nothingToCheck();
    // Hidden, not closed: the next show finds the window as it was left.
    if (w)
        w->hide();
}

void wire(Program& p, frmPreferences& w)
{
    const Window window(&w);
    QObject::connect(&w, &frmPreferences::optSoundClicked, &p, [&p](int index) { optSoundClick(p, index); });
    QObject::connect(w.chkTurnRingerOff, &QCheckBox::clicked, &p, [&p, window] { chkTurnRingerOffClick(p, window); });
    QObject::connect(&w, &frmPreferences::optMidiMusicClicked, &p,
                     [&p, window](int index) { optMidiMusicClick(p, window, index); });
    QObject::connect(w.cmdClearHighScores, &QPushButton::clicked, &p, [&p] { cmdClearHighScoresClick(p); });
    QObject::connect(w.cmdPreferences, &QPushButton::clicked, &p, [&p, window] { cmdPreferencesClick(p, window); });
    // Closed by its close box: the next show loads a new one.
    QObject::connect(&w, &platform::Form::closed, &w, &QObject::deleteLater);
}

} // namespace

void Program::ShowPreferences()
{
    RecordsControls& parts = records();
    if (parts.preferences && !parts.preferences->isOpen()) {
        parts.preferences->deleteLater();
        parts.preferences = nullptr;
    }
    if (!parts.preferences) {
        // A child of the main window, so that the program's end closes it too.
        parts.preferences = new frmPreferences(&board());
        wire(*this, *parts.preferences);
        preferencesLoad(*parts.preferences, g);
    }
    frmPreferences& w = *parts.preferences;
    if (w.isVisible())
        w.raise();
    else
        w.show();
    w.activateWindow();
}

} // namespace qz
