#pragma once

#include "game/AfterWait.h"
#include "game/GameState.h"
#include "game/Services.h"
#include "platform/Random.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Form;
}

namespace qz {

class frmGameBoard;
class LinkSender;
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

    // --- Game state and defaults (game/Defaults.cpp) ---
    void InitDefaults();
    // The two groups of InitDefaults: the hello's time-out sets the first again.
    void InitGameDefaults();
    void InitBoardDefaults();

    // --- Waits (game/Waits.cpp): every one may let the program end under its caller ---
    AfterWait Pause(float seconds);
    AfterWait ProcessPendingEvents();
    // Shows `window` modally and returns once it has closed.
    AfterWait ShowModal(platform::Form& window);
    AfterWait ShowMessageBox(const QString& title, const QString& text);
    // Handles events until `done` holds or `seconds` passed.
    AfterWait WaitUntil(const std::function<bool()>& done, float seconds);
    // For a procedure that holds several waits: what it answers for all of them.
    WaitMarks waitMarks() const;
    AfterWait since(WaitMarks start) const { return AfterWait(*this, start); }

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
    // Lets pending events run once when it plays.
    AfterWait PlaySoundEffect(std::int16_t id);
    void StopSound();

    // --- High-score file ---
    void ReadHighScores(const QString& path);
    void WriteHighScoreEntry(const QString& path, std::int16_t n, const QString& value);
    void InsertHighScore(const QString& name, std::int32_t score);
    bool ScoreQualifies(std::int32_t score) const;
    void ShowTopScoreInCaption();
    QString highScoreFilePath() const;

    // --- Name window (game/NameEntry.cpp) ---
    // Shows the name window for gCurrentPlayer modally; returns once it closed.
    AfterWait AskName();

    // --- Button bar and new game (game/ButtonBar.cpp) ---
    AfterWait ButtonBarClick(std::int16_t index);
    void ButtonBarMouseMove(std::int16_t index);
    void NewGame();
    // Whatever of the game under way is still going here ends: its round
    // (timers, begin button; every wait in it sees another game), the link's
    // waits and an open lost-player window. The master's next game is starting.
    void EndGameUnderWay();
    void ShowHelp(); // game/Help.cpp

    // --- The deal (game/Deal.cpp) ---
    AfterWait DealRound();
    void BeginButtonTimer();

    // --- Round begin and picks (game/Picks.cpp) ---
    void BeginRoundClick();
    void PieceClick(std::int16_t index);

    // --- Round clock and floating pieces (game/RoundClock.cpp) ---
    void RoundTimer();
    void FloatersTimer();

    // --- End of round (game/EndOfRound.cpp) ---
    AfterWait EndRound();

    // --- Lives (game/Lives.cpp) ---
    void CheckExtraLife();
    AfterWait AnimateLifeLost(std::int16_t image);
    void ReviveTimer();

    // --- End of game (game/EndOfGame.cpp) ---
    AfterWait FinishPlayerGame();
    void ShowStatistics();
    void StatisticsClick();
    // The score that the end of a player's game offers to the table.
    std::int32_t OfferedScore(std::int32_t playerScore) const;

    // --- High-score window (records/HighScoreWindow.cpp) ---
    // True when the score qualified and the entry window was shown. The
    // window is modal: a caller that goes on asks since() what ran meanwhile.
    bool CheckHighScore(std::int32_t score, const QString& title, const QString& path);

    // --- Preferences, music, about box (records/) ---
    void ShowPreferences();
    void MediaPeriodicStatus();
    void CloseMusicDevice();
    void AboutButtonClick();
    void CloseAboutBox();

    // --- The link's outgoing side: one call per message (link/LinkSender) ---
    LinkSender& send();

    // --- Setup window and link start (link/ConnectWindow.cpp) ---
    // Shows the setup window modally; afterwards gGameType and gIsMaster tell the choice.
    AfterWait ShowConnectWindow();
    void ReportConnectError();

    // --- Handshake and version check (link/Handshake.cpp) ---
    void ButtonBarTimer();
    AfterWait CheckVersions();
    void ReceiveHello(const QString& payload);
    void ReceiveVersionMismatch(const QString& payload);
    void ReceiveNewGame(const QString& payload);

    // --- Message receiver and live replay (link/Receiver.cpp, link/Replay.cpp) ---
    void DataIn(const QString& datagram, const QString& sourceAddress, std::int16_t sourcePort);
    AfterWait ShowOpponentPick(std::int16_t index, std::int16_t pickNumber);
    void ReceiveDeal(const QString& payload);
    void ReceivePlayerName(const QString& payload);
    void ReceiveRoundBegun(const QString& payload);
    void ReceivePick(const QString& payload);
    void ReceiveTimeCell(const QString& payload);
    void ReceiveScoreText(const QString& payload);
    void ReceiveTurnStats(const QString& payload);
    void ReceiveLifeLost(const QString& payload);
    void ReceiveStatusText(const QString& payload);
    void ReceiveRoundNumber(const QString& payload);
    void ReceiveGameOver(const QString& payload);
    void ReceiveFloaterMove(const QString& payload);
    void ReceiveExtraLife(const QString& payload);

    // --- Turn-over acknowledgement and connection test (link/TurnOver.cpp) ---
    void StartTurnOverWait();
    // Both waits end unanswered: nothing more of a request or a test goes out.
    void EndLinkWaits();
    void ResendTurnOverRequest();
    void TurnOverTimer(); // tmrEndRound
    void ReceiveTurnOver(const QString& payload);
    void TestConnectionClick();
    void SendConnectionTest();
    // The reconnect of a lost-player window that no turn-over wait opened.
    void RetestConnection();
    void TestConnectionTimer();
    void ReceiveLinkTest(const QString& payload);

    // --- Lost-player window (link/LostPlayer.cpp) ---
    // Opens the window for gLostReason; returns once it closed and its choice was carried out.
    AfterWait ShowLostPlayerWindow();
    // The question is answered otherwise (the master is back): closes the
    // window, if open, with neither choice carried out.
    void CloseLostPlayerWindowUnchosen();
    void ReceiveQuit(const QString& payload);

    // --- Chat and local address (link/Chat.cpp, link/LocalAddress.cpp) ---
    void MessageKeyDown(int keyCode);
    void ReceiveChat(const QString& payload);
    void ReadMessageTimer();
    void ReadMessageClick();
    void IpAddressClick();
    void LookupComplete();

    RecordsControls& records() { return *records_; }
    LinkControls& link() { return *link_; }
    const LinkControls& link() const { return *link_; }

    // True from the deal of a round on this computer until its end hands the turn on.
    bool ownRoundUnderWay() const { return ownRoundUnderWay_; }

    // The last game begun here has ended here, and the next has not begun.
    //
    // There are two marks of a game that is over. gGameOver is the game's own
    // flag: the master's start clears it as his new-game message goes out,
    // seconds before the new game begins, and the hello's time-out clears it
    // too. lastGameEnded_ is set with it and holds until the next game's
    // NewGame. A guard against anything of a finished game (ending it again,
    // a quit between two games, a late request or game-over answer) tests this,
    // never gGameOver alone, or the master's start pauses slip through.
    bool gameEndedHere() const { return g.gGameOver || lastGameEnded_; }

    // The master's link set-up is under way: his hello is out, his slave's
    // reply has not come. Nothing of any earlier game acts on him then.
    bool masterAwaitsReply() const;

private:
    friend class AfterWait;

    void wireMainWindow();
    void scorePick(std::int32_t points);
    // A round dealt or running ends: its timers, its begin button; every wait
    // in it sees another game.
    void endRoundUnderWay();

    bool previewRunning_ = false;
    bool ownRoundUnderWay_ = false;
    // The master's hello came while this computer was linked already: he links
    // again, and his new game may follow. The next game's start clears it.
    bool masterLinkedAgain_ = false;
    // Set by FinishPlayerGame at the end of a game, cleared by NewGame; see gameEndedHere().
    bool lastGameEnded_ = false;
    // True from the first NewGame of this run on: a linked start after it may
    // find a slave that still holds that game.
    bool gameBegunInThisRun_ = false;
    // A player's game is being finished: its high-score windows are open.
    bool finishingPlayerGame_ = false;
    std::uint32_t gameSerial_ = 0;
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
