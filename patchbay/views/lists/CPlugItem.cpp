/*
 * Supplies the text of list rows and uses it for drawing, measuring and the framework's own
 * string. Each kind of row overrides CellText, which composes UTF-8 text for a column from the
 * plug and its node on every call, so the plug pointer must still be good whenever a row is drawn
 * or measured. DrawCell and FitCellWidth work from that text directly, while GetDrawContentsSelf
 * converts it to a Pascal string.
 */
#include "CPlugItem.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "BidiIsolation.h"
#include "CNodeManager.h"
#include "LOutlineTable.h"
#include "PlugTexts.h"
#include "QDText.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnPlug.h"
#include "TarnText.h"
#include "TarnWClkNode.h"
#include "UDrawingState.h"

namespace {

// Pixels beside a cell's text.
constexpr SInt16 kCellTextMargin = 9;
// Stands in a valid column when the row has no plug or the plug no owner. A column outside the
// row's range gives an empty string instead.
constexpr const char* kEmptyCell = "----";

// The cell's text in the framework's Mac Roman, for what reads cells as Pascal strings (typing a row's first letters).
void SetText(SOutlineDrawContents& contents, const std::string& text) {
    const std::string shown = TarnMacRomanOf(text);
    // A Pascal string keeps its length in one byte, so a text of 300 characters is cut to 255. The
    // limit applies after conversion, when each character takes one byte.
    const std::size_t length = std::min<std::size_t>(shown.size(), 255);
    contents.outTextString[0] = static_cast<UInt8>(length);
    std::memcpy(contents.outTextString + 1, shown.data(), length);
}

// A master node on clock number 2 reads "M-2", any other node on that clock "S-2".
std::string WordClockText(const CTarnAudioNode* node) {
    const CTarnWClkNode* clock = node->GetWClkNode();
    return (clock->IsMasterNode() != 0 ? "M-" : "S-") + std::to_string(clock->GetWClockNo());
}

// The data type codes come from the manager, so without one, or with a code that matches neither,
// the cell shows the rate alone. SetNodeManager therefore has to be called before the row is drawn
// or measured.
std::string FormatText(const CTarnAudioNode* node, const CTarnBasePlug* plug, const CNodeManager* manager) {
    std::string text = plugtexts::RateText(node->GetCurrentFs());
    if (manager != nullptr && plug->GetDataType() == manager->GetIEC60958DataCode()) {
        text += ", IEC60958";
    } else if (manager != nullptr && plug->GetDataType() == manager->GetRawAudioDataCode()) {
        text += ", RawAudio";
    }
    return text;
}

}  // namespace

std::string CPlugItem::CellText(const STableCell&) const { return {}; }

void CPlugItem::GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents) {
    SetText(contents, CellText(cell));
    contents.outShowSelection = true;
    contents.outHasIcon = false;
    contents.outIconSuite = nullptr;
    UTextTraits::LoadTextTraits(contents.outTextTraits, 0);
}

void CPlugItem::DrawCell(const STableCell& cell, const Rect& localCellRect) {
    // Each cell's name keeps its own direction: the row reads left to right whatever script a name is in.
    const std::string text = platform::IsolatedName(CellText(cell));
    if (text.empty()) return;
    // The lambda captures nothing and gets the string back through an untyped pointer, so text has
    // to live until DrawCellText returns.
    const auto drawUTF8 = [](const void* shown) {
        const auto* utf8 = static_cast<const std::string*>(shown);
        TarnDrawTextUTF8(utf8->data(), utf8->size());
    };
    DrawCellText(cell, localCellRect, drawUTF8, &text);
}

SInt16 CPlugItem::SuitableColSize(const STableCell& cell, SOutlineDrawContents& contents, SInt16 minimum) {
    return FitCellWidth(*this, cell, contents, minimum);
}

// Takes any outline item. With a margin of 9, a text 80 wide needs 89; in column 1 with a left
// offset of 16 it needs 105, and a minimum of 120 would then win.
SInt16 CPlugItem::FitCellWidth(LOutlineItem& item, const STableCell& cell, SOutlineDrawContents& contents,
                               SInt16 minimum) {
    // This call fills in the text traits, which must be set on the port before the text is
    // measured, since the width depends on the font.
    item.GetDrawContents(cell, contents);
    UTextTraits::SetPortTextTraits(contents.outTextTraits);
    const auto* row = dynamic_cast<const CPlugItem*>(&item);
    // A plug row is measured by its full UTF-8 text, the one DrawCell starts from. Other items
    // offer only the Pascal string, whose first byte is the length.
    const std::string text =
        row != nullptr ? row->CellText(cell)
                       : TarnUTF8OfMacRoman(std::string(reinterpret_cast<const char*>(contents.outTextString + 1),
                                                        contents.outTextString[0]));
    SInt32 width = TarnTextWidthUTF8(text.data(), text.size()) + kCellTextMargin;
    if (cell.col == 1) {
        width += item.GetLeftOffset();
    }
    return static_cast<SInt16>(std::max<SInt32>(width, minimum));
}

std::string CAudioPlugItem::CellText(const STableCell& cell) const {
    const auto* plug = dynamic_cast<const CTarnAudioPlug*>(mPlug);
    const CTarnAudioNode* node = plug != nullptr ? plug->GetOwner() : nullptr;
    // The column is tested before the node, so a row without a plug shows dashes only in columns
    // that exist. It also leaves column 5 as the sole case for the default below.
    if (cell.col < 1 || cell.col > 5) return {};
    if (node == nullptr) return kEmptyCell;
    switch (cell.col) {
        case 1: return WordClockText(node);
        case 2: return plugtexts::ModuleNicknameCell(node);
        case 3: return plugtexts::PlugNickname(plug);
        case 4: return plugtexts::VendorName(node);
        default: return FormatText(node, plug, mNodeManager);
    }
}

// There is no word clock column, so each text sits one column further left than in an audio row.
std::string CMIDIPlugItem::CellText(const STableCell& cell) const {
    const auto* plug = dynamic_cast<const CTarnMIDIPlug*>(mPlug);
    const CTarnMIDINode* node = plug != nullptr ? plug->GetOwner() : nullptr;
    if (cell.col < 1 || cell.col > 4) return {};
    if (node == nullptr) return kEmptyCell;
    switch (cell.col) {
        case 1: return plugtexts::ModuleNicknameCell(node);
        case 2: return plugtexts::PlugNickname(plug);
        case 3: return plugtexts::VendorName(node);
        default: return "MIDI";
    }
}

// The plug is cast to the kind that mAudio names. A null plug or one of the other kind leaves the
// node null, and both columns show dashes.
std::string CConnectionListItem::CellText(const STableCell& cell) const {
    const CTarnBaseNode* node = nullptr;
    if (mAudio) {
        if (const auto* plug = dynamic_cast<const CTarnAudioPlug*>(mPlug)) node = plug->GetOwner();
    } else if (const auto* plug = dynamic_cast<const CTarnMIDIPlug*>(mPlug)) {
        node = plug->GetOwner();
    }
    if (cell.col != 1 && cell.col != 2) return {};
    if (node == nullptr) return kEmptyCell;
    return cell.col == 1 ? plugtexts::ModuleNicknameCell(node) : plugtexts::PlugNickname(mPlug);
}
