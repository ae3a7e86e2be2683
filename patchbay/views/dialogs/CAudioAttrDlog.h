// The audio node attribute dialog: the identity of one audio node, its rates and plugs; edits its nickname,
// icon, colour, plug nicknames, sample rate (while it is word-clock master) and output channel count. It
// changes the model in one place only: filling the output-channel menu stores the table's output maximum in the
// node. The main window runs it modally and applies what GetData returns.
#pragma once

#include <cstdint>

#include "CFArray.h"
#include "AttrDialogSupport.h"
#include "LDialogBox.h"
#include "LString.h"
#include "NodeAttrPanes.h"

class CTarnAppMgr;
class CTarnAudioNode;
struct SChangeNodeAttrParam;

class CAudioAttrDlog : public LDialogBox {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("AatD");

    // Messages of the dialog's controls.
    static constexpr MessageT msg_ChoosePlug = attrdialog::kMsgChoosePlug;
    static constexpr MessageT msg_EditPlugNickname = attrdialog::kMsgEditPlugNickname;
    static constexpr MessageT msg_ChooseRate = attrdialog::kMsgChooseRate;
    static constexpr MessageT msg_ChooseColour = attrdialog::kMsgChooseColour;
    static constexpr MessageT msg_DeviceSetup = attrdialog::kMsgDeviceSetup;

    // Panes.
    static constexpr PaneIDT kFirstMasterRate = 1;  // 1-6 master, 7-12 slave, in rate order
    static constexpr PaneIDT kFirstSlaveRate = 7;
    static constexpr PaneIDT kNicknameLabel = 103;
    static constexpr PaneIDT kGuidLabel = 104;
    // In the nickname field's place, for a device that keeps no name of its own.
    static constexpr PaneIDT kNoNickname = 105;
    static constexpr PaneIDT kVendor = 4001;
    static constexpr PaneIDT kModel = 4002;
    static constexpr PaneIDT kNickname = 4003;
    static constexpr PaneIDT kGuid = 4004;
    static constexpr PaneIDT kVersion = 4005;
    static constexpr PaneIDT kPlugChooser = 4006;
    static constexpr PaneIDT kPlugNumber = 4007;
    static constexpr PaneIDT kPlugNickname = 4008;
    static constexpr PaneIDT kRate = 4009;
    static constexpr PaneIDT kInputChannels = 4010;
    static constexpr PaneIDT kOutputChannels = 4011;
    static constexpr PaneIDT kIcon = 4012;
    static constexpr PaneIDT kInputStreams = 4014;
    static constexpr PaneIDT kComputerOutputChannels = 4016;
    static constexpr PaneIDT kColour = 4020;

    static constexpr NodeAttrPanes::Ids kPaneIds{kNicknameLabel, kGuidLabel,   kVendor,       kModel,
                                                 kNickname,      kGuid,        kVersion,      kPlugChooser,
                                                 kPlugNumber,    kPlugNickname, kIcon,        kInputStreams,
                                                 kColour,        kNoNickname};

    explicit CAudioAttrDlog(LStream* stream);

    void SetTextData(PaneIDT paneID, const LStr255& text);
    void SetSamplingRate(std::uint32_t mask, bool master);
    void SetData(CTarnAudioNode* node, CTarnAppMgr* manager, CFArrayRef devices);
    void SetChData();
    void GetData(SChangeNodeAttrParam& out);
    void ListenToMessage(MessageT message, void* param) override;

protected:
    void FinishCreateSelf() override;

private:
    CFArrayRef m_devices = nullptr;
    CTarnAudioNode* m_node = nullptr;
    CTarnAppMgr* m_manager = nullptr;
    // The plug nickname lists and the node colour being edited, with the panes that show them.
    NodeAttrPanes m_panes{kPaneIds};
    std::uint32_t m_inputChannels = 0;
    std::uint32_t m_outputChannelMax = 0;
};
