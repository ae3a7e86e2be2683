// The transporter of the RJ6: one HB7 node controller and one LQ6 stream chip on the family's custom layer. What
// is its own: a fixed stream layout (2 transmit, 19 receive streams), four rates, channel maps of three kinds
// ('A', 'S' and 'D', the last halved at double rate), the word-clock and fast-detection bits of the core output
// port (a plain byte read-modify-write) and its own init-table classes.
#pragma once

#include <string>
#include <vector>

#include "CHB7CustomTransporter.h"
#include "ChannelMap.h"
#include "HB7ModelOperations.h"
#include "PlugHALIDMaps.h"

class CRJ6Transporter : public CHB7CustomTransporter {
public:
    class CRJ6TransporterPropertyDispatch : public IHALPropertyDispatch {
    public:
        explicit CRJ6TransporterPropertyDispatch(CRJ6Transporter* owner) : m_owner(owner) {}
        bool setProperty(unsigned int row, unsigned int number, bool flag, const std::string& text) override;
        bool getProperty(unsigned int row, unsigned int* number, bool* flag, std::string& text) override;

    private:
        CRJ6Transporter* m_owner;
    };
    static const HALPropertyList::PROPERTYTABLE m_CRJ6PropertyTable[];
    static const UInt32 m_numCRJ6Properties;

    CRJ6Transporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                    VelmorTarn::IApplicationProperties* applicationProperties);
    ~CRJ6Transporter() override;

    // --- Family operations and custom-layer hooks with the RJ6's answers. SetWordClockMaster's *result is the
    // 200 ms the device needs to settle on the new clock, once the port is written ---
    HB7_MODEL_OPERATIONS;
    OSStatus SetEnablerAddress() override;
    OSStatus ClearEnablerAddress() override;
    OSStatus GetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32* count, bool cached) override;
    OSStatus SetNumSequences(bool input, UInt32 id, UInt32 seqType, UInt32 count, bool cached) override;

    // The receive streams are counted by the rate class of the last rate change (or of the claim).
    bool LayoutFollowsRate(UInt32 rate) const override;

    // Stream reconfiguration around a rate change of transmit stream 1.
    OSStatus SetNumPlugsPre(UInt32 sfc);
    OSStatus SetNumPlugsPost(UInt32 sfc);
    // The channel counts of both maps for a rate, the 'D' selection rule, then the transmit sequences.
    OSStatus SetChannelMapAfterSFCChange(UInt32 sfc);
    // Transmit stream 1 carries as many audio sequences as the output selection reaches.
    OSStatus SetOutputSequencesFromChanMask();

    bool IsDoubleRate() const { return m_bDoubleRate; }

protected:
    // The RJ6's init table and stream layout for the family's Initialize; a device without an LQ6 chip is refused.
    std::unique_ptr<CHB7TrInitTable> CreateInitTable(const UInt64* lq6Addresses) override;
    hb7::StreamCounts GetStreamCounts() const override;

private:
    void SelectAllOutputChannels();
    void setupPlugHALIDMaps();

    bool m_bDoubleRate = false;
    UInt32 m_currentSFC = 0;
    bool m_bForceMaxDeviceOutputChannels = false;
    ChannelMap m_inputChannelMap;
    ChannelMap m_outputChannelMap;
    PlugHALIDMaps m_plugHALIDMaps;
    CRJ6TransporterPropertyDispatch m_propertyDispatch{this};
};
