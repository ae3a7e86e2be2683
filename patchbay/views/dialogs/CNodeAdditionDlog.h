// The node addition dialog: the person picks a model of the bundle's device table and, for it, a sample rate,
// an output channel count, a nickname, an icon and a colour; the main window adds the offline device GetData
// describes. The dialog reads the table only and never changes the model.
#pragma once

#include <cstdint>
#include <string>

#include "CFArray.h"
#include "AttrDialogSupport.h"
#include "LDialogBox.h"
#include "LString.h"
#include "QuickDrawTypes.h"
#include "TarnValueTypes.h"

struct SNodeAdditionParam;

class CNodeAdditionDlog : public LDialogBox {
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("NadD");

    static constexpr MessageT msg_ChooseModel = attrdialog::kMsgChooseModel;
    static constexpr MessageT msg_ChooseRate = attrdialog::kMsgChooseRate;
    static constexpr MessageT msg_ChooseColour = attrdialog::kMsgChooseColour;

    static constexpr PaneIDT kFirstMasterRate = 1;  // 1-6 master, 7-12 slave, in rate order
    static constexpr PaneIDT kFirstSlaveRate = 7;
    static constexpr PaneIDT kVendor = 4001;
    static constexpr PaneIDT kModel = 4002;
    static constexpr PaneIDT kNickname = 4003;
    static constexpr PaneIDT kRate = 4004;
    static constexpr PaneIDT kAudioInputs = 4005;
    static constexpr PaneIDT kAudioOutputs = 4006;
    static constexpr PaneIDT kMIDIInputs = 4007;
    static constexpr PaneIDT kMIDIOutputs = 4008;
    static constexpr PaneIDT kIcon = 4009;
    static constexpr PaneIDT kColour = 4020;

    explicit CNodeAdditionDlog(LStream* stream);

    void SetData(CFArrayRef devices);
    void SetColor(COLORREF colour);
    void SetFsData();
    // keep: the output-channel choice stays where the new menu still has it.
    void SetChData(unsigned char keep);
    void SetSamplingRate(std::uint32_t mask, bool master);
    void SetTextData(PaneIDT paneID, const LStr255& text);
    void InitializeData();
    void GetData(SNodeAdditionParam& out);
    void ListenToMessage(MessageT message, void* param) override;

protected:
    void FinishCreateSelf() override;

private:
    CFArrayRef m_devices = nullptr;
    std::string m_submodel;
    std::string m_modelID;
    std::string m_vendorID;
    std::uint32_t m_audioInputs = 0;
    std::uint32_t m_audioOutputMax = 0;
    std::uint32_t m_midiInputs = 0;
    std::uint32_t m_midiOutputs = 0;
    std::uint32_t m_rateMask = 0;
    std::uint32_t m_masterRates = 0;
    std::uint32_t m_slaveRates = 0;
    RGBColor m_colour = {0, 0, 0};
};
