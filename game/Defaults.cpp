/*
 * Puts the game back to its start values, the play state first and then the measurements of the
 * board. Load runs this before BuildBoard.
 */
#include "game/Program.h"

#include "game/frmGameBoard.h"

namespace qz {

void Program::InitDefaults()
{
    InitGameDefaults();
    InitBoardDefaults();
}

void Program::InitGameDefaults()
{
    g.gScoreViewOnly = true;
    g.gRound1 = 1;
    g.gRound2 = 1;
    g.gScore1 = 0;
    g.gScore2 = 0;
    g.gPlayer1Version = GameVersion;
    g.gPlayer2Version = GameVersion;
    g.gSoundOn = true;
    g.gPickBusy = false;
    g.gBeginBlink = false;
    g.gRoundRunning = false;
    g.gGameOver = false;
    g.gBlackout = false;
    g.gFloaters = false;
    g.gHelloTicks = 0;
    g.gMessageBlink = false;
    // While this is true, ownLives means player 1's lives.
    g.gIsMaster = true;
    g.gRingerOff = false;
    g.gPendingMessage.clear();
    g.SlaveConnectFlag = false;
    g.gHits1 = 0;
    g.gHits2 = 0;
    g.gMisses1 = 0;
    g.gMisses2 = 0;
}

// The board that BuildBoard is about to build.
void Program::InitBoardDefaults()
{
    g.gLastPiece = 1;
    g.gPieceCount = 1;
    g.gPieceSize = 60;
    frmBoard_->imgPiece(1)->resize(g.gPieceSize, g.gPieceSize);
    g.gBoardColumns = 5;
    g.gBoardRows = 5;
    // One record for each cell of the 5 by 5 board, although gPieceCount so far counts just the
    // first piece.
    g.gPieces.resize(25);
}

} // namespace qz
