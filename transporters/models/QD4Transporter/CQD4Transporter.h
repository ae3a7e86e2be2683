// The transporter of the QD4: one HB7 node controller and one LQ6 stream chip on the family's custom layer. What
// is its own: a fixed stream layout (2 transmit, 23 receive streams), four rates, the word-clock and
// fast-detection bits of the core output port (written by 32-bit compare-and-swap), a model-dependent switch
// byte in the Tarn space that enables the device's MWC_S polling, two monitor inputs on the receive side and
// its own init-table classes.
#pragma once

#include <string>
#include <vector>

#include "CHB7CustomTransporter.h"
#include "ChannelMap.h"
#include "HB7ModelOperations.h"
#include "PlugHALIDMaps.h"

class CQD4Transporter : public CHB7CustomTransporter {
public:
    class CQD4TransporterPropertyDispatch : public IHALPropertyDispatch {
    public:
        explicit CQD4TransporterPropertyDispatch(CQD4Transporter* owner) : m_owner(owner) {}
        bool setProperty(unsigned int row, unsigned int number, bool flag, const std::string& text) override;
        bool getProperty(unsigned int row, unsigned int* number, bool* flag, std::string& text) override;

    private:
        CQD4Transporter* m_owner;
    };
    static const HALPropertyList::PROPERTYTABLE m_CQD4PropertyTable[];
    static const UInt32 m_numCQD4Properties;

    CQD4Transporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                    VelmorTarn::IApplicationProperties* applicationProperties);
    ~CQD4Transporter() override;

    // --- Family operations and custom-layer hooks with the QD4's answers. The QD4 never flags its init table
    // as corrupted; SetWordClockMaster's *result is the 200 ms the device needs to settle on the new clock, once
    // the port is written ---
    HB7_MODEL_OPERATIONS;
    OSStatus SetEnablerAddress() override;
    OSStatus ClearEnablerAddress() override;
    OSStatus GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached) override;
    OSStatus SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count, bool cached) override;

    // --- The QD4's own operations ---
    virtual UInt64 GetAddressTARNModelDependSwitch() const;
    virtual OSStatus SetMWC_S_PollingEnable(bool enable);
    // Sets the bits of `set` and keeps those of `keep` in every byte of the output-port quadlet, by 32-bit
    // compare-and-swap: up to five swaps, each against the value the previous one found.
    virtual OSStatus BitWriteOutputPort(UInt8 set, UInt8 keep);
    // Probes the switch register; a device that answers it with 0xE0008014 has none. Always 0.
    virtual OSStatus CheckTARNModelDependSwitch();
    virtual bool IsSupportTARNModelDependSwitch() const;

    // The receive streams are counted by the rate class of the last rate change (or of the claim).
    bool LayoutFollowsRate(UInt32 rate) const override;

    // Stream reconfiguration around a rate change of transmit stream 1.
    OSStatus SetNumPlugsPre(UInt32 sfc);
    OSStatus SetNumPlugsPost(UInt32 sfc);
    // The channel counts of both maps for a rate.
    void SetMonitorChannelProperties(UInt32 sfc);
    // Transmit stream 1 carries as many audio sequences as the output selection reaches.
    OSStatus SetOutputSequencesFromChanMask();

    bool IsDoubleRate() const { return m_bDoubleRate; }

protected:
    // The QD4's init table and its fixed stream layout, for the family's Initialize steps.
    std::unique_ptr<CHB7TrInitTable> CreateInitTable(const UInt64* lq6Addresses) override;
    hb7::StreamCounts GetStreamCounts() const override;

private:
    // The byte read-modify-write used when the device refuses lock transactions.
    OSStatus ReadModifyWriteOutputPort(UInt8 andMask, UInt8 orMask);
    void setupPlugHALIDMaps();

    bool m_bDoubleRate = false;
    UInt32 m_currentSFC = 0;
    bool m_bTARNModelDependSwitchSupported = false;
    bool m_bMonitorInputsEnabled = true;
    bool m_bForceMaxDeviceOutputChannels = false;
    ChannelMap m_inputChannelMap{"AM"};
    ChannelMap m_outputChannelMap{"A"};
    PlugHALIDMaps m_plugHALIDMaps;
    CQD4TransporterPropertyDispatch m_qd4PropertyDispatch{this};
};
