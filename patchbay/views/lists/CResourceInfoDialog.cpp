/*
 * Shows bandwidth records as a list of rows and draws the picked one as a slice of a pie chart.
 * FinishCreateSelf loads the colour table and finds the chart and the list, so it has to run
 * before records are handed over. SetPercentage then builds a row per record from the row layout.
 * A row click travels as a broadcast row number to ListenToMessage, which turns it into a record
 * index and redraws the chart. Slices and row squares both take their colour from InterfaceColour,
 * so they match.
 */
#include "CResourceInfoDialog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "LCaption.h"
#include "LDrawingAttachments.h"
#include "LException.h"
#include "QDColorTables.h"
#include "QDPen.h"
#include "QDShapes.h"
#include "QDText.h"
#include "UDrawingState.h"
#include "UReanimator.h"
#include "URegistrar.h"

namespace {

constexpr ExceptionCode kNilPointer = FOUR_CHAR_CODE("nilP");
// Slices this small get no label: it would not fit.
constexpr float kLabelledPercent = 5.0f;
constexpr double kPi = 3.1415926;
// A label sits this far out along its slice's middle, as a share of the radius, and this far below it.
constexpr double kLabelRadius = 2.0 / 3.0;
constexpr SInt16 kLabelDrop = 5;

// Writes the length byte first, then the characters with no terminator. Longer texts are cut at
// 255, the most that byte can hold.
void ToPascal(const std::string& text, Str255 out) {
    const std::size_t length = std::min<std::size_t>(text.size(), 255);
    out[0] = static_cast<UInt8>(length);
    std::memcpy(out + 1, text.data(), length);
}

// One decimal: 12.34 gives "12.3%". The doubled percent sign in the format prints a single one.
std::string PercentText(float percent) {
    char text[32];
    std::snprintf(text, sizeof text, "%2.1f%%", static_cast<double>(percent));
    return text;
}

// Throws for a null view, an unknown id or a pane of another class, so callers use the result
// without a check.
template <class T>
T* Required(LView* view, PaneIDT id) {
    auto* pane = view != nullptr ? dynamic_cast<T*>(view->FindPaneByID(id)) : nullptr;
    if (pane == nullptr) {
        throw LException(kNilPointer, "resource info: pane " + std::to_string(id) + " is missing");
    }
    return pane;
}

}  // namespace

void CColorSquare::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    // Puts the caller's pen and colours back when the method returns.
    StColorPenState keep;
    StColorPenState::Normalize();
    RGBForeColor(&mFill);
    PaintRect(&frame);
    // The outline comes second because PaintRect also covers the edge pixels.
    RGBForeColor(&mFrame);
    FrameRect(&frame);
}

// Paints the disc, then the slices, then the outline. Percentages are not scaled to fill the
// circle, so whatever the records leave of 100 stays in the disc colour.
void CResourceInfoGraph::DrawSelf() {
    if (mColorTable == nullptr) {
        throw LException(kNilPointer, "resource info: the chart has no colour table");
    }
    Rect frame;
    CalcLocalFrameRect(frame);
    const SInt16 halfHeight = static_cast<SInt16>((frame.bottom - frame.top) / 2);
    const SInt16 halfWidth = static_cast<SInt16>((frame.right - frame.left) / 2);
    StColorPenState keep;
    StColorPenState::Normalize();
    StTextState keepText;
    RGBForeColor(&mDiscColour);
    PaintOval(&frame);
    float sum = 0.0f;
    SInt16 start = 0;
    for (const strResourceInfo* record : mRecords) {
        if (record == nullptr) {
            continue;
        }
        // Kept because a label changes the back colour; it is put back before the next slice.
        RGBColor background;
        GetBackColor(&background);
        const float percent = record->usedPercent;
        // The slice's middle in radians, taken before sum includes this slice. With sum 25 and
        // percent 50 it is pi, which puts the label straight below the centre.
        const double middle = 2.0 * kPi * (static_cast<double>(sum) + static_cast<double>(percent) / 2.0) / 100.0;
        sum += percent;
        // The end angle comes from the running total, so rounding does not add up and slices meet
        // without gaps. Three records of 33.3 end at 119, 239 and 359 degrees.
        const auto end = static_cast<SInt16>(std::max(0.0f, std::floor(sum * 360.0f / 100.0f)));
        const RGBColor slice = CResourceInfoDialog::InterfaceColour(mColorTable, record->interfaceIndex);
        RGBForeColor(&slice);
        // PaintArc takes an extent, not an end angle.
        PaintArc(&frame, start, static_cast<SInt16>(end - start));
        if (percent > kLabelledPercent) {
            RGBBackColor(&slice);
            RGBForeColor(&mLineColour);
            Str255 label;
            ToPascal(PercentText(percent), label);
            // Angle 0 points up and grows clockwise, hence sine across and cosine subtracted from
            // the downward-growing v.
            const double h = frame.left + halfWidth + kLabelRadius * halfHeight * std::sin(middle);
            const double v = frame.top + halfHeight - kLabelRadius * halfHeight * std::cos(middle);
            MoveTo(static_cast<SInt16>(h - StringWidth(label) / 2), static_cast<SInt16>(v + kLabelDrop));
            DrawString(label);
        }
        RGBBackColor(&background);
        start = end;
    }
    RGBForeColor(&mLineColour);
    FrameOval(&frame);
}

// A click message of 0 keeps the list silent. The parameter points at a local variable, so
// listeners must read the row during the broadcast and not keep the pointer.
void CColorListView::ClickCell(const STableCell& cell, const SMouseDownEvent&) {
    if (GetClickMessage() != 0) {
        TableIndexT row = cell.row;
        BroadcastMessage(GetClickMessage(), &row);
    }
}

RGBColor CResourceInfoDialog::InterfaceColour(ColorTable** table, UInt32 interfaceIndex) {
    // ctSize is the last index, not the count; a negative one would make the count below zero or
    // wrong for the modulo, so it gives black.
    if (table == nullptr || *table == nullptr || (*table)->ctSize < 0) {
        return RGBColor{0, 0, 0};
    }
    // More interfaces than colours share colours rather than reading past the table.
    const auto entries = static_cast<UInt32>((*table)->ctSize) + 1;
    // With 8 entries, interface 9 gets entry 1.
    return (*table)->ctTable[interfaceIndex % entries].rgb;
}

// The dialog owns the colour table; the chart only borrows it.
CResourceInfoDialog::~CResourceInfoDialog() {
    if (mColorTable != nullptr) {
        DisposeCTable(mColorTable);
    }
}

void CResourceInfoDialog::FinishCreateSelf() {
    // The dialog hears its OK button as every dialog does.
    LDialogBox::FinishCreateSelf();
    mColorTable = GetCTable(kColorTableID);
    mGraph = Required<CResourceInfoGraph>(this, kGraph);
    mList = Required<CPaneTable>(this, kList);
    mList->SetFocusBox(nullptr);
    mGraph->SetColorTable(mColorTable);
    // No record is chosen yet, so the chart starts as an empty disc.
    mGraph->SetPercentage(mShownRecords);
    // Row clicks need both steps: ClickCell sends nothing while the message is 0, and the dialog
    // hears it only as a listener.
    mList->SetClickMessage(msg_RowClicked);
    mList->AddListener(this);
}

void CResourceInfoDialog::SetPercentage(const std::vector<strResourceInfo*>& records) {
    mAllRecords = records;
    // The first record goes to the chart at once, without waiting for a click.
    if (!mAllRecords.empty()) {
        SetPercentage(0);
    }
    mList->InsertCols(1, 0);
    for (const strResourceInfo* record : mAllRecords) {
        LView* row = UReanimator::CreateView<LView>(kRowLayout, mList, this);
        auto* square = Required<CColorSquare>(row, kRowSquare);
        auto* bus = Required<LCaption>(row, kRowBus);
        auto* percent = Required<LCaption>(row, kRowPercent);
        square->SetColor(InterfaceColour(mColorTable, record->interfaceIndex));
        Str255 text;
        ToPascal(std::to_string(record->interfaceIndex) + "-" + std::to_string(record->busIndex), text);
        bus->SetDescriptor(text);
        ToPascal(PercentText(record->usedPercent), text);
        percent->SetDescriptor(text);
        TableIndexT rows = 0;
        TableIndexT cols = 0;
        // The size is read afresh for each record so that the row lands after the last one: with 3
        // rows present, the new pane goes into row 4.
        mList->GetTableSize(rows, cols);
        mList->InsertRows(1, rows);
        mList->SetCellPane(STableCell(rows + 1, 1), row);
        SDimension16 size;
        row->GetFrameSize(size);
        mList->SetColWidth(static_cast<UInt16>(size.width), 1, 1);
        mList->SetRowHeight(static_cast<UInt16>(size.height), rows + 1, rows + 1);
    }
    Refresh();
}

// Counts from 0. An index out of range or a null record leaves the chart as it was.
void CResourceInfoDialog::SetPercentage(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= mAllRecords.size() || mAllRecords[static_cast<std::size_t>(index)] == nullptr) {
        return;
    }
    // The chart is given a pointer to this copy, which lives as long as the dialog does.
    mSelected = *mAllRecords[static_cast<std::size_t>(index)];
    mShownRecords = {&mSelected};
    if (mGraph != nullptr) {
        mGraph->SetPercentage(mShownRecords);
        mGraph->Refresh();
    }
}

void CResourceInfoDialog::ListenToMessage(MessageT message, void* param) {
    if (message == msg_RowClicked) {
        if (param != nullptr) {
            // Table rows count from 1 and records from 0, so row 1 shows record 0.
            SetPercentage(static_cast<int>(*static_cast<TableIndexT*>(param)) - 1);
        }
        return;
    }
    LDialogBox::ListenToMessage(message, param);
}

// Has to run before the dialog or its rows are built from a layout, since the reanimator creates
// objects by class ID.
void RegisterResourceInfoClass() {
    URegistrar::RegisterClass(CResourceInfoDialog::class_ID, &TRegistrar<CResourceInfoDialog>::CreateFromStream);
    URegistrar::RegisterClass(CResourceInfoGraph::class_ID, &TRegistrar<CResourceInfoGraph>::CreateFromStream);
    URegistrar::RegisterClass(LBorderAttachment::class_ID, &TRegistrar<LBorderAttachment>::CreateFromStream);
    URegistrar::RegisterClass(CColorSquare::class_ID, &TRegistrar<CColorSquare>::CreateFromStream);
    URegistrar::RegisterClass(CPaneTable::class_ID, &TRegistrar<CPaneTable>::CreateFromStream);
    URegistrar::RegisterClass(CColorListView::class_ID, &TRegistrar<CColorListView>::CreateFromStream);
}
