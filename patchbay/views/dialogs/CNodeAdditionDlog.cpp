/*
 * Runs a chain of dependent menus: the model decides which rates are offered, and model and rate
 * together decide the channel counts. SetData fills the model menu and calls SetFsData, which
 * reloads what the model gives and ends in SetChData; a later choice of model or rate enters the
 * same chain at its own step. Menu choices are matched to the table by their text, not by
 * position. The values read on the way stay in members, and GetData builds its record from them
 * and from the panes.
 */
#include "CNodeAdditionDlog.h"

#include <algorithm>

#include "AttrDialogSupport.h"
#include "LPopupButton.h"
#include "TarnAppMgr.h"
#include "TarnBundleTables.h"
#include "TarnNicknameRegisters.h"
#include "UReanimator.h"

using namespace attrdialog;

namespace {

// The computer's own driver is added by the main window itself, never from this dialog.
constexpr char kStreamingDriverModel[] = "Streaming Driver";

// Icon items of the node types the device table names; any other type is item 1.
struct NodeTypeIcon {
    const char* type;
    SInt32 item;
};
constexpr NodeTypeIcon kNodeTypeIcons[] = {{"PC", 2}, {"Mixer", 3}, {"Synthesizer", 4}, {"IO", 5}};

// Returns the first entry whose model text equals the given name, or null when there is no table
// or no match. An entry without a model text matches nothing, not even an empty name, because an
// absent value never equals a string.
CFDictionaryRef FindModel(CFArrayRef devices, const std::string& model) {
    if (devices == nullptr) return nullptr;
    const auto count = static_cast<std::uint32_t>(CFArrayGetCount(devices));
    for (std::uint32_t i = 0; i < count; ++i) {
        CFDictionaryRef entry = TarnPlistDictionaryAt(devices, i);
        if (TarnPlistText(entry, "model") == model) return entry;
    }
    return nullptr;
}

// A count the table gives as text: the pane shows the text, and a count above the limit shows the limit.
std::uint32_t ShowLimitedCount(LView* dialog, PaneIDT pane, CFDictionaryRef dictionary, const char* key,
                               std::uint32_t limit, std::uint32_t previous) {
    // Without the key the pane is left alone and the caller keeps its previous value. Text that
    // does not read as a decimal is still shown, but counts as 0.
    const auto text = TarnPlistText(dictionary, key);
    if (!text) return previous;
    const std::uint32_t value = TarnPlistDecimal(dictionary, key).value_or(0);
    if (value > limit) {
        SetPaneText(dialog, pane, std::to_string(limit));
        return limit;
    }
    SetPaneText(dialog, pane, *text);
    return value;
}

}  // namespace

CNodeAdditionDlog::CNodeAdditionDlog(LStream* stream) : LDialogBox(stream) {
    ReadOwnPaneID(this, stream);
    InitializeData();
}

void CNodeAdditionDlog::FinishCreateSelf() {
    LDialogBox::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, static_cast<ResIDT>(GetPaneID()));
}

// Drops what the last model left behind, so that a model missing from the table, or lacking a key,
// does not inherit another's IDs and counts. The device table and the chosen colour stay.
void CNodeAdditionDlog::InitializeData() {
    m_submodel.clear();
    m_modelID.clear();
    m_vendorID.clear();
    m_audioInputs = 0;
    m_audioOutputMax = 0;
    m_midiInputs = 0;
    m_midiOutputs = 0;
    m_rateMask = 0;
}

void CNodeAdditionDlog::SetTextData(PaneIDT paneID, const LStr255& text) { SetPaneMacRomanText(this, paneID, text); }

void CNodeAdditionDlog::SetData(CFArrayRef devices) {
    // The table has to be stored before SetFsData below looks the chosen model up in it. It is a
    // plain reference with no retain here, so the caller must keep the array alive while the
    // dialog uses it.
    m_devices = devices;
    StopListening();
    if (LPopupButton* models = PopupOf(this, kModel)) {
        models->DeleteAllItems();
        const auto count = devices != nullptr ? static_cast<std::uint32_t>(CFArrayGetCount(devices)) : 0u;
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto model = TarnPlistText(TarnPlistDictionaryAt(devices, i), "model");
            // Entries without a model text and the streaming driver are left out, so a menu item
            // number is not an index into the table; FindModel searches by text for that reason.
            if (model && *model != kStreamingDriverModel) AppendItemText(models, *model);
        }
    }
    StartListening();
    // This comes after StartListening because SetFsData switches listening off and on itself.
    SetFsData();
}

void CNodeAdditionDlog::SetColor(COLORREF colour) {
    // The wide form is kept for the colour picker; GetData narrows it again for the record.
    m_colour = Widen(colour);
    ShowColour(this, kColour, m_colour);
}

void CNodeAdditionDlog::SetSamplingRate(std::uint32_t mask, bool master) {
    const PaneIDT first = master ? kFirstMasterRate : kFirstSlaveRate;
    for (std::uint32_t i = 0; i < kRates.size(); ++i) {
        // Bit i of the mask belongs to row i of kRates and to pane first + i. Bit 2 of the slave
        // mask, for instance, sets pane 7 + 2 = 9. Panes of clear bits are updated too, so nothing
        // remains from the model before.
        ShowRateCapability(this, first + static_cast<PaneIDT>(i), (mask & (1u << i)) != 0);
    }
}

void CNodeAdditionDlog::SetFsData() {
    // Choosing items and rebuilding menus below must not send messages back into ListenToMessage,
    // which would start this method again.
    StopListening();
    InitializeData();
    const std::string model = ChosenItemText(PopupOf(this, kModel));
    LPopupButton* rates = PopupOf(this, kRate);
    // The rate menu keeps its chosen item number across a change of model, as far as the new menu reaches.
    const SInt32 chosenRate = rates != nullptr ? rates->GetCurrentMenuItem() : 0;
    // The old items go even when the model is not found, so no rate of the previous model can
    // still be chosen.
    if (rates != nullptr) rates->DeleteAllItems();
    if (CFDictionaryRef entry = FindModel(m_devices, model)) {
        // The submodel may be absent and is then empty, which GetData takes as the sign to use the
        // menu's model text.
        m_submodel = TarnPlistText(entry, "submodel").value_or("");
        m_modelID = TarnPlistText(entry, "modelID").value_or("");
        m_vendorID = TarnPlistText(entry, "vendorID").value_or("");
        SetPaneText(this, kVendor, TarnPlistText(entry, "vendor").value_or(""));
        if (const auto type = TarnPlistText(entry, "nodeType")) {
            SInt32 item = 1;
            // A type that is not in the table falls back to item 1, while an entry with no
            // nodeType at all leaves the icon menu as it is.
            for (const NodeTypeIcon& icon : kNodeTypeIcons) {
                if (*type == icon.type) item = icon.item;
            }
            if (LPopupButton* icons = PopupOf(this, kIcon)) icons->SetCurrentMenuItem(item);
        }
        m_midiInputs = ShowLimitedCount(this, kMIDIInputs, entry, "MIDIIn", kMaxMIDIPlugs, m_midiInputs);
        m_midiOutputs = ShowLimitedCount(this, kMIDIOutputs, entry, "MIDIOut", kMaxMIDIPlugs, m_midiOutputs);
        if (TarnPlistText(entry, "MasterFS")) m_masterRates = TarnPlistDecimal(entry, "MasterFS").value_or(0);
        if (TarnPlistText(entry, "SlaveFS")) m_slaveRates = TarnPlistDecimal(entry, "SlaveFS").value_or(0);
        for (std::uint32_t i = 0; i < kRates.size(); ++i) {
            // A rate is offered only if the entry has a dictionary under its key. Items therefore
            // close up: with rows 0 and 2 present, row 2 becomes item 2. That is why SetChData and
            // GetData compare labels instead of counting items.
            if (TarnPlistDictionary(entry, kRates[i].key) == nullptr) continue;
            m_rateMask |= 1u << i;
            if (rates != nullptr) rates->AppendItem(kRates[i].label);
        }
        if (rates != nullptr && chosenRate > 0) rates->SetCurrentMenuItem(chosenRate);
        SetSamplingRate(m_masterRates, true);
        SetSamplingRate(m_slaveRates, false);
    }
    StartListening();
    // The channel counts depend on the rate menu just rebuilt, so they come last. Passing 0 picks
    // the last output item, since a choice made for another model has no bearing here.
    SetChData(0);
}

void CNodeAdditionDlog::SetChData(unsigned char keep) {
    StopListening();
    const std::string model = ChosenItemText(PopupOf(this, kModel));
    const std::string rateLabel = ChosenItemText(PopupOf(this, kRate));
    LPopupButton* outputs = PopupOf(this, kAudioOutputs);
    // The choice has to be read before the items are deleted, or there would be nothing left to
    // keep.
    const SInt32 chosenOutput = outputs != nullptr ? outputs->GetCurrentMenuItem() : 0;
    if (outputs != nullptr) outputs->DeleteAllItems();
    CFDictionaryRef entry = FindModel(m_devices, model);
    for (const RateRow& rate : kRates) {
        CFDictionaryRef counts = entry != nullptr ? TarnPlistDictionary(entry, rate.key) : nullptr;
        // Only the row whose label is the chosen one goes on. With no model or rate chosen no row
        // does, and the output menu stays empty.
        if (counts == nullptr || rateLabel != rate.label) continue;
        m_audioInputs = ShowLimitedCount(this, kAudioInputs, counts, "AudioIn", kMaxAudioChannels, m_audioInputs);
        if (!TarnPlistText(counts, "AudioOut") || outputs == nullptr) continue;
        // The limit is applied before the menu is built, so neither the menu nor m_audioOutputMax
        // goes beyond kMaxAudioChannels.
        const std::uint32_t n = std::min(TarnPlistDecimal(counts, "AudioOut").value_or(0), kMaxAudioChannels);
        m_audioOutputMax = n;
        // Outputs are offered in pairs. For n = 8 a model with a fixed count gets one item, entry
        // 3, while others get entries 0 to 3 as items 1 to 4. An odd n loses its last channel in
        // the menu: 5 gives two items.
        if (HasFixedOutputCount(m_modelID.c_str())) {
            if (n >= 2) outputs->AppendItem(ChannelCountText(n / 2 - 1));
        } else {
            for (std::uint32_t e = 0; e < n / 2; ++e) outputs->AppendItem(ChannelCountText(e));
        }
        const SInt32 items = outputs->GetMaxValue();
        // A kept choice survives only if the new menu reaches it: item 3 stays 3 among four items,
        // but becomes 2 when there are only two. Otherwise the last item, the largest count, is
        // chosen.
        outputs->SetCurrentMenuItem(keep != 0 && chosenOutput < items ? chosenOutput : items);
    }
    StartListening();
}

// A new model reloads the rates and, through them, the channels; a new rate reloads the channels
// alone and tries to keep the output choice. Every message goes on to the handler afterwards,
// except an OK whose nickname is refused.
void CNodeAdditionDlog::ListenToMessage(MessageT message, void* param) {
    switch (message) {
        case msg_ChooseModel:
            SetFsData();
            break;
        case msg_ChooseRate:
            SetChData(1);
            break;
        case msg_ChooseColour:
            PickColour(this, kColour, m_colour);
            break;
        case msg_OK:
            // A new node needs a name: OK does nothing until the nickname has one character at least, and no more
            // than the device keeps.
            if (PaneText(this, kNickname).empty()) return;
            // The permitted length depends on the IDs that SetFsData took from the chosen model.
            if (!TarnNicknameFits(PaneText(this, kNickname), m_vendorID.c_str(), m_modelID.c_str())) return;
            break;
        default:
            break;
    }
    PassToHandler(this, message, param);
}

void CNodeAdditionDlog::GetData(SNodeAdditionParam& out) {
    const std::string model = ChosenItemText(PopupOf(this, kModel));
    out.vendorName = PaneText(this, kVendor);
    out.vendorID = m_vendorID;
    out.moduleName = m_submodel.empty() ? model : m_submodel;
    out.modelID = m_modelID;
    out.nickname = PaneText(this, kNickname);
    const std::string rateLabel = ChosenItemText(PopupOf(this, kRate));
    for (const RateRow& rate : kRates) {
        // The label leads back to the rate in hertz. If no label matches, currentRate stays as the
        // caller set it.
        if (rateLabel == rate.label) out.currentRate = rate.hz;
    }
    out.masterRates = m_masterRates;
    out.slaveRates = m_slaveRates;
    out.audioOutChannels = m_audioOutputMax;
    out.audioInChannels = m_audioInputs;
    const LPopupButton* outputs = PopupOf(this, kAudioOutputs);
    // Item k stands for 2k channels, so item 3 gives 6. A fixed-count model has a single item,
    // which would always give 2, so its maximum is taken directly.
    out.audioOuts = HasFixedOutputCount(m_modelID.c_str())
                        ? m_audioOutputMax
                        : (outputs != nullptr ? static_cast<std::uint32_t>(outputs->GetCurrentMenuItem()) * 2 : 0);
    out.audioIns = m_audioInputs;
    out.midiOuts = m_midiOutputs;
    out.midiIns = m_midiInputs;
    out.icon = ChosenIconNumber(this, kIcon);
    const COLORREF colour = Narrow(m_colour);
    out.colour[0] = colour.red;
    out.colour[1] = colour.green;
    out.colour[2] = colour.blue;
    // The mode is read from the menu's model text, not from moduleName, which may hold the
    // submodel instead. For other models the record's mode is left untouched.
    if (model.find("ZK16-Tarn") != std::string::npos) {
        if (model.find("Other mode") != std::string::npos) {
            out.mode = 0;
        } else if (model.find("ZC2 mode") != std::string::npos) {
            out.mode = 1;
        }
    }
}
