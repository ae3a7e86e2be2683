// The transporter of the WV9 expansion board: one HB7 node controller and one LQ6 stream chip inside a host
// instrument, on the family's custom layer. What is its own: channel counts and rates that the host instrument
// reports at run time (until then 8 audio inputs, 16 audio outputs, 4 MIDI each way, no host rate), the
// word-clock and fast-detection bits of its output-port byte, the rate lists that follow the clock role and the
// host's rate mask, and its own init-table classes.
//
// The host's reports arrive through ApplyHostCounts and ApplyHostSFCMask. One mutex, the family's model mutex,
// guards what they change (the counts, the rate mask, the channel maps and the family's receive-stream counts)
// as it guards building the device model; every reader here takes it too.
#pragma once

#include <string>
#include <vector>

#include "CHB7CustomTransporter.h"
#include "ChannelMap.h"
#include "PlugHALIDMaps.h"
#include "WV9Tables.h"

class CTarnWV9Transporter : public CHB7CustomTransporter {
public:
    class CTarnWV9TransporterPropertyDispatch : public IHALPropertyDispatch {
    public:
        explicit CTarnWV9TransporterPropertyDispatch(CTarnWV9Transporter* owner) : m_owner(owner) {}
        bool setProperty(unsigned int row, unsigned int number, bool flag, const std::string& text) override;
        bool getProperty(unsigned int row, unsigned int* number, bool* flag, std::string& text) override;

    private:
        CTarnWV9Transporter* m_owner;
    };
    static const HALPropertyList::PROPERTYTABLE m_CTarnWV9PropertyTable[];
    static const UInt32 m_numCTarnWV9Properties;

    CTarnWV9Transporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                        VelmorTarn::IApplicationProperties* applicationProperties);
    ~CTarnWV9Transporter() override;

    // --- Family operations with the WV9's answers ---
    // Appends the rates of the clock role: 44100 as word-clock master, the four rates as slave.
    OSStatus GetSFCList(bool input, UInt32 id, std::vector<UInt32>& rates) override;
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32* max) override;
    OSStatus GetMaxSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* max) override;
    // Only the factory defaults can be restored: real data answer -4.
    OSStatus RestoreWholeParameters(const void* data, UInt32 size) override;
    OSStatus SetSFC(bool input, UInt32 id, UInt32 sfc, bool cached) override;
    OSStatus GetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32* count,
                                bool cached) override;
    OSStatus SetNumSubsequences(bool input, UInt32 id, UInt32 seqType, UInt32 seq, UInt32 count,
                                bool cached) override;
    // The board's fixed maxima, whatever the host reported.
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 sfc, UInt32* max) override;
    OSStatus Get_dtPlay(UInt32 rate, UInt32* ticks) override;
    OSStatus Get_dtHost(UInt32 rate, UInt32* ticks) override;
    OSStatus Initialize() override;
    OSStatus InitializeInitTable() override;
    OSStatus InitTableMarkCorruption() override;
    OSStatus InitTableClearCorruption() override;

    // --- Hooks of the custom layer ---
    OSStatus IsDetectionFast(bool* fast) override;
    OSStatus SetDetectionFast(bool fast) override;
    OSStatus IsWordClockMaster(bool* master) override;
    // *changed is 1 once the port byte is written, else 0.
    OSStatus SetWordClockMaster(bool master, UInt32* changed = nullptr) override;
    // byClockType set: the rates of GetSFCList that the host supports, in rate order; clear: an empty list.
    OSStatus GetSFCListByClockType(bool byClockType, bool input, UInt32 id, std::vector<UInt32>& rates) override;
    OSStatus GetNodeType(UInt32* type) override;
    std::string lookupPlugHALID(PLUG_HALID_LOOKUP_TYPE type, UInt32 key) override;
    UInt32 GetMaxTxAudio() const override;
    UInt32 GetMaxRxAudio() const override;
    UInt32 GetOverHeadDefault() const override;
    OSStatus SetDetectionFastOnInitTable(bool fast) override;
    OSStatus SetWordClockMasterOnInitTable(bool master) override;
    const DefaultParameters& GetDefaultParameters() const override;
    const hb7::DefaultHB7Options& GetDefaultHB7Options() const override;
    const hb7::DefaultLQ6Options& GetDefaultLQ6Options() const override;
    const DefaultCustomParams& GetDefaultPADICustomParams() const override;

    // --- The host instrument's reports ---
    // Takes the host's channel counts: the channel maps' maxima (selections stay), the audio sequences of
    // transmit stream 1, the family's receive-stream counts, and a device model already built is rebuilt for
    // them (its status is the result); then raises the subject so that the enabler refreshes the plugs. Counts
    // beyond the board's (wv9::kLargestCounts) answer -50 and change nothing. Runs on the thread that owns the
    // subject.
    OSStatus ApplyHostCounts(const wv9::HostCounts& counts);
    // Takes the host's rate mask (bit n: wv9::kRates[n]).
    void ApplyHostSFCMask(UInt8 mask);
    wv9::HostCounts GetHostCounts();

    // Transmit stream 1 carries as many audio sequences as the output selection reaches.
    void SetOutputSequencesFromChanMask();
    static bool IsSupportSFC(UInt32 sfc);

protected:
    // With LQ6 chips, a board that stops following an SYT channel becomes word-clock master first.
    void BeforeSYTSynchChannelWrite(UInt32 channel) override;

private:
    OSStatus ReadOutputPort(UInt8* value) const;
    // Reads the port byte, keeps the bits of `keep`, sets those of `set`, and writes it back.
    OSStatus WriteOutputPortBits(UInt8 keep, UInt8 set);
    // The answer of the stream layout for audio counts `audioIn` / `audioOut`; the family answers other types.
    bool LayoutMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 audioIn, UInt32 audioOut,
                            UInt32* max) const;
    bool IsHB7Input(UInt32 id) const { return id < m_counts.midiIn; }
    void SetReceiveStreamCounts();
    void setupPlugHALIDMaps();

    wv9::HostCounts m_counts = wv9::kDefaultCounts;
    UInt8 m_motherSFCMask = 0;
    bool m_bForceMaxDeviceOutputChannels = false;
    ChannelMap m_inputChannelMap{"A"};
    ChannelMap m_outputChannelMap{"A"};
    PlugHALIDMaps m_plugHALIDMaps;
    CTarnWV9TransporterPropertyDispatch m_wv9PropertyDispatch{this};
};
