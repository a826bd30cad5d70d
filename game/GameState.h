#pragma once

#include "platform/OneBased.h"

#include <QDate>
#include <QString>
#include <cstdint>

namespace qz {

constexpr std::int16_t GameVersion = 101;

constexpr std::int16_t GameTypeOnePlayer = 1;
constexpr std::int16_t GameTypeLocal = 2;
constexpr std::int16_t GameTypeLinked = 3;

// The Kind of an empty slot, and the number of the face-down picture.
constexpr std::int16_t NoTile = 21;

// Why the lost-player window opens (gLostReason).
constexpr std::int16_t LostReasonNoReply = 1;
constexpr std::int16_t LostReasonQuit = 2;

// One board slot. Only Kind is read by the rules; the other fields are written
// when the board is built.
struct PieceRecord {
    std::int16_t Slot = 0;
    std::int16_t SlotAgain = 0;
    std::int16_t Kind = 0;
    std::int16_t Spare = 0;
};

struct HighScoreEntry {
    QString Name;
    std::int32_t Score = 0;
    QDate EntryDate; // null: the zero date of a cleared entry
};

// Everything one running copy of the game knows. Every start begins from the
// zero, false and empty values here; InitDefaults sets the start values.
struct GameState {
    // Game and link
    std::int16_t gGameType = 0;
    bool gIsMaster = false;
    bool SlaveConnectFlag = false;
    std::int16_t gPlayer1Version = 0;
    std::int16_t gPlayer2Version = 0;
    std::int16_t gCurrentPlayer = 0;
    bool gGameOver = false;

    // Per player
    QString gName1, gName2;
    std::int32_t gScore1 = 0, gScore2 = 0;
    std::int16_t gLives1 = 0, gLives2 = 0;
    std::int16_t gRound1 = 0, gRound2 = 0;
    std::int32_t gHits1 = 0, gHits2 = 0;
    std::int32_t gMisses1 = 0, gMisses2 = 0;
    bool gNameAsked1 = false, gNameAsked2 = false;
    std::int16_t gExtraLives1 = 0, gExtraLives2 = 0;

    // Board and round
    platform::OneBased<PieceRecord> gPieces;
    std::int16_t gBoardColumns = 0, gBoardRows = 0;
    std::int16_t gPieceSize = 0;
    std::int16_t gPieceCount = 0;
    std::int16_t gLastPiece = 0;
    platform::OneBased<std::int16_t> gRoundKinds;
    std::int16_t gKindCount = 0;
    QString gDealText;
    std::int16_t gPairsLeft = 0;
    bool gBlackout = false;
    bool gFloaters = false;
    bool gRoundRunning = false;
    std::int16_t gTimeCellsLeft = 0;
    bool gRoundWon = false;
    std::int16_t gPickCount = 0;
    std::int16_t gFirstPick = 0, gSecondPick = 0;
    bool gPickBusy = false;

    // Display
    bool gBeginBlink = false;
    std::int16_t gReviveStep = 0;
    std::int16_t gReviveCell = 0;
    std::int16_t gHotButton = 0;
    QString gStatusText;
    QString gCrLf;

    // Link
    std::int16_t gHelloTicks = 0;
    std::int16_t gTestTries = 0;
    std::int16_t gTurnTries = 0;
    std::int16_t gLostReason = 0;
    QString gPendingMessage;
    bool gMessageBlink = false;
    bool gLookupDone = false;

    // Sound
    bool gSoundOn = false;
    bool gRingerOff = false;

    // High scores
    platform::OneBased<HighScoreEntry> gHighScores{6};
    std::int16_t gHighScoreCount = 0;
    std::int32_t gNewScore = 0;
    QString gScoreFile;
    bool gScoreViewOnly = false;
    QString gScoreTitle;
};

// This computer's own player has player 1's lives on the master and player
// 2's on the slave; the other computer's player the other pair.
inline std::int16_t& ownLives(GameState& g)
{
    return g.gIsMaster ? g.gLives1 : g.gLives2;
}
inline std::int16_t ownLives(const GameState& g)
{
    return g.gIsMaster ? g.gLives1 : g.gLives2;
}
inline std::int16_t& opponentLives(GameState& g)
{
    return g.gIsMaster ? g.gLives2 : g.gLives1;
}
inline std::int16_t opponentLives(const GameState& g)
{
    return g.gIsMaster ? g.gLives2 : g.gLives1;
}

} // namespace qz
