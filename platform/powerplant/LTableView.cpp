/*
 * Runs a view made of rows and columns, leaving cell sizes to a geometry object, cell bytes to a
 * storage object and the selection to a selector. Changes in the number of rows or columns go to
 * these three helpers in that order, and then to the image size. GetNextCell gives the row-by-row
 * walk that drawing, highlighting and the selectors share. A click is turned into a cell, offered
 * to the selector and then passed to ClickCell; drawing goes through DrawCell for the cells in
 * view and puts the highlight on top.
 */
#include "LTableView.h"

#include <algorithm>

#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "LTableStorage.h"
#include "LWindow.h"
#include "QDHighlight.h"
#include "QDPen.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "QDRegions.h"
#include "QDShapes.h"
#include "UDrawingState.h"
#include "detail/Geometry.h"

namespace {

// A table from a layout or a bare constructor: cells of this size until the program sets its own geometry.
constexpr UInt16 kDefaultColWidth = 50;
constexpr UInt16 kDefaultRowHeight = 16;

}  // namespace

LTableView::LTableView() { InitTable(); }

LTableView::LTableView(const SPaneInfo& paneInfo, const SViewInfo& viewInfo) : LView(paneInfo, viewInfo) {
    InitTable();
}

LTableView::LTableView(LStream* stream) : LView(stream) { InitTable(); }

// The table owns its helpers, whether InitTable made them or a setter handed them over.
LTableView::~LTableView() {
    delete mTableSelector;
    delete mTableStorage;
    delete mTableGeometry;
}

// No storage is made here; the methods that use storage check for null first.
void LTableView::InitTable() {
    mTableGeometry = new LTableMultiGeometry(this, kDefaultColWidth, kDefaultRowHeight);
    mTableSelector = new LTableSingleSelector(this);
}

void LTableView::SetTableGeometry(LTableGeometry* geometry) {
    // Setting the current geometry again has to do nothing, or the object in use would be deleted.
    // A new one may give other cell sizes, hence the new image size.
    if (geometry != mTableGeometry) {
        delete mTableGeometry;
        mTableGeometry = geometry;
        AdjustImageSize(true);
    }
}

void LTableView::SetTableSelector(LTableSelector* selector) {
    if (selector != mTableSelector) {
        // The old selection goes with its selector, and SelectionChanged isn't called for it; the
        // refresh removes its highlight.
        delete mTableSelector;
        mTableSelector = selector;
        Refresh();
    }
}

// Data in the old storage is deleted, not carried over, and nothing is redrawn here.
void LTableView::SetTableStorage(LTableStorage* storage) {
    if (storage != mTableStorage) {
        delete mTableStorage;
        mTableStorage = storage;
    }
}

void LTableView::GetTableSize(TableIndexT& rows, TableIndexT& cols) const {
    rows = mRows;
    cols = mCols;
}

// The table's size changes first, so that helpers that read it see the new one.
void LTableView::InsertRows(UInt32 count, TableIndexT afterRow, const void* data, UInt32 dataSize, bool refresh) {
    if (count == 0) {
        return;
    }
    // Has to come before mRows grows. With 5 rows, inserting 2 after row 9 becomes after row 5,
    // and the new rows are 6 and 7. Row 0 puts them at the top.
    afterRow = std::min(afterRow, mRows);
    mRows += count;
    if (mTableGeometry != nullptr) {
        mTableGeometry->InsertRows(count, afterRow);
    }
    if (mTableStorage != nullptr) {
        mTableStorage->InsertRows(count, afterRow, data, dataSize);
    }
    if (mTableSelector != nullptr) {
        mTableSelector->InsertRows(count, afterRow);
    }
    // While adjustment is deferred, the image keeps its old size until AdjustImageSize is called.
    if (!mDeferAdjustment) {
        AdjustImageSize(false);
    }
    if (refresh) {
        Refresh();
    }
}

void LTableView::InsertCols(UInt32 count, TableIndexT afterCol, const void* data, UInt32 dataSize, bool refresh) {
    if (count == 0) {
        return;
    }
    // Limited by the old column count, as in InsertRows; 0 inserts before the first column.
    afterCol = std::min(afterCol, mCols);
    mCols += count;
    if (mTableGeometry != nullptr) {
        mTableGeometry->InsertCols(count, afterCol);
    }
    if (mTableStorage != nullptr) {
        mTableStorage->InsertCols(count, afterCol, data, dataSize);
    }
    if (mTableSelector != nullptr) {
        mTableSelector->InsertCols(count, afterCol);
    }
    if (!mDeferAdjustment) {
        AdjustImageSize(false);
    }
    if (refresh) {
        Refresh();
    }
}

void LTableView::RemoveRows(UInt32 count, TableIndexT fromRow, bool refresh) {
    if (count == 0 || !IsValidRow(fromRow)) {
        return;
    }
    // Limited by the old row count, before it shrinks: with 10 rows, removing 5 from row 8 removes
    // 3.
    count = std::min(count, mRows - fromRow + 1);
    mRows -= count;
    if (mTableGeometry != nullptr) {
        mTableGeometry->RemoveRows(count, fromRow);
    }
    if (mTableStorage != nullptr) {
        mTableStorage->RemoveRows(count, fromRow);
    }
    // The selector comes after geometry and storage because it may call SelectionChanged, and a
    // handler then finds both without the removed rows.
    if (mTableSelector != nullptr) {
        mTableSelector->RemoveRows(count, fromRow);
    }
    if (!mDeferAdjustment) {
        AdjustImageSize(false);
    }
    if (refresh) {
        Refresh();
    }
}

void LTableView::RemoveCols(UInt32 count, TableIndexT fromCol, bool refresh) {
    if (count == 0 || !IsValidCol(fromCol)) {
        return;
    }
    // The last column that can go is mCols, so from column 4 of 5 at most 2 are removed.
    count = std::min(count, mCols - fromCol + 1);
    mCols -= count;
    if (mTableGeometry != nullptr) {
        mTableGeometry->RemoveCols(count, fromCol);
    }
    if (mTableStorage != nullptr) {
        mTableStorage->RemoveCols(count, fromCol);
    }
    if (mTableSelector != nullptr) {
        mTableSelector->RemoveCols(count, fromCol);
    }
    if (!mDeferAdjustment) {
        AdjustImageSize(false);
    }
    if (refresh) {
        Refresh();
    }
}

// On an empty table the count is 0 and RemoveRows returns at once.
void LTableView::RemoveAllRows(bool refresh) { RemoveRows(mRows, 1, refresh); }

void LTableView::RemoveAllCols(bool refresh) { RemoveCols(mCols, 1, refresh); }

bool LTableView::GetNextCell(STableCell& cell) const {
    if (mRows == 0 || mCols == 0) {
        return false;
    }
    // A null cell starts the walk at (1, 1), and (3, 0) starts it at (3, 1).
    if (cell.row == 0 || cell.col == 0) {
        cell.SetCell(std::max<TableIndexT>(cell.row, 1), 1);
        return IsValidCell(cell);
    }
    if (cell.col < mCols) {
        ++cell.col;
    } else {
        // After the last column comes column 1 of the next row. At the end of the table the cell
        // is left one row past it with a false result, so a new walk needs a fresh null cell.
        ++cell.row;
        cell.col = 1;
    }
    return IsValidCell(cell);
}

UInt16 LTableView::GetColWidth(TableIndexT col) const {
    return mTableGeometry != nullptr ? mTableGeometry->GetColWidth(col) : 0;
}

void LTableView::SetColWidth(UInt16 width, TableIndexT fromCol, TableIndexT toCol) {
    if (mTableGeometry != nullptr) {
        mTableGeometry->SetColWidth(width, fromCol, toCol);
        // Done even while adjustment is deferred, unlike in the insert and remove methods.
        AdjustImageSize(false);
        Refresh();
    }
}

UInt16 LTableView::GetRowHeight(TableIndexT row) const {
    return mTableGeometry != nullptr ? mTableGeometry->GetRowHeight(row) : 0;
}

void LTableView::SetRowHeight(UInt16 height, TableIndexT fromRow, TableIndexT toRow) {
    if (mTableGeometry != nullptr) {
        mTableGeometry->SetRowHeight(height, fromRow, toRow);
        AdjustImageSize(false);
        Refresh();
    }
}

void LTableView::GetImageCellBounds(const STableCell& cell, SInt32& left, SInt32& top, SInt32& right,
                                    SInt32& bottom) const {
    // An invalid cell, or a table without geometry, gives an empty rectangle at the origin.
    left = top = right = bottom = 0;
    if (mTableGeometry != nullptr && IsValidCell(cell)) {
        mTableGeometry->GetImageCellBounds(cell, left, top, right, bottom);
    }
}

bool LTableView::GetLocalCellRect(const STableCell& cell, Rect& cellRect) const {
    SInt32 left = 0;
    SInt32 top = 0;
    SInt32 right = 0;
    SInt32 bottom = 0;
    GetImageCellBounds(cell, left, top, right, bottom);
    // Local coordinates are the super view's image: the table's image lies at its image location in the port.
    const SPoint32 super = SuperImageOrigin();
    // The offset from this table's image to the super view's. With the image at v = 20 and the
    // super view's origin at v = -10, dv is 30, so a cell top of 100 becomes 130.
    const SInt32 dh = mImageLocation.h - super.h;
    const SInt32 dv = mImageLocation.v - super.v;
    cellRect = {detail::Clamp16(top + dv), detail::Clamp16(left + dh), detail::Clamp16(bottom + dv),
                detail::Clamp16(right + dh)};
    // cellRect is filled in whatever the result. True means that the cell is valid and at least
    // partly inside the frame, which callers use to skip cells out of view.
    if (!IsValidCell(cell)) {
        return false;
    }
    Rect frame;
    CalcLocalFrameRect(frame);
    Rect overlap;
    return SectRect(&cellRect, &frame, &overlap) != 0;
}

bool LTableView::GetCellHitBy(const SPoint32& imagePoint, STableCell& cell) const {
    if (mTableGeometry == nullptr) {
        return false;
    }
    // The cell is overwritten even when the point hits none; only the result tells whether it can
    // be used.
    cell.SetCell(mTableGeometry->GetRowHitBy(imagePoint.v), mTableGeometry->GetColHitBy(imagePoint.h));
    return IsValidCell(cell);
}

void LTableView::ScrollCellIntoFrame(const STableCell& cell) {
    if (!IsValidCell(cell)) {
        return;
    }
    SInt32 left = 0;
    SInt32 top = 0;
    SInt32 right = 0;
    SInt32 bottom = 0;
    GetImageCellBounds(cell, left, top, right, bottom);
    SPoint32 position;
    GetScrollPosition(position);
    SPoint32 target = position;
    // Scrolls no further than needed. A cell above the frame, or taller than it, is lined up at
    // its top; one below is lined up at the frame's bottom. With a frame height of 100 at position
    // 40, a cell from 150 to 166 gives 66.
    if (top < position.v || bottom - top > mFrameSize.height) {
        target.v = top;
    } else if (bottom > position.v + mFrameSize.height) {
        target.v = bottom - mFrameSize.height;
    }
    if (left < position.h || right - left > mFrameSize.width) {
        target.h = left;
    } else if (right > position.h + mFrameSize.width) {
        target.h = right - mFrameSize.width;
    }
    if (target.h != position.h || target.v != position.v) {
        ScrollImageTo(target.h, target.v, true);
    }
}

void LTableView::AdjustImageSize(bool refresh) {
    if (mTableGeometry == nullptr) {
        return;
    }
    UInt32 width = 0;
    UInt32 height = 0;
    // The size comes from the geometry, so the geometry has to know of new or removed lines before
    // this is called.
    mTableGeometry->GetTableDimensions(width, height);
    ResizeImageTo(static_cast<SInt32>(width), static_cast<SInt32>(height), refresh);
}

bool LTableView::CellIsSelected(const STableCell& cell) const {
    return mTableSelector != nullptr && mTableSelector->CellIsSelected(cell);
}

STableCell LTableView::GetFirstSelectedCell() const {
    return mTableSelector != nullptr ? mTableSelector->GetFirstSelectedCell() : STableCell();
}

// Goes on from the cell passed in, without testing that cell itself. Start with a null cell and
// pass each result back to get the next.
bool LTableView::GetNextSelectedCell(STableCell& cell) const {
    while (GetNextCell(cell)) {
        if (CellIsSelected(cell)) {
            return true;
        }
    }
    return false;
}

void LTableView::SelectCell(const STableCell& cell) {
    if (mTableSelector != nullptr) {
        mTableSelector->SelectCell(cell);
    }
}

void LTableView::UnselectCell(const STableCell& cell) {
    if (mTableSelector != nullptr) {
        mTableSelector->UnselectCell(cell);
    }
}

void LTableView::SelectAllCells() {
    if (mTableSelector != nullptr) {
        mTableSelector->SelectAllCells();
    }
}

void LTableView::UnselectAllCells() {
    if (mTableSelector != nullptr) {
        mTableSelector->UnselectAllCells();
    }
}

// A table in the active window fills its selection whether or not it has the keyboard (a list that never takes
// it, beside one that does, shows its rows selected all the same); the focus box tells which one has the keys.
bool LTableView::IsHiliteActive() const { return IsActive(); }

// Every highlight is drawn over freshly drawn cells (DrawSelf), so a change is a redraw of the cell; a table
// with its own highlighting draws the change itself at once.
void LTableView::HiliteCell(const STableCell& cell, bool hilite) {
    if (!IsValidCell(cell) || !IsVisible()) {
        return;
    }
    if (mCustomHilite) {
        Rect cellRect;
        // Without focus, drawing could land in another port or coordinate system, so nothing is
        // drawn when FocusDraw fails.
        if (GetLocalCellRect(cell, cellRect) && FocusDraw()) {
            if (IsHiliteActive()) {
                HiliteCellActively(cell, hilite);
            } else {
                HiliteCellInactively(cell, hilite);
            }
            // Drawn outside an update: the window shows it now.
            if (LWindow* window = GetContainingWindow()) {
                QDFlushPortBuffer(window->GetMacPort(), nullptr);
            }
        }
        return;
    }
    Rect local;
    // hilite isn't used on this path: the later redraw asks the selector for the state it has by
    // then. A selector may therefore call this before or after it changes its own state.
    if (GetLocalCellRect(cell, local)) {
        Point topLeft = {local.top, local.left};
        Point bottomRight = {local.bottom, local.right};
        LocalToPortPoint(topLeft);
        LocalToPortPoint(bottomRight);
        const Rect port = {topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
        RefreshRect(port);
    }
}

void LTableView::HiliteSelection(bool active, bool hilite) {
    // The two highlight methods below draw nothing for false, so taking the highlight away means
    // redrawing the table.
    if (!hilite) {
        Refresh();
        return;
    }
    if (!FocusDraw()) {
        return;
    }
    STableCell cell;
    while (GetNextSelectedCell(cell)) {
        if (active) {
            HiliteCellActively(cell, true);
        } else {
            HiliteCellInactively(cell, true);
        }
    }
}

void LTableView::GetHiliteRgn(RgnHandle region) const {
    if (region == nullptr) {
        return;
    }
    // Emptied first, so the caller gets an empty region when no selected cell is in view. The
    // region stays the caller's; cellRgn is only a scratch region and is disposed of here.
    SetEmptyRgn(region);
    RgnHandle cellRgn = NewRgn();
    STableCell cell;
    while (GetNextSelectedCell(cell)) {
        Rect cellRect;
        if (GetLocalCellRect(cell, cellRect)) {
            RectRgn(cellRgn, &cellRect);
            UnionRgn(region, cellRgn, region);
        }
    }
    DisposeRgn(cellRgn);
}

// Active: the cell's back colour becomes the highlight colour.
void LTableView::HiliteCellActively(const STableCell& cell, bool hilite) {
    Rect cellRect;
    if (!hilite || !GetLocalCellRect(cell, cellRect)) {
        return;
    }
    StColorPenState keep;
    // With the highlight bit cleared, InvertRect swaps the background and highlight colours
    // instead of inverting the pixels. A second call on the same pixels would undo the first,
    // which is why this needs a freshly drawn cell.
    LMSetHiliteMode(static_cast<UInt8>(LMGetHiliteMode() & ~(1u << hiliteBit)));
    InvertRect(&cellRect);
}

// Inactive: a frame in XOR around the cell.
void LTableView::HiliteCellInactively(const STableCell& cell, bool hilite) {
    Rect cellRect;
    if (!hilite || !GetLocalCellRect(cell, cellRect)) {
        return;
    }
    StColorPenState keep;
    StColorPenState::Normalize();
    // The pen mode has to be set after Normalize, which would otherwise put it back to the
    // standard one.
    PenMode(patXor);
    LMSetHiliteMode(static_cast<UInt8>(LMGetHiliteMode() & ~(1u << hiliteBit)));
    FrameRect(&cellRect);
}

void LTableView::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    STableCell cell;
    while (GetNextCell(cell)) {
        Rect cellRect;
        if (GetLocalCellRect(cell, cellRect)) {
            DrawCell(cell, cellRect);
        }
    }
    // Has to follow the cells: drawn earlier, the highlight would be painted over by DrawCell.
    HiliteSelection(IsHiliteActive(), true);
}

// Draws nothing; a derived table gives its cells their look here.
void LTableView::DrawCell(const STableCell&, const Rect&) {}

// The result tells ClickSelf whether to go on to ClickCell; here it is true on all paths, even
// without a selector.
bool LTableView::ClickSelect(const STableCell& cell, const SMouseDownEvent& event) {
    if (mTableSelector == nullptr) {
        return true;
    }
    // When selection is delayed, a press on a selected cell keeps the whole selection instead of
    // reducing it to that cell.
    if (event.delaySelect && CellIsSelected(cell)) {
        return true;
    }
    mTableSelector->ClickSelect(cell, event);
    // Runs after ClickSelect, because the drag builds on the selection the press left. The multi
    // selector's drag lasts until the button is released, so ClickCell comes after that.
    if (mUseDragSelect) {
        mTableSelector->DragSelect(cell, event);
    }
    return true;
}

void LTableView::ClickCell(const STableCell&, const SMouseDownEvent&) {}

void LTableView::ClickSelf(const SMouseDownEvent& event) {
    const SPoint32 image = {event.whereLocal.h - mImageLocation.h, event.whereLocal.v - mImageLocation.v};
    STableCell cell;
    // A click beside the cells is ignored and leaves the selection as it is.
    if (!GetCellHitBy(image, cell)) {
        return;
    }
    if (ClickSelect(cell, event)) {
        ClickCell(cell, event);
    }
}

void LTableView::SetCellData(const STableCell& cell, const void* data, UInt32 dataSize) {
    if (mTableStorage != nullptr) {
        mTableStorage->SetCellData(cell, data, dataSize);
        Rect local;
        // A cell out of view needs no redraw; for one in view the whole table is refreshed.
        if (GetLocalCellRect(cell, local)) {
            Refresh();
        }
    }
}

void LTableView::GetCellData(const STableCell& cell, void* data, UInt32& ioDataSize) const {
    if (mTableStorage == nullptr) {
        ioDataSize = 0;
        return;
    }
    mTableStorage->GetCellData(cell, data, ioDataSize);
}

bool LTableView::FindCellData(STableCell& outCell, const void* data, UInt32 dataSize) const {
    return mTableStorage != nullptr && mTableStorage->FindCellData(outCell, data, dataSize);
}

void LTableView::ResizeFrameBy(SInt16 dw, SInt16 dh, bool refresh) {
    LView::ResizeFrameBy(dw, dh, refresh);
    // Comes after the inherited resize, so that the image is matched against the new frame.
    ReconcileFrameAndImage(refresh);
}
