/*
 * Does the work the audio and MIDI attribute dialogs share, on panes named by the IDs each dialog
 * passes in. The Show methods copy names and colour out of the node; ListenToMessage then edits
 * those copies, and FillRecord hands them over, so cancelling needs no undo. The plug lists and
 * their nickname lists run in parallel, and the chooser shows inputs first, then outputs.
 * ShowPlugs must therefore run before a plug message can have any effect.
 */
#include "NodeAttrPanes.h"

#include "AttrDialogSupport.h"
#include "Characters.h"
#include "LPopupButton.h"
#include "RoutaCommandRecords.h"
#include "TarnAudioNode.h"
#include "TarnNicknameRegisters.h"
#include "TarnNodeList.h"
#include "TarnPlug.h"
#include "TarnText.h"

using namespace attrdialog;

namespace {

// The nickname lists hold texts of up to 63 characters, as the plug nickname fields take.
constexpr std::size_t kPlugNicknameChars = 63;

// A device with no name register: a name typed for it would last only until its plug-in is made again.
bool KeepsNoNickname(const CTarnBaseNode* node) {
    // A null node or one without an owner counts as keeping its nickname, so true also tells the
    // caller that the node is not null.
    const CTarnNodeList* list = node != nullptr ? node->GetOwner() : nullptr;
    return list != nullptr && TarnKeepsNoNickname(list->GetVendorID(), list->GetModelID());
}

}  // namespace

// The node must not be null here. Panes are only ever hidden for the computer's node, never shown
// again, so this suits a freshly made dialog filled once.
void NodeAttrPanes::ShowIdentity(LView* dialog, const CTarnBaseNode* node, const CTarnAudioNode* audio) const {
    const bool computer = IsComputerNode(node);
    SetPaneText(dialog, m_ids.vendor, Text(node->GetVendorName()));
    SetPaneText(dialog, m_ids.model, ModelTextWithMode(node, audio));
    if (computer) {
        HidePane(dialog, m_ids.nickname);
        HidePane(dialog, m_ids.nicknameLabel);
    } else {
        SetPaneText(dialog, m_ids.nickname, Text(node->GetNickname()));
        if (KeepsNoNickname(node)) {
            HidePane(dialog, m_ids.nickname);
            ShowPane(dialog, m_ids.noNickname);
        }
    }
    SetPaneText(dialog, m_ids.guid, GuidText(node));
    if (computer) {
        HidePane(dialog, m_ids.guid);
        HidePane(dialog, m_ids.guidLabel);
    }
    SetPaneText(dialog, m_ids.version, Text(node->GetVersion()));
    SetPaneText(dialog, m_ids.inputStreams, std::to_string(node->GetActualNumberOfAvailIsochID(true)));
}

// The vectors are taken over but the plugs are not: they must be non-null and outlive this
// object's use of them.
void NodeAttrPanes::ShowPlugs(LView* dialog, std::vector<CTarnBasePlug*> inputs, std::vector<CTarnBasePlug*> outputs) {
    m_inputs = std::move(inputs);
    m_outputs = std::move(outputs);
    m_inputNicknames.clear();
    m_outputNicknames.clear();
    LPopupButton* chooser = PopupOf(dialog, m_ids.plugChooser);
    if (chooser != nullptr) chooser->DeleteAllItems();
    for (auto [plugs, nicknames] :
         {std::pair{&m_inputs, &m_inputNicknames}, std::pair{&m_outputs, &m_outputNicknames}}) {
        for (const CTarnBasePlug* plug : *plugs) {
            if (chooser != nullptr) AppendItemText(chooser, Text(plug->GetPlugName()));
            // One nickname is stored for each plug, even an empty one, so that the same index fits
            // both lists.
            nicknames->push_back(platform::FirstCharacters(Text(plug->GetNickname()), kPlugNicknameChars));
        }
    }
    if (chooser != nullptr) chooser->SetCurrentMenuItem(1);
    if (!m_inputs.empty()) {
        // Plug IDs count from 0 and are shown from 1. The first input matches item 1 chosen above
        // and is shown directly, since the dialogs do not listen while they are being filled.
        SetPaneText(dialog, m_ids.plugNumber, std::to_string(m_inputs[0]->GetPlugID() + 1));
        SetPaneText(dialog, m_ids.plugNickname, m_inputNicknames[0]);
    }
}

void NodeAttrPanes::ShowIconAndColour(LView* dialog, const CTarnBaseNode* node) {
    if (LPopupButton* icon = PopupOf(dialog, m_ids.icon))
        icon->SetCurrentMenuItem(static_cast<SInt32>(node->GetNodeIcon() + 1));
    m_colour = Widen(node->GetBackColor());
    ShowColour(dialog, m_ids.colour, m_colour);
}

// Turns the chooser's item, counted from 1, into a list and an index. With 3 inputs and 2 outputs,
// item 3 is input 2, item 4 is output 4 - 3 - 1 = 0, and item 6 gives index 2, which is past the
// outputs and returns false. The output parameters may be written even then, so callers must check
// the result first.
bool NodeAttrPanes::ChosenPlug(LView* dialog, bool& input, std::uint32_t& index) const {
    const LPopupButton* chooser = PopupOf(dialog, m_ids.plugChooser);
    if (chooser == nullptr || chooser->GetCurrentMenuItem() < 1) return false;
    const auto k = static_cast<std::uint32_t>(chooser->GetCurrentMenuItem());
    const auto split = static_cast<std::uint32_t>(m_inputs.size());
    input = k <= split;
    index = input ? k - 1 : k - split - 1;
    return index < (input ? m_inputs.size() : m_outputs.size());
}

void NodeAttrPanes::ShowChosenPlug(LView* dialog) {
    bool input = false;
    std::uint32_t index = 0;
    if (!ChosenPlug(dialog, input, index)) return;
    SetPaneText(dialog, m_ids.plugNickname, (input ? m_inputNicknames : m_outputNicknames)[index]);
    SetPaneText(dialog, m_ids.plugNumber, std::to_string((input ? m_inputs : m_outputs)[index]->GetPlugID() + 1));
}

// Each edit goes straight into the list, so choosing another plug afterwards does not lose it. The
// plug itself is not touched.
void NodeAttrPanes::StoreEditedNickname(LView* dialog) {
    bool input = false;
    std::uint32_t index = 0;
    if (!ChosenPlug(dialog, input, index)) return;
    (input ? m_inputNicknames : m_outputNicknames)[index] =
        platform::FirstCharacters(PaneText(dialog, m_ids.plugNickname), kPlugNicknameChars);
}

// The result says whether the dialog may pass the message on to its handler. Only OK can give
// false; the other messages are handled and passed on.
bool NodeAttrPanes::ListenToMessage(LView* dialog, MessageT message, const CTarnBaseNode* node, CTarnAppMgr* manager) {
    switch (message) {
        case msg_OK: {
            // Only a name the person typed is weighed: the one the device or a file gave stays as it came.
            const std::string nickname = PaneText(dialog, m_ids.nickname);
            // The order matters: the null checks come before the calls that need the node and its
            // owner, and an unchanged name is accepted before its length is looked at.
            return node == nullptr || IsComputerNode(node) || node->GetOwner() == nullptr ||
                   nickname == Text(node->GetNickname()) ||
                   TarnNicknameFits(nickname, node->GetOwner()->GetVendorID(), node->GetOwner()->GetModelID());
        }
        case kMsgChoosePlug:
            ShowChosenPlug(dialog);
            break;
        case kMsgEditPlugNickname:
            StoreEditedNickname(dialog);
            break;
        case kMsgChooseColour:
            PickColour(dialog, m_ids.colour, m_colour);
            break;
        case kMsgDeviceSetup:
            RunDeviceSetup(node, manager);
            break;
        default:
            break;
    }
    return true;
}

void NodeAttrPanes::FillRecord(LView* dialog, CTarnBaseNode* node, SChangeNodeAttrParam& out) const {
    out.node = node;
    // Where the nickname field is hidden the node's own nickname is returned, so the record asks
    // for no change of name.
    out.nickname = KeepsNoNickname(node) ? Text(node->GetNickname()) : PaneText(dialog, m_ids.nickname);
    out.icon = ChosenIconNumber(dialog, m_ids.icon);
    out.colour = Narrow(m_colour);
    out.plugs.clear();
    // Every plug is listed, edited or not, inputs before outputs, each with the nickname at its
    // own index.
    for (std::size_t i = 0; i < m_inputs.size(); ++i) out.plugs.push_back({m_inputs[i], m_inputNicknames[i]});
    for (std::size_t i = 0; i < m_outputs.size(); ++i) out.plugs.push_back({m_outputs[i], m_outputNicknames[i]});
}
