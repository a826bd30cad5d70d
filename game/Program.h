#pragma once

#include "game/GameState.h"
#include "game/Services.h"
#include "platform/Random.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>

namespace qz {

class frmGameBoard;

// One running copy of the game: its state, its services and its windows. Every
// event handler of every window reaches the game through it, so two programs
// can run side by side in one process (a master and a slave in the link tests).
//
// The handlers and procedures are spread over the subsystem folders, one file
// per topic; this header is their one list.
class Program : public QObject {
    Q_OBJECT
public:
    explicit Program(Services services);
    ~Program() override;

    // Loads and shows the main window: the program's start.
    void start();
    bool ended() const { return ended_; }

    GameState& state() { return g; }
    frmGameBoard& board() { return *frmBoard_; }
    platform::Random& random() { return random_; }
    Services& services() { return services_; }
    QString programFile(const QString& name) const;

    // --- Game state and defaults ---
    void InitDefaults();
    void Pause(float seconds);
    void ProcessPendingEvents();

    // --- Main window and board ---
    void Load();
    void Activate();
    void Unload();
    void BuildBoard();
    void AddPiece(std::int16_t picture, std::int16_t top, std::int16_t left);
    void SetPieceRecord(std::int16_t first, std::int16_t second, std::int16_t kind, std::int16_t fourth);
    void CoverAllPieces();
    // Ends the program at once: every window closes without its closing handler.
    void EndProgram();

    // --- Sound effects ---
    void PlaySoundEffect(std::int16_t id);
    void StopSound();

    // --- High-score file ---
    void ReadHighScores(const QString& path);
    void WriteHighScoreEntry(const QString& path, std::int16_t n, const QString& value);
    void InsertHighScore(const QString& name, std::int32_t score);
    bool ScoreQualifies(std::int32_t score) const;
    void ShowTopScoreInCaption();
    QString highScoreFilePath() const;

    // --- Hooks that the music, about box and link fill ---
    void CloseMusicDevice();
    void CloseAboutBox();
    bool LinkActive() const;
    void SendQuitMessage();

private:
    void wireMainWindow();

    Services services_;
    GameState g;
    platform::Random random_;
    std::unique_ptr<frmGameBoard> frmBoard_;
    bool ended_ = false;
};

} // namespace qz
