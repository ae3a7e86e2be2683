#include "CPlugItem.h"

#include <algorithm>
#include <cstring>
#include <string>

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
constexpr const char* kEmptyCell = "----";

// The model's text in the cell's Mac Roman.
void SetText(SOutlineDrawContents& contents, const std::string& text) {
    const std::string shown = TarnMacRomanOf(text);
    const std::size_t length = std::min<std::size_t>(shown.size(), 255);
    contents.outTextString[0] = static_cast<UInt8>(length);
    std::memcpy(contents.outTextString + 1, shown.data(), length);
}

// What every cell of every row shows besides its text: the selection, no icon, the system font.
void Finish(SOutlineDrawContents& contents) {
    contents.outShowSelection = true;
    contents.outHasIcon = false;
    contents.outIconSuite = nullptr;
    UTextTraits::LoadTextTraits(contents.outTextTraits, 0);
}

std::string WordClockText(const CTarnAudioNode* node) {
    const CTarnWClkNode* clock = node->GetWClkNode();
    return (clock->IsMasterNode() != 0 ? "M-" : "S-") + std::to_string(clock->GetWClockNo());
}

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

void CPlugItem::GetDrawContentsSelf(const STableCell&, SOutlineDrawContents& contents) { Finish(contents); }

SInt16 CPlugItem::SuitableColSize(const STableCell& cell, SOutlineDrawContents& contents, SInt16 minimum) {
    return FitCellWidth(*this, cell, contents, minimum);
}

SInt16 CPlugItem::FitCellWidth(LOutlineItem& item, const STableCell& cell, SOutlineDrawContents& contents,
                               SInt16 minimum) {
    item.GetDrawContents(cell, contents);
    UTextTraits::SetPortTextTraits(contents.outTextTraits);
    SInt32 width = StringWidth(contents.outTextString) + kCellTextMargin;
    if (cell.col == 1) {
        width += item.GetLeftOffset();
    }
    return static_cast<SInt16>(std::max<SInt32>(width, minimum));
}

void CAudioPlugItem::GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents) {
    const auto* plug = dynamic_cast<const CTarnAudioPlug*>(mPlug);
    const CTarnAudioNode* node = plug != nullptr ? plug->GetOwner() : nullptr;
    if (cell.col >= 1 && cell.col <= 5) {
        if (node == nullptr) {
            SetText(contents, kEmptyCell);
        } else {
            switch (cell.col) {
                case 1: SetText(contents, WordClockText(node)); break;
                case 2: SetText(contents, plugtexts::ModuleNicknameCell(node)); break;
                case 3: SetText(contents, plugtexts::PlugNickname(plug)); break;
                case 4: SetText(contents, plugtexts::VendorName(node)); break;
                default: SetText(contents, FormatText(node, plug, mNodeManager)); break;
            }
        }
    }
    Finish(contents);
}

void CMIDIPlugItem::GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents) {
    const auto* plug = dynamic_cast<const CTarnMIDIPlug*>(mPlug);
    const CTarnMIDINode* node = plug != nullptr ? plug->GetOwner() : nullptr;
    if (cell.col >= 1 && cell.col <= 4) {
        if (node == nullptr) {
            SetText(contents, kEmptyCell);
        } else {
            switch (cell.col) {
                case 1: SetText(contents, plugtexts::ModuleNicknameCell(node)); break;
                case 2: SetText(contents, plugtexts::PlugNickname(plug)); break;
                case 3: SetText(contents, plugtexts::VendorName(node)); break;
                default: SetText(contents, "MIDI"); break;
            }
        }
    }
    Finish(contents);
}

void CConnectionListItem::GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents) {
    const CTarnBaseNode* node = nullptr;
    if (mAudio) {
        if (const auto* plug = dynamic_cast<const CTarnAudioPlug*>(mPlug)) node = plug->GetOwner();
    } else if (const auto* plug = dynamic_cast<const CTarnMIDIPlug*>(mPlug)) {
        node = plug->GetOwner();
    }
    if (cell.col == 1 || cell.col == 2) {
        if (node == nullptr) {
            SetText(contents, kEmptyCell);
        } else {
            SetText(contents, cell.col == 1 ? plugtexts::ModuleNicknameCell(node) : plugtexts::PlugNickname(mPlug));
        }
    }
    Finish(contents);
}
