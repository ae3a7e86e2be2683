/*
 * Fills the MIDI node dialog and hands its edits back, leaving most of the work to m_panes, which
 * holds the plug nicknames and the colour while they are edited. SetData has to come first, since
 * it supplies the node that ListenToMessage and GetData pass on. Typed text is not written to the
 * node here; it leaves in the record that GetData fills.
 */
#include "CMIDIAttrDlog.h"

#include <string>
#include <vector>

#include "AttrDialogSupport.h"
#include "RoutaCommandRecords.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "TarnPlug.h"
#include "UReanimator.h"

using namespace attrdialog;

CMIDIAttrDlog::CMIDIAttrDlog(LStream* stream) : LDialogBox(stream) { ReadOwnPaneID(this, stream); }

void CMIDIAttrDlog::FinishCreateSelf() {
    LDialogBox::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, static_cast<ResIDT>(GetPaneID()));
}

void CMIDIAttrDlog::SetTextData(PaneIDT paneID, const LStr255& text) { SetPaneMacRomanText(this, paneID, text); }

void CMIDIAttrDlog::SetData(CTarnMIDINode* node, CTarnAppMgr* manager) {
    // Listening is off while the controls are filled, so that setting them is not taken for a
    // person's choice.
    StopListening();
    m_node = node;
    m_manager = manager;
    if (node != nullptr) {
        // The ZK16 card's mode is a matter of its audio side.
        const CTarnAudioNode* audio = node->GetOwner() != nullptr ? node->GetOwner()->GetAudioNode() : nullptr;
        m_panes.ShowIdentity(this, node, audio);
        SetPaneText(this, kInputCount, std::to_string(node->GetInPlugNum()));
        SetPaneText(this, kOutputCount, std::to_string(node->GetOutPlugNum()));
        std::vector<CTarnBasePlug*> inputs;
        std::vector<CTarnBasePlug*> outputs;
        for (std::uint32_t i = 0; i < node->GetInPlugNum(); ++i) {
            // A null plug is left out, so the chooser can list fewer plugs than the count shown
            // above.
            if (CTarnMIDIPlug* plug = node->GetMIDIIn(i)) inputs.push_back(plug);
        }
        for (std::uint32_t i = 0; i < node->GetOutPlugNum(); ++i) {
            if (CTarnMIDIPlug* plug = node->GetMIDIOut(i)) outputs.push_back(plug);
        }
        m_panes.ShowPlugs(this, std::move(inputs), std::move(outputs));
        m_panes.ShowIconAndColour(this, node);
    }
    StartListening();
}

void CMIDIAttrDlog::ListenToMessage(MessageT message, void* param) {
    // False comes back only for an OK whose typed nickname does not fit; the message then stops
    // here and the handler never sees the OK.
    if (m_panes.ListenToMessage(this, message, m_node, m_manager)) PassToHandler(this, message, param);
}

void CMIDIAttrDlog::GetData(SChangeNodeAttrParam& out) {
    m_panes.FillRecord(this, m_node, out);
    out.sampleRate = kReportedRate;
}
