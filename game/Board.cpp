/*
 * Creates the board's grid of picture controls and later clears or covers it, keeping controls and
 * the records in g.gPieces in step under the same indexes from 1. gLastPiece names the newest
 * piece, so its record has to be set before another is added. CoverAllPieces hides pieces but
 * never shows them, and relies on ClearBoard for that.
 */
#include "game/Program.h"

#include "game/frmGameBoard.h"

namespace qz {

void Program::BuildBoard()
{
    frmGameBoard& f = *frmBoard_;
    f.imgPiece(1)->move(0, 0);
    frmGameBoard::showPicture(*f.imgPiece(1), f.imlTiles, NoTile);
    // The record goes to slot gLastPiece, not to the slot named by the first argument, so
    // gLastPiece must already be 1 here.
    SetPieceRecord(1, 1, NoTile, 0);
    f.imgPiece(1)->setEnabled(false);
    for (std::int16_t r = 1; r <= g.gBoardRows; ++r) {
        for (std::int16_t c = 1; c <= g.gBoardColumns; ++c) {
            if (r == 1 && c == 1)
                continue;
            // With ten columns and a piece size of 40, row 2, column 3 becomes piece 13 at top 40,
            // left 80.
            AddPiece(NoTile, static_cast<std::int16_t>((r - 1) * g.gPieceSize),
                     static_cast<std::int16_t>((c - 1) * g.gPieceSize));
            SetPieceRecord(g.gLastPiece, g.gLastPiece, NoTile, 0);
            f.imgPiece(static_cast<std::size_t>(g.gLastPiece))->setEnabled(false);
        }
    }
}

void Program::AddPiece(std::int16_t picture, std::int16_t top, std::int16_t left)
{
    ++g.gLastPiece;
    ++g.gPieceCount;
    platform::ImageControl* piece = frmBoard_->createPiece();
    frmGameBoard::showPicture(*piece, frmBoard_->imlTiles, picture);
    piece->move(left, top);
    piece->setVisible(true);
    piece->setEnabled(true);
    piece->raise();
}

void Program::SetPieceRecord(std::int16_t first, std::int16_t second, std::int16_t kind, std::int16_t fourth)
{
    PieceRecord& slot = g.gPieces(static_cast<std::size_t>(g.gLastPiece));
    slot.Slot = first;
    slot.SlotAgain = second;
    slot.Kind = kind;
    slot.Spare = fourth;
}

void Program::ClearBoard()
{
    for (std::int16_t i = 1; i <= g.gPieceCount; ++i) {
        g.gPieces(static_cast<std::size_t>(i)).Kind = NoTile;
        platform::ImageControl& piece = *frmBoard_->imgPiece(static_cast<std::size_t>(i));
        frmGameBoard::showPicture(piece, frmBoard_->imlTiles, NoTile);
        piece.setVisible(true);
    }
}

void Program::CoverAllPieces()
{
    for (std::int16_t n = 1; n <= g.gPieceCount; ++n) {
        platform::ImageControl& piece = *frmBoard_->imgPiece(static_cast<std::size_t>(n));
        if (g.gPieces(static_cast<std::size_t>(n)).Kind == NoTile) {
            piece.hide();
        } else {
            // Only the picture changes; the record keeps the real kind beneath the cover.
            frmGameBoard::showPicture(piece, frmBoard_->imlTiles, NoTile);
            piece.setEnabled(true);
        }
    }
}

} // namespace qz
