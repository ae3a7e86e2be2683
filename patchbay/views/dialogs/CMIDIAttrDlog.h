// The MIDI node attribute dialog, the MIDI twin of the audio one: the identity and plugs of one MIDI node; edits
// its nickname, icon, colour and plug nicknames. It has no rate or channel controls and never changes the model.
#pragma once

#include "AttrDialogSupport.h"
#include "LDialogBox.h"
#include "LString.h"
#include "NodeAttrPanes.h"

class CTarnAppMgr;
class CTarnMIDINode;
struct SChangeNodeAttrParam;

class CMIDIAttrDlog : public LDialogBox {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("MatD");

    static constexpr MessageT msg_ChoosePlug = attrdialog::kMsgChoosePlug;
    static constexpr MessageT msg_EditPlugNickname = attrdialog::kMsgEditPlugNickname;
    static constexpr MessageT msg_ChooseColour = attrdialog::kMsgChooseColour;
    static constexpr MessageT msg_DeviceSetup = attrdialog::kMsgDeviceSetup;

    static constexpr PaneIDT kNicknameLabel = 103;
    static constexpr PaneIDT kGuidLabel = 104;
    // In the nickname field's place, for a device that keeps no name of its own.
    static constexpr PaneIDT kNoNickname = 105;
    static constexpr PaneIDT kVendor = 4201;
    static constexpr PaneIDT kModel = 4202;
    static constexpr PaneIDT kNickname = 4203;
    static constexpr PaneIDT kGuid = 4204;
    static constexpr PaneIDT kVersion = 4205;
    static constexpr PaneIDT kPlugChooser = 4206;
    static constexpr PaneIDT kPlugNumber = 4207;
    static constexpr PaneIDT kPlugNickname = 4208;
    static constexpr PaneIDT kInputCount = 4209;
    static constexpr PaneIDT kOutputCount = 4210;
    static constexpr PaneIDT kIcon = 4211;
    static constexpr PaneIDT kInputStreams = 4214;
    static constexpr PaneIDT kColour = 4220;

    // A MIDI node reports this rate whatever its device runs at.
    static constexpr std::uint32_t kReportedRate = 48000;

    static constexpr NodeAttrPanes::Ids kPaneIds{kNicknameLabel, kGuidLabel,   kVendor,       kModel,
                                                 kNickname,      kGuid,        kVersion,      kPlugChooser,
                                                 kPlugNumber,    kPlugNickname, kIcon,        kInputStreams,
                                                 kColour,        kNoNickname};

    explicit CMIDIAttrDlog(LStream* stream);

    void SetTextData(PaneIDT paneID, const LStr255& text);
    void SetData(CTarnMIDINode* node, CTarnAppMgr* manager);
    void GetData(SChangeNodeAttrParam& out);
    void ListenToMessage(MessageT message, void* param) override;

protected:
    void FinishCreateSelf() override;

private:
    CTarnMIDINode* m_node = nullptr;
    CTarnAppMgr* m_manager = nullptr;
    NodeAttrPanes m_panes{kPaneIds};
};
