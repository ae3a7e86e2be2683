// What the audio and the MIDI node dialogs show and edit alike, each at its own pane IDs: the node's identity,
// the plug chooser with the nickname lists edited in place, the icon and the colour; and the part of the
// attribute record those panes fill.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PPTypes.h"
#include "QuickDrawTypes.h"

class CTarnAppMgr;
class CTarnAudioNode;
class CTarnBaseNode;
class CTarnBasePlug;
class LView;
struct SChangeNodeAttrParam;

class NodeAttrPanes {
public:
    struct Ids {
        PaneIDT nicknameLabel, guidLabel;
        PaneIDT vendor, model, nickname, guid, version;
        PaneIDT plugChooser, plugNumber, plugNickname;
        PaneIDT icon, inputStreams, colour;
        PaneIDT noNickname;  // said in the nickname field's place where the device keeps no name
    };

    explicit NodeAttrPanes(const Ids& ids) : m_ids(ids) {}

    // Vendor, model text (with the ZK16 card's mode, read from the device's audio node), nickname, GUID,
    // version and input streams; the computer's own node hides its nickname and GUID. A device that keeps no name
    // of its own (it has no name register) is offered no nickname field: a line in its place says so.
    void ShowIdentity(LView* dialog, const CTarnBaseNode* node, const CTarnAudioNode* audio) const;
    // The chooser lists the inputs, then the outputs, by plug name, and item 1 is chosen; the nickname lists
    // start from the plugs' nicknames; the first input is shown.
    void ShowPlugs(LView* dialog, std::vector<CTarnBasePlug*> inputs, std::vector<CTarnBasePlug*> outputs);
    void ShowIconAndColour(LView* dialog, const CTarnBaseNode* node);
    // The chosen plug's number and its edited nickname; nothing while no plug is chosen.
    void ShowChosenPlug(LView* dialog);
    // The nickname field's text becomes the chosen plug's nickname.
    void StoreEditedNickname(LView* dialog);
    // The messages both dialogs handle alike: plug chosen, plug nickname edited, colour, device set-up, and OK,
    // which ends the dialog only with a nickname the device keeps whole (else an alert says so). False when the
    // message ends here and the dialog's handler must not hear it.
    bool ListenToMessage(LView* dialog, MessageT message, const CTarnBaseNode* node, CTarnAppMgr* manager);
    // Node, nickname (the node's own where no field is offered), icon, colour and one entry per plug (inputs first)
    // of the record.
    void FillRecord(LView* dialog, CTarnBaseNode* node, SChangeNodeAttrParam& out) const;

    const Ids& PaneIds() const { return m_ids; }

private:
    bool ChosenPlug(LView* dialog, bool& input, std::uint32_t& index) const;

    Ids m_ids;
    std::vector<CTarnBasePlug*> m_inputs;
    std::vector<CTarnBasePlug*> m_outputs;
    std::vector<std::string> m_inputNicknames;
    std::vector<std::string> m_outputNicknames;
    RGBColor m_colour = {0, 0, 0};
};
