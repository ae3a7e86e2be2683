#include "CAudioAttrDlog.h"

#include <algorithm>
#include <optional>
#include <string>

#include "AttrDialogSupport.h"
#include "LPopupButton.h"
#include "RoutaCommandRecords.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnBundleTables.h"
#include "TarnNodeList.h"
#include "UReanimator.h"

using namespace attrdialog;

namespace {

// Rates the sample-rate menu may offer (rate-table indexes 1 to 4: 44100 to 96000 Hz).
constexpr std::size_t kFirstOfferedRate = 1;
constexpr std::size_t kLastOfferedRate = 4;

std::string Counted(std::uint32_t n, const char* unit) { return std::to_string(n) + unit; }

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The first device-table entry that describes the model text: the same "model", or a "submodel" (else
// "model") the model text contains. The ZK16 card's two entries differ only in their mode, which then has to
// agree as well.
CFDictionaryRef FindDeviceEntry(CFArrayRef devices, const std::string& modelText, const std::string& modelID) {
    if (devices == nullptr) return nullptr;
    const auto count = static_cast<std::uint32_t>(CFArrayGetCount(devices));
    for (std::uint32_t i = 0; i < count; ++i) {
        CFDictionaryRef entry = TarnPlistDictionaryAt(devices, i);
        const auto model = TarnPlistText(entry, "model");
        if (!model) continue;
        if (*model == modelText) return entry;
        const std::string part = TarnPlistText(entry, "submodel").value_or(*model);
        if (!Contains(modelText, part)) continue;
        if (modelID != "1048585") return entry;
        for (const char* mode : {"ZC2 mode", "Other mode"}) {
            if (Contains(modelText, mode) && Contains(*model, mode)) return entry;
        }
    }
    return nullptr;
}

}  // namespace

CAudioAttrDlog::CAudioAttrDlog(LStream* stream) : LDialogBox(stream) { ReadOwnPaneID(this, stream); }

void CAudioAttrDlog::FinishCreateSelf() {
    LDialogBox::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, static_cast<ResIDT>(GetPaneID()));
}

void CAudioAttrDlog::SetTextData(PaneIDT paneID, const LStr255& text) { SetPaneMacRomanText(this, paneID, text); }

void CAudioAttrDlog::SetSamplingRate(std::uint32_t mask, bool master) {
    const PaneIDT first = master ? kFirstMasterRate : kFirstSlaveRate;
    for (std::uint32_t i = 0; i < kRates.size(); ++i) {
        // A rate the node lacks keeps the layout's unmarked, dimmed box.
        if ((mask & (1u << i)) != 0) ShowRateCapability(this, first + static_cast<PaneIDT>(i), true);
    }
}

void CAudioAttrDlog::SetData(CTarnAudioNode* node, CTarnAppMgr* manager, CFArrayRef devices) {
    StopListening();
    m_node = node;
    m_manager = manager;
    m_devices = devices;
    if (node == nullptr) {
        StartListening();
        return;
    }
    const bool computer = IsComputerNode(node);
    m_panes.ShowIdentity(this, node, node);
    SetSamplingRate(node->GetMasterFs(), true);
    SetSamplingRate(node->GetSlaveFs(), false);

    // A master offers the rates it can lead at; a slave (or a master that can lead at none) shows only the rate
    // it runs at, and nothing when that is a rate the menu does not offer.
    if (LPopupButton* rates = PopupOf(this, kRate)) {
        rates->DeleteAllItems();
        const std::uint32_t current = node->GetCurrentFs();
        const std::uint32_t masterMask = node->GetMasterFs();
        if (node->GetWClkNode()->IsMasterNode() != 0 && masterMask != 0) {
            SInt32 chosen = 1;
            for (std::size_t i = kFirstOfferedRate; i <= kLastOfferedRate; ++i) {
                if ((masterMask & (1u << i)) == 0) continue;
                rates->AppendItem(kRates[i].label);
                if (kRates[i].hz == current) chosen = static_cast<SInt32>(rates->GetMaxValue());
            }
            rates->SetCurrentMenuItem(chosen);
        } else {
            for (std::size_t i = kFirstOfferedRate; i <= kLastOfferedRate; ++i) {
                if (kRates[i].hz == current) rates->AppendItem(kRates[i].label);
            }
            rates->SetCurrentMenuItem(1);
        }
    }

    SetPaneText(this, kInputChannels, Counted(node->GetInPlugNum(), " CH"));
    m_inputChannels = node->GetInPlugNum();
    if (computer) {
        HidePane(this, kOutputChannels);
        SetPaneText(this, kComputerOutputChannels, Counted(node->GetOutPlugNum(), " CH"));
    } else {
        HidePane(this, kComputerOutputChannels);
        SetChData();
        if (LPopupButton* outputs = PopupOf(this, kOutputChannels)) {
            const char* modelID = node->GetOwner() != nullptr ? node->GetOwner()->GetModelID() : nullptr;
            outputs->SetCurrentMenuItem(HasFixedOutputCount(modelID) ? 1
                                                                     : static_cast<SInt32>(node->GetOutPlugNum() / 2));
        }
    }

    std::vector<CTarnBasePlug*> inputs;
    std::vector<CTarnBasePlug*> outputs;
    for (std::uint32_t i = 0; i < node->GetInPlugNum(); ++i) {
        if (CTarnAudioPlug* plug = node->GetAudioIn(i)) inputs.push_back(plug);
    }
    for (std::uint32_t i = 0; i < node->GetOutPlugNum(); ++i) {
        if (CTarnAudioPlug* plug = node->GetAudioOut(i)) outputs.push_back(plug);
    }
    m_panes.ShowPlugs(this, std::move(inputs), std::move(outputs));
    m_panes.ShowIconAndColour(this, node);
    StartListening();
}

void CAudioAttrDlog::SetChData() {
    LPopupButton* outputs = PopupOf(this, kOutputChannels);
    // The computer's channels are those its node holds (a configuration may give it more than its entry lists), at
    // any rate.
    if (outputs == nullptr || m_node == nullptr || IsComputerNode(m_node)) return;
    const std::string modelText = PaneText(this, kModel);
    const std::string rateLabel = ChosenItemText(PopupOf(this, kRate));
    const SInt32 chosenOutput = outputs->GetCurrentMenuItem();
    outputs->DeleteAllItems();

    const std::string modelID = m_node->GetOwner() != nullptr ? Text(m_node->GetOwner()->GetModelID()) : std::string();
    CFDictionaryRef entry = FindDeviceEntry(m_devices, modelText, modelID);
    const RateRow* rate = nullptr;
    for (const RateRow& row : kRates) {
        if (rateLabel == row.label) rate = &row;
    }
    // A device on the network that tells its plugs has its own at the chosen rate, whatever its model's entry
    // lists (a KSV in its MIDI-interface layout receives one channel); the entry counts for any other.
    const std::optional<STarnPlugCounts> own =
        rate != nullptr ? CTarnAppMgr::OwnPlugsAt(m_node->GetOwner(), rate->hz) : std::nullopt;
    if (entry == nullptr && !own) return;
    CFDictionaryRef counts = entry != nullptr && rate != nullptr ? TarnPlistDictionary(entry, rate->key) : nullptr;
    if (counts == nullptr && !own) return;
    std::optional<std::string> inputText = own ? std::to_string(own->audioIn) : TarnPlistText(counts, "AudioIn");
    if (inputText) {
        m_inputChannels = own ? own->audioIn : TarnPlistDecimal(counts, "AudioIn").value_or(0);
        std::string shown = *inputText + " CH";
        if (m_inputChannels > kMaxAudioChannels) {
            m_inputChannels = kMaxAudioChannels;
            shown = Counted(kMaxAudioChannels, " CH");
        }
        SetPaneText(this, kInputChannels, shown);
    }
    if (own || TarnPlistText(counts, "AudioOut")) {
        const std::uint32_t n =
            std::min(own ? own->audioOut : TarnPlistDecimal(counts, "AudioOut").value_or(0), kMaxAudioChannels);
        m_outputChannelMax = n;
        m_node->SetMaxOutPlugNum(n);
        if (HasFixedOutputCount(entry != nullptr ? TarnPlistText(entry, "modelID").value_or("").c_str() : nullptr)) {
            if (n >= 2) outputs->AppendItem(ChannelCountText(n / 2 - 1));
        } else {
            for (std::uint32_t e = 0; e < n / 2; ++e) outputs->AppendItem(ChannelCountText(e));
        }
        outputs->SetCurrentMenuItem(chosenOutput);
    }
}

void CAudioAttrDlog::ListenToMessage(MessageT message, void* param) {
    if (message == msg_ChooseRate) {
        StopListening();
        SetChData();
        StartListening();
    } else if (!m_panes.ListenToMessage(this, message, m_node, m_manager)) {
        return;
    }
    PassToHandler(this, message, param);
}

void CAudioAttrDlog::GetData(SChangeNodeAttrParam& out) {
    m_panes.FillRecord(this, m_node, out);
    if (m_node == nullptr) return;
    // The node's own rate stands unless a master's menu names another, so an empty menu never yields rate 0.
    out.sampleRate = m_node->GetCurrentFs();
    if (m_node->GetWClkNode()->IsMasterNode() != 0) {
        const std::string chosen = ChosenItemText(PopupOf(this, kRate));
        for (const RateRow& rate : kRates) {
            if (chosen == rate.label) out.sampleRate = rate.hz;
        }
    }
    out.inputPlugs = m_inputChannels;
    const char* modelID = m_node->GetOwner() != nullptr ? m_node->GetOwner()->GetModelID() : nullptr;
    if (IsComputerNode(m_node)) {
        out.outputPlugs = m_node->GetOutPlugNum();
    } else if (HasFixedOutputCount(modelID)) {
        out.outputPlugs = m_outputChannelMax;
    } else {
        const LPopupButton* outputs = PopupOf(this, kOutputChannels);
        out.outputPlugs = outputs != nullptr ? static_cast<std::uint32_t>(outputs->GetCurrentMenuItem()) * 2 : 0;
    }
}
