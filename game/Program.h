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
struct RecordsControls;
struct LinkControls;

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
    // Every slot empty, every piece face-down and shown; enabled states stay.
    void ClearBoard();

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

    // --- Name window (game/frmNameEntry) ---
    // Shows the name window for gCurrentPlayer modally; returns once it closed.
    void AskName();

    // --- Button bar and new game (game/ButtonBar.cpp) ---
    void ButtonBarClick(std::int16_t index);
    void ButtonBarMouseMove(std::int16_t index);
    void NewGame();
    void ShowHelp(); // game/Help.cpp

    // --- The deal (game/Deal.cpp) ---
    void DealRound();
    void BeginButtonTimer();

    // --- Round begin and picks (game/Picks.cpp) ---
    void BeginRoundClick();
    void PieceClick(std::int16_t index);

    // --- Round clock and floating pieces (game/RoundClock.cpp) ---
    void RoundTimer();
    void FloatersTimer();

    // --- End of round (game/EndOfRound.cpp) ---
    void EndRound();

    // --- Lives (game/Lives.cpp) ---
    void CheckExtraLife();
    void AnimateLifeLost(std::int16_t image);
    void ReviveTimer();

    // --- End of game (game/EndOfGame.cpp) ---
    void FinishPlayerGame();
    void ShowStatistics();
    void StatisticsClick();
    // The score that the end of a player's game offers to the table.
    std::int32_t OfferedScore(std::int32_t playerScore) const;

    // --- High-score window (records/HighScoreWindow.cpp) ---
    // True when the score qualified and the entry window was shown.
    bool CheckHighScore(std::int32_t score, const QString& title, const QString& path);

    // --- Preferences, music, about box (records/) ---
    void ShowPreferences();
    void MediaPeriodicStatus();
    void CloseMusicDevice();
    void AboutButtonClick();
    void CloseAboutBox();

    // --- Wire messages (link/) ---
    // Sends one message to the other computer; skipped while the link is off.
    void SendMessage(const QString& text);
    bool LinkActive() const;
    void SendQuitMessage();

    // --- Link parts that later work fills (link/LinkHooks.cpp) ---
    void ShowConnectWindow();
    void CheckVersions();
    void TurnOverTimer(); // tmrEndRound's tick

    RecordsControls& records() { return *records_; }
    LinkControls& link() { return *link_; }

private:
    void wireMainWindow();
    // A pick that waited while its round ended must not act on the next one.
    bool pickOutlivedItsRound(std::uint32_t roundSerial) const;
    void scorePick(std::int32_t points);

    bool previewRunning_ = false;
    std::uint32_t roundSerial_ = 0;
    std::unique_ptr<RecordsControls> records_;
    std::unique_ptr<LinkControls> link_;

    Services services_;
    GameState g;
    platform::Random random_;
    std::unique_ptr<frmGameBoard> frmBoard_;
    bool ended_ = false;
};

} // namespace qz
