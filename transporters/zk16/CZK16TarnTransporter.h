// The ZK16 expansion card on the HB7 family: one HB7 and one LQ6, 2 output and 17 input streams, a ZK16/ZK8 mode
// switch mirrored in the ZK mode register, and word-clock master and fast-detection bits in the core output-port
// byte. It publishes its channel masks, connection orders and current mode as HAL properties and gives every plug
// a fixed identifier. The debug monitor is never run for this card.
#pragma once

#include <string>
#include <vector>

#include "CHB7CustomTransporter.h"
#include "ChannelMap.h"
#include "PlugHALIDMaps.h"

class CZK16TarnTrInitTable;

class CZK16TarnTransporter : public CHB7CustomTransporter {
public:
    class CZK16TarnTransporterPropertyDispatch : public IHALPropertyDispatch {
    public:
        explicit CZK16TarnTransporterPropertyDispatch(CZK16TarnTransporter* owner) : m_owner(owner) {}
        bool setProperty(unsigned int row, unsigned int number, bool flag, const std::string& text) override;
        bool getProperty(unsigned int row, unsigned int* number, bool* flag, std::string& text) override;

    private:
        CZK16TarnTransporter* m_owner;
    };
    static const HALPropertyList::PROPERTYTABLE m_CZK16TarnPropertyTable[];
    static const UInt32 m_CZK16TarnnumProperties;

    CZK16TarnTransporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                         VelmorTarn::IApplicationProperties* applicationProperties);
    ~CZK16TarnTransporter() override;

    // --- Hooks of the custom layer ---
    UInt32 GetMaxTxAudio() const override;
    UInt32 GetMaxRxAudio() const override;
    UInt32 GetOverHeadDefault() const override;
    const DefaultParameters& GetDefaultParameters() const override;
    const hb7::DefaultHB7Options& GetDefaultHB7Options() const override;
    const hb7::DefaultLQ6Options& GetDefaultLQ6Options() const override;
    const DefaultCustomParams& GetDefaultPADICustomParams() const override;
    OSStatus GetNodeType(UInt32* type) override;
    OSStatus GetModelDependMode(UInt32* mode) override;
    OSStatus RecoverModelDependParamPreProc() override;
    OSStatus RecoverModelDependParamOnInitTable() override;
    OSStatus IsWordClockMaster(bool* master) override;
    OSStatus SetWordClockMaster(bool master, UInt32* changed = nullptr) override;
    OSStatus IsDetectionFast(bool* fast) override;
    OSStatus SetDetectionFast(bool fast) override;
    OSStatus SetWordClockMasterOnInitTable(bool master) override;
    OSStatus SetDetectionFastOnInitTable(bool fast) override;
    OSStatus GetSFCListByClockType(bool input, bool external, UInt32 clockType, std::vector<UInt32>& rates) override;
    std::string lookupPlugHALID(PLUG_HALID_LOOKUP_TYPE type, UInt32 key) override;

    // --- Family operations the card answers its own way ---
    OSStatus GetSFCList(bool input, UInt32 id, std::vector<UInt32>& rates) override;
    OSStatus SetSFC(bool input, UInt32 id, UInt32 sfc, bool cached) override;
    using CHB7Transporter::SetSFC;
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max) override;
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max) override;
    OSStatus GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached) override;
    OSStatus SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count, bool cached) override;
    using CHB7Transporter::GetNumSequences;
    using CHB7Transporter::SetNumSequences;
    OSStatus GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max) override;
    OSStatus GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count,
                                bool cached) override;
    OSStatus SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count,
                                bool cached) override;
    using CHB7Transporter::GetNumSubsequences;
    using CHB7Transporter::SetNumSubsequences;
    OSStatus Get_dtPlay(UInt32 rate, UInt32* ticks) override;
    OSStatus Get_dtHost(UInt32 rate, UInt32* ticks) override;
    OSStatus RestoreWholeParameters(const void* data, UInt32 size) override;
    OSStatus InitTableMarkCorruption() override;
    OSStatus InitTableClearCorruption() override;
    OSStatus Initialize() override;
    OSStatus InitializeInitTable() override;
    OSStatus SetEnablerAddress() override;

    // --- Operations of the card ---
    virtual UInt32 GetCurrentMode() const { return m_currentMode; }
    // Four sequences per digital-audio line (and the bit clock to match) on both sides of LQ6 chip `chip`, or one.
    virtual OSStatus SetDAFormat4SeqPerLineAll(UInt32 chip, bool fourPerLine, bool cached);
    // The rate change on the chips: the family's, with the card's data format and transmitter limit.
    virtual OSStatus SetSFCBase(bool input, UInt32 id, UInt32 sfc, bool cached);
    // 0 the ZK8 mode (writes 1), 1 the ZK16 mode (writes 2); anything else -50.
    virtual OSStatus SetZK16ModeRegister(UInt32 mode);
    virtual OSStatus GetZK16ModeRegister(UInt32* mode);
    virtual OSStatus GetZK16TarnModeSwitch(UInt32* mode);
    // Brings the current mode, the mode register and output stream 1's rate in line with the switch.
    virtual OSStatus AdjustCurrentMode();
    virtual bool IsAdjustRequired();

    bool IsSupportSFC(UInt32 sfc) const;
    static bool CheckDoubleFS(UInt32 sfc);
    bool IsDoubleSpeed() const { return m_doubleSpeed; }
    UInt64 GetAddressTARNZK16ModeRegister() const;

protected:
    std::unique_ptr<CHB7TrInitTable> CreateInitTable(const UInt64* lq6Addresses) override;
    hb7::StreamCounts GetStreamCounts() const override;
    OSStatus PrepareChipsForRate(bool input, UInt32 id, UInt32 sfc, bool cached) override;
    OSStatus SetChipTransmitterRate(UInt32 chip, UInt32 sfc) override;

private:
    friend class CZK16TarnTransporterPropertyDispatch;

    CZK16TarnTrInitTable* ZK16InitTable() const;
    // Channels each way at `sfc` in the current mode.
    UInt32 ChannelLimit(UInt32 sfc) const;
    void SetChannelProperties(UInt32 sfc);
    OSStatus SetOutputSequencesFromChanMask();
    // After the mode was set: the channel limits of output stream 1's rate in that mode, then the output's
    // sequences from the channel selection (its status).
    OSStatus FollowModeWithOutputSequences();
    OSStatus SetOutputSFC(UInt32 id, UInt32 sfc, bool cached);
    OSStatus SetInputSFC(UInt32 id, UInt32 sfc, bool cached);
    // The plug counts before and after a change of the output rate to `sfc`.
    OSStatus SetNumPlugsPre(UInt32 sfc);
    OSStatus SetNumPlugsPost(UInt32 sfc);
    OSStatus FitInputToRate(UInt32 id, UInt32 sfc);
    OSStatus FitOutputToRate(UInt32 id);
    bool IsLQ6Input(bool input, UInt32 id) const;
    UInt32 LQ6SubStream(UInt32 id) const;
    UInt32 CardMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32 familyMax) const;
    // Output stream 0's MIDI sequence: the card's one MIDI port.
    static bool IsMIDIPort(bool input, UInt32 id, UInt32 seqType, UInt32 seq);
    void setupPlugHALIDMaps();

    bool m_doubleSpeed = false;
    UInt32 m_outputSFC = 0;
    UInt32 m_currentMode = 1;
    bool m_followMaximum = true;
    ChannelMap m_inputChannelMap{"A"};
    ChannelMap m_outputChannelMap{"A"};
    PlugHALIDMaps m_plugHALIDMaps;
    CZK16TarnTransporterPropertyDispatch m_zk16PropertyDispatch{this};
};
