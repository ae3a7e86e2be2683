/*
 * Shows one plug and its node in either plug dialog. Both SetData methods go through ShowPlug,
 * which differs between them only in whether the source of a connection is named. GetData reads
 * the nickname pane back into the record, and the plug itself is not changed here.
 */
#include "CPlugAttrDlogs.h"

#include <string>

#include "AttrDialogSupport.h"
#include "CNodeManager.h"
#include "RoutaCommandRecords.h"
#include "TarnAudioNode.h"
#include "TarnMIDINode.h"
#include "TarnPlug.h"
#include "UReanimator.h"

using namespace attrdialog;

namespace {

// Node names are cut to what the dialogs' lines hold.
constexpr std::size_t kNodeNameChars = 30;

// The owner is reached through the concrete plug class, so the flag has to match the plug's real
// kind. A mismatch or a null plug makes the cast yield null, and the result is null rather than a
// wrong node.
const CTarnBaseNode* OwnerOf(const CTarnBasePlug* plug, bool audio) {
    if (audio) {
        const auto* audioPlug = dynamic_cast<const CTarnAudioPlug*>(plug);
        return audioPlug != nullptr ? audioPlug->GetOwner() : nullptr;
    }
    const auto* midiPlug = dynamic_cast<const CTarnMIDIPlug*>(plug);
    return midiPlug != nullptr ? midiPlug->GetOwner() : nullptr;
}

// The nickname, or the module name when there is none or the node is the computer's own.
std::string NodeName(const CTarnBaseNode* node) {
    // The module name also replaces a nickname the computer's node may have. The cut comes last,
    // so it applies to whichever name was taken.
    std::string name = Text(node->GetNickname());
    if (name.empty() || IsComputerNode(node)) name = Text(node->GetModuleName());
    return name.substr(0, kNodeNameChars);
}

// Falls back to the plug's own name, so the nickname pane is filled even for a plug that was never
// given one.
std::string PlugNickname(const CTarnBasePlug* plug) {
    const std::string nickname = Text(plug->GetNickname());
    return nickname.empty() ? Text(plug->GetPlugName()) : nickname;
}

// Each pane is written only when its data is found: a null plug changes nothing, and a plug
// without an owner still shows its nickname.
void ShowPlug(LDialogBox* dialog, CTarnBasePlug* plug, bool audio, bool withSource) {
    dialog->StopListening();
    if (plug != nullptr) {
        SetPaneText(dialog, kPlugDlogNickname, PlugNickname(plug));
        if (const CTarnBaseNode* node = OwnerOf(plug, audio)) {
            SetPaneText(dialog, kPlugDlogVendor, Text(node->GetVendorName()));
            SetPaneText(dialog, kPlugDlogNodeName, NodeName(node));
        }
        // Only the first connection's source is named.
        if (withSource && plug->GetNumberOfConnection() > 0) {
            // The connection point may lead to no plug, or to one without an owner. Both are
            // checked before the names are joined, and the source pane then keeps its layout text.
            const CTarnBasePlug* source = CNodeManager::FindBasePlug(plug->GetConnectionPoint(0), audio, false);
            const CTarnBaseNode* sourceNode = source != nullptr ? OwnerOf(source, audio) : nullptr;
            if (sourceNode != nullptr) {
                SetPaneText(dialog, kPlugDlogSource, NodeName(sourceNode) + " : " + PlugNickname(source));
            }
        }
    }
    dialog->StartListening();
}

}  // namespace

CInputPlugDlog::CInputPlugDlog(LStream* stream) : LDialogBox(stream) { ReadOwnPaneID(this, stream); }

void CInputPlugDlog::FinishCreateSelf() {
    LDialogBox::FinishCreateSelf();
    // The pane ID doubles as the ID of the resource that lists the controls to link.
    UReanimator::LinkListenerToControls(this, this, static_cast<ResIDT>(GetPaneID()));
}

void CInputPlugDlog::SetData(CTarnBasePlug* plug, bool audio) { ShowPlug(this, plug, audio, true); }

// For a plug without a nickname this returns the plug's own name if the text was not edited,
// because ShowPlug put it there.
void CInputPlugDlog::GetData(SChangePlugAttrParam& out) { out.nickname = PaneText(this, kPlugDlogNickname); }

void CInputPlugDlog::SetTextData(PaneIDT paneID, const LStr255& text) { SetPaneMacRomanText(this, paneID, text); }

COutputPlugDlog::COutputPlugDlog(LStream* stream) : LDialogBox(stream) { ReadOwnPaneID(this, stream); }

void COutputPlugDlog::FinishCreateSelf() {
    LDialogBox::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, static_cast<ResIDT>(GetPaneID()));
}

// No source is asked for, as the output dialog has no pane for one.
void COutputPlugDlog::SetData(CTarnBasePlug* plug, bool audio) { ShowPlug(this, plug, audio, false); }

void COutputPlugDlog::GetData(SChangePlugAttrParam& out) { out.nickname = PaneText(this, kPlugDlogNickname); }

void COutputPlugDlog::SetTextData(PaneIDT paneID, const LStr255& text) { SetPaneMacRomanText(this, paneID, text); }
