// The transporter of KSV devices: one object drives one device that describes its own register layout (a
// private space locating the configuration, core, node-controller and node-application spaces). The enabler
// makes it through the plug-in's factory, owns it, and calls it through the CTransporter operations. The
// register spaces are read when the enabler claims the device (SetEnablerAddress); every register access runs
// through the nine retrying operations below.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "CTransporter.h"
#include "ChannelMap.h"
#include "HALPropertyList.h"
#include "KSVRates.h"
#include "MacTypes.h"
#include "PlugHALIDMaps.h"
#include "TransporterOperations.h"

class CConfigurationSpace;
class CISP;
class CCoreSpace;
class CNodeApplicationSpace;
class CNodeControllerSpace;
class CPrivateSpace;

namespace VelmorTarn {
class IApplicationProperties;
class Subject;
}  // namespace VelmorTarn

class CGenericTransporter : public CTransporter {
public:
    // One input stream as the enabler sees it: one input VTR of the current plug layout, the device input
    // isochronous id of the port it is (or will be) attached to, and its sequence settings. kNoStreamNumber: none.
    struct ISOCHID_MAPPING_STRUCT {
        UInt32 isochID;
        UInt32 seqType;
        UInt32 vtrPos;
        UInt32 isochChannel;
        UInt32 seqNum;
        UInt32 subNum;
        UInt32 seqDataType;
    };

    // The name string of the device's firmware revision (beside the nickname, kNameNickName).
    static constexpr unsigned int kNameFirmwareRevision = 6;

    // The device's speed in Mbit/s for the link speed code of its bus-information block.
    static UInt32 DecodeSpeed(UInt32 linkSpeedCode);
    // Whether this plug-in serves the device: its first unit with specifier 0x4C7E15 and version 0xFFFFFF
    // has vendor 0x4C7E15 and model 0xF00007. False on any failure.
    static bool IsMyTransporter(C1394Bus* bus, IEEE1394DeviceObject* device);

    // Touches no register (beyond what the CTransporter base reads).
    CGenericTransporter(C1394Bus* bus, IEEE1394DeviceObject* device, VelmorTarn::Subject* subject,
                        VelmorTarn::IApplicationProperties* properties);
    ~CGenericTransporter() override;

    // --- Node-wide operations of the CTransporter interface.
    // 5: the nickname, 6: the firmware revision (from the node-controller space once the device was claimed);
    // every other name as the base gives it.
    OSStatus GetNameString(unsigned int id, std::string& value) override;
    OSStatus SetEnablerAddress() override;
    OSStatus ClearEnablerAddress() override;
    OSStatus GetTransporterMode(UInt32* mode) override;
    OSStatus SetTransporterMode(UInt32 mode) override;
    OSStatus Identify(UInt16 value) override;

    // --- Operations the generic transporter adds.
    virtual OSStatus GetIdentificationStatus(UInt32* status);
    // -4: not supported.
    virtual OSStatus CaptureWholeParameters(void* buffer, UInt32* size);
    // -18 for data; null data or size 0 recover the defaults.
    virtual OSStatus RestoreWholeParameters(const void* data, UInt32 size);
    // The sample-rate codes of a direction's first stream for internal or external clock.
    virtual OSStatus GetSFCListByClockType(bool internalClock, bool input, UInt32 stream, std::vector<UInt32>& list);
    // Reads the device's register map into fresh space objects; 0 on success.
    virtual OSStatus UpdateSpaces();
    virtual void FreeKSVSpace();
    virtual void SetKSVSpaceBaseAddresses();
    virtual void UpdateParameterGeneration();
    // Writes the whole init entry table of the device's current bank (a first bank on a device with none):
    // bank data header, the node controller's entries, the core space's, the end entry. 0 on success; a
    // failing step's status, the entries written before it staying on the device.
    OSStatus KSVCreateInitEntryTable();

    // Register access: every transaction with the device. Transient answers (-4162, 0xE00002D6, 0xE0008014) are
    // retried, at most 20 attempts 3 ms apart; a block piece that fails is moved again in quadlets. For blocks
    // the size holds the byte count asked for on entry and the count moved on return.
    virtual OSStatus ReadQuadletWithRetry(UInt64 address, UInt32* value) const;
    // In pieces of the device's largest payload.
    virtual OSStatus ReadBlockWithRetry(UInt64 address, UInt32* size, UInt8* buffer) const;
    // In pieces of 48 bytes.
    virtual OSStatus ReadBlockWithRetryS(UInt64 address, UInt32* size, UInt8* buffer) const;
    virtual OSStatus ReadBlockWithRetryBody(UInt64 address, UInt32* size, UInt8* buffer) const;
    virtual OSStatus WriteQuadletWithRetry(UInt64 address, UInt32 value) const;
    virtual OSStatus WriteBlockWithRetry(UInt64 address, UInt32* size, const UInt8* data) const;
    virtual OSStatus WriteBlockWithRetryBody(UInt64 address, UInt32* size, const UInt8* data) const;
    // The device's answer in previous; the swap took place exactly when it equals expected.
    virtual OSStatus CompareAndSwapWithRetry(UInt64 address, UInt32 expected, UInt32 replacement,
                                             UInt32* previous) const;
    virtual OSStatus CompareAndSwapWithRetry(UInt64 address, UInt64 expected, UInt64 replacement,
                                             UInt64* previous) const;

    // Moves the output MIDI sequences between the first and the second output stream of a layout with
    // exactly two; -18 for another number.
    virtual OSStatus Use2ndIsochChannel(bool use2nd);
    // The channel an output stream without one of its own takes: the port's own channel; -18 when it has none.
    virtual OSStatus GetTARNChannelRequest(UInt32 id, UInt32* channel);
    // The largest number of sequences of the first layout that supports the rate.
    virtual OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 type, UInt32 rate, UInt32* max);
    // infoType 1: the sequence's name (at most size bytes, terminated); 2: its status (one UInt32); -4 for
    // mute and anything else. The interface's own forms answer -4.
    using CTransporter::GetSequenceInfo;
    using CTransporter::SetSequenceInfo;
    virtual OSStatus GetSequenceInfo(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32 infoType,
                                     void* buffer, UInt32 size);
    virtual OSStatus SetSequenceInfo(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32 infoType,
                                     const void* buffer, UInt32 size);

    // --- The input stream mapping.
    // Rebuilds one entry per input VTR of the current layout from the VTRs' cached registers.
    OSStatus InitialiseIsochIDMappingTable();
    // The ISP index of the lowest free input port, ksvhal::kNoISP when none.
    UInt32 FindAvailableInputISP();
    // Attaches the entry's VTR to an input port with the entry's settings; nothing while one of them is none.
    OSStatus DoVTRAttach(ISOCHID_MAPPING_STRUCT& entry);
    void DebugDump(bool table, bool configuration, bool core, bool privateSpace, bool nodeController, bool isp,
                   bool vtr);

    // Speed codes of the SPD register: 100 -> 0 .. 1600 -> 4, any other speed 5.
    static UInt32 EncodeSpeed(UInt32 mbps);
    // A 16-bit cycle-form delay (whole cycles in bits 15-12, 1/3072 cycle below) to and from ticks.
    static UInt32 CycleTimeToCycleOffset(UInt16 value);
    static UInt32 CycleTimeFromCycleOffset(UInt32 ticks);

    OSStatus ChangeCurrentPlugLayout(UInt32 layout);
    // Puts the device back to its factory settings and reboots it; the claim is gone after it.
    OSStatus RecoverDefaultParameters();
    // Sizes the two channel maps (every channel selected) and fills the plug identifiers.
    OSStatus InitializeChannelMap();
    // After the device switched its plug layout: the channel maps hold the new layout's audio channels (those
    // kept keep their selection, those gained are selected) and the input MIDI identifiers follow its input
    // audio channels.
    OSStatus FollowPlugLayoutChannels();
    // Asks for as many output audio sequences as the output selection reaches.
    OSStatus SetOutputSequencesFromChanMask();

    // --- Rate, event types and SYT sync.
    // IEC 61883-6 SFC codes 0..6 and the nominal bit 1 << code; an unknown rate encodes as 48000's code.
    static UInt32 EncodeSFC(UInt32 rate);
    static UInt32 DecodeSFC(UInt32 code);
    static UInt32 EncodeNominalSFC(UInt32 rate);
    static UInt32 DecodeNominalSFC(UInt32 code);
    // The nominal rate (44100, 48000, 88200 or 96000) nearest a measured one.
    static UInt32 CheckFsRange(UInt32 fs);
    // Whether the device's clock follows the SYT sync channel without error.
    virtual OSStatus GetSYTSynchStatus(bool* locked);
    // Whether the device is a word-clock master, read from the device: its clock is its own (the source its sync
    // output's group selects is the local one) and goes out in the time stamps of a stream it sends (a
    // transmitting port runs). -17 unless under control.
    OSStatus IsWordClockMaster(bool* master);
    // Whether the output rate list of the clock (read from the device with query) holds sfc; rate: sfc, or the
    // list's first rate when it does not.
    virtual OSStatus IsSupportedSFC(UInt32 sfc, bool query, bool* supported, bool* internalClock, UInt32* rate);
    // The rate measured from the sync output's sample period; -18 when the period is 0.
    virtual OSStatus GetActualSFC(UInt32* sfc);
    // Output: the largest sequence number (sequences - 1); input: 0xFF when the entry carries any, else 0.
    virtual OSStatus GetMaxSequenceNumber(bool input, UInt32 stream, UInt32 type, UInt32* max);

    // --- Input phase: the receiving port's SYT offset for the clock path of a connection.
    OSStatus AdjustInputPhaseMS(UInt32 stream, const TransporterPhaseInfo* info);
    OSStatus AdjustInputPhaseSM(UInt32 stream, const TransporterPhaseInfo* info);
    OSStatus AdjustInputPhaseSS(UInt32 stream, const TransporterPhaseInfo* info);

    // --- HAL properties and plug identifiers.
    enum PLUG_HALID_LOOKUP_TYPE : UInt32 { kInputAudio = 0, kInputMIDI = 1, kOutputAudio = 2, kOutputMIDI = 3 };
    class CGTPropertyDispatch : public IHALPropertyDispatch {
    public:
        explicit CGTPropertyDispatch(CGenericTransporter* owner) : m_owner(owner) {}
        ~CGTPropertyDispatch() override = default;
        bool setProperty(unsigned row, unsigned number, bool flag, const std::string& text) override;
        bool getProperty(unsigned row, unsigned* number, bool* flag, std::string& text) override;

    private:
        CGenericTransporter* m_owner;
    };
    static const HALPropertyList::PROPERTYTABLE m_CGTPropertyTable[];
    static const UInt32 m_numCGTProperties;
    void setupPlugHALIDMaps();
    // The current layout's audio channels: the output port 0's audio sequences, the input streams carrying audio.
    OSStatus LayoutAudioChannelCounts(UInt32& inputCount, UInt32& outputCount);
    // The input MIDI plugs' identifiers, keyed after the input audio channels.
    void keyInputMIDIPlugIds(UInt32 inputCount);
    // The stored identifier (the null UUID for an absent key); a random one for a type outside the four.
    std::string lookupPlugHALID(PLUG_HALID_LOOKUP_TYPE type, UInt32 key);

    // --- The operations every transporter answers itself (TransporterOperations.h). SetNameString: -17 unless
    // under control; 5 sets the nickname; any other name -18.
    TARN_TRANSPORTER_OPERATIONS(TARN_TRANSPORTER_OVERRIDE, TARN_TRANSPORTER_OMIT, TARN_TRANSPORTER_OMIT)
    // 0 sequences give 0 units; -50 for an id that is no output stream.
    OSStatus GetOutputBandwidth(UInt32 stream, UInt32* units) override;
    OSStatus GetOutputNumSequences(UInt32 stream, UInt32* count) override;

protected:
    // The space objects as the last UpdateSpaces left them (null before).
    const CPrivateSpace* PrivateSpace() const { return m_pPrivateSpace.get(); }
    const CNodeControllerSpace* NodeControllerSpace() const { return m_pNodeControllerSpace.get(); }
    CCoreSpace* CoreSpace() const { return m_pCoreSpace.get(); }
    const CConfigurationSpace* ConfigurationSpace() const { return m_pConfigurationSpace.get(); }
    const CNodeApplicationSpace* NodeApplicationSpace() const { return m_pNodeApplicationSpace.get(); }

private:
    // The entry of an input stream: -50 past the table, -18 for a missing entry.
    OSStatus InputEntry(UInt32 id, ISOCHID_MAPPING_STRUCT*& entry) const;
    // Runs `change` with the output streams stopped when they ran, restarting them after; the change's status
    // wins, a failed restart is reported only after a successful change.
    template <class Change>
    OSStatus WithOutputStopped(Change&& change);
    template <class Change, class RestartInput>
    OSStatus WithStreamsStopped(Change&& change, RestartInput&& restartInput);
    // Output start of one stream (id) in the bus generation read at the start.
    OSStatus StartOutputStream(UInt32 id, UInt32 generation);
    // Whether an output id carries any sequence.
    OSStatus HasSequences(UInt32 id, bool& any);
    // The number of output ports of the current layout (every output stream, used or not).
    OSStatus NumOutputPorts(UInt32* count);
    // SYT offset of the stream's input port for a phase of `percent` of the period, aiming at the device's
    // receive target phase.
    OSStatus ApplyInputPhase(UInt32 stream, UInt32 period, bool readOutputDelay,
                             UInt32 (*phase)(const TransporterPhaseInfo&, UInt32 outputDelay, UInt32 period),
                             const TransporterPhaseInfo* info);

    // The plug layout table as the device holds it now (not the parsed copy): where the current layout's ISP
    // section starts, as an offset in the core space. Every place read must stay inside the core space.
    struct LiveLayout {
        UInt64 coreBase = 0;
        UInt32 coreSize = 0;
        UInt64 at = 0;
    };
    OSStatus LocateCurrentLayoutLive(LiveLayout& layout) const;
    OSStatus ReadLiveQuadlet(UInt64 address, UInt32& value) const;
    OSStatus ReadLiveCore(const LiveLayout& layout, UInt64 offset, UInt32& value) const;
    // Skips one length-prefixed section at layout.at.
    OSStatus SkipLiveSection(LiveLayout& layout) const;

    // Reads one space's block: -19 when another byte count arrives; a space that passes the end of the node's
    // address space is refused before anything is read.
    OSStatus ReadSpaceBlock(UInt64 address, UInt32 size, bool in48ByteUnits, std::vector<UInt8>& block) const;
    // One block transfer in pieces of `unit` bytes through `body`; countError for a piece of no or too many bytes.
    template <class Body>
    static OSStatus MoveBlock(UInt64 address, UInt32* size, UInt32 unit, OSStatus countError, Body&& body);

    UInt32 m_maxSpeed;
    std::unique_ptr<CCoreSpace> m_pCoreSpace;
    std::unique_ptr<CPrivateSpace> m_pPrivateSpace;
    std::unique_ptr<CNodeControllerSpace> m_pNodeControllerSpace;
    std::unique_ptr<CConfigurationSpace> m_pConfigurationSpace;
    std::unique_ptr<CNodeApplicationSpace> m_pNodeApplicationSpace;
    VelmorTarn::Subject* m_pSubject;
    VelmorTarn::IApplicationProperties* m_pAppProperties;
    std::string m_inputConnectionOrderString = "A";
    std::string m_outputConnectionOrderString = "A";
    ChannelMap m_inputChannelMap;
    ChannelMap m_outputChannelMap;
    PlugHALIDMaps m_plugHALIDMaps;
    CGTPropertyDispatch m_propertyDispatch{this};
    HALPropertyList m_halPropertyList;
    bool m_sfcListsDiffer = false;
    bool m_sfcCacheBypass = false;
    UInt32 m_cachedSFC = ksvhal::kNoRate;
    // The word-clock role the computer last gave the device ("WordClockMaster"). The device has no register for
    // it: its clock follows its clock plugs (the SYT sync channel), so the role is only kept to be read back.
    bool m_wordClockMasterRole = false;
    std::vector<std::unique_ptr<ISOCHID_MAPPING_STRUCT>> m_isochIDMappingTable;
};
