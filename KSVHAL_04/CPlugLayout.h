// One plug layout of a KSV device: a stream configuration as the plug layout table describes it, with its ISP
// and VTR type entries and the start offsets of its sync modules in the sync space. Stream questions go to the
// first ISP type entry of the direction (an isochronous id is a plug index of that entry); sequence questions
// to the first VTR type entry of the direction that carries the sequence type. Without such an entry an
// operation answers 0 and leaves its outputs as the caller set them.
#pragma once

#include <memory>
#include <vector>

#include "CISPTypeEntry.h"
#include "CVTRTypeEntry.h"
#include "MacTypes.h"

class CISPSpace;
class CVTRSpace;

class CPlugLayout {
public:
    CPlugLayout() = default;
    virtual ~CPlugLayout();
    CPlugLayout(const CPlugLayout&) = delete;
    CPlugLayout& operator=(const CPlugLayout&) = delete;

    // --- Building, by the table's parser. An entry that cannot be made empties the layout: -108.
    OSStatus AddISPPlugTypeEntry(const UInt8* image);
    OSStatus AddVTRPlugTypeEntry(const UInt8* image);
    void AddStartOffsetSyncSource(const UInt8* quadlet);
    void AddStartOffsetSyncGrpSource(const UInt8* quadlet);
    void AddStartOffsetSyncOutputModule(const UInt8* quadlet);
    void SetAddressOffset_PlugLayoutName(UInt32 offset) { m_nameOffset = offset; }
    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }
    void Terminate();

    // --- Streams (ISP type entries).
    OSStatus SetEventType(bool input, UInt32 id, UInt32 type, CGenericTransporter* t);
    OSStatus GetEventType(bool input, UInt32 id, UInt32* type);
    OSStatus GetEventTypeList(bool input, UInt32 id, std::vector<UInt32>& list);
    OSStatus GetSFCList(bool input, UInt32 id, std::vector<UInt32>& list);
    OSStatus SetIsochChannel(bool input, UInt32 id, UInt32 channel, CGenericTransporter* t);
    OSStatus GetIsochChannel(bool input, UInt32 id, UInt32* channel);
    OSStatus Start(bool input, CGenericTransporter* t);
    OSStatus Stop(bool input, CGenericTransporter* t);
    OSStatus IsRunning(bool input, bool* running, CGenericTransporter* t);
    OSStatus GetISPIXFromIsochID(bool input, UInt32 id, UInt32* ispIndex);
    OSStatus GetIsochIDFromISPIX(bool input, UInt32 ispIndex, UInt32* id);
    // The number of plugs of the direction's first ISP type entry.
    OSStatus GetMaxIsochChannels(bool input, UInt32* count);
    OSStatus GetOutputSYTDelay(UInt32 id, UInt32* delay);
    OSStatus SetOutputTransferDelay(UInt32 id, UInt32 delay, CGenericTransporter* t);
    OSStatus GetOutputTransferDelay(UInt32 id, UInt32* delay);
    OSStatus GetOutputOverhead(UInt32 id, UInt32* overhead);
    OSStatus SetOutputSpeed(UInt32 id, UInt32 speed, CGenericTransporter* t);
    OSStatus GetOutputSpeed(UInt32 id, UInt32* speed);
    // -50 for an id that is no output stream.
    OSStatus SetOutputBandwidth(UInt32 id, UInt32 bandwidth, CGenericTransporter* t);
    OSStatus GetOutputBandwidth(UInt32 id, UInt32* bandwidth);

    bool IsIsochIDValid(bool input, UInt32 id) const;
    CISP* GetISPFromIsochID(bool input, UInt32 id) const;
    // Every input ISP type entry in order.
    OSStatus IsIsochChannelInUse(UInt32 channel, bool* inUse, CISP*& isp);
    // Every input VTR type entry in order.
    OSStatus IsISPInUseByVTR(UInt32 ispIndex, bool* inUse);
    // Plug 0 of the first ISP type entry, either direction.
    OSStatus GetSyncOutID(UInt32* id);
    OSStatus InitialiseISPPlugMaps(CISPSpace* space);
    OSStatus InitialiseVTRPlugMaps(CVTRSpace* space);
    // The register blocks the layout needs: the start index plus the plugs of the entry that starts last.
    UInt32 GetMaxNumISPs() const;
    UInt32 GetMaxNumVTRs() const;

    // --- Sequences (VTR type entries); -50 for an invalid stream id.
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 type, UInt32* count);
    OSStatus GetNumSequences(bool input, UInt32 id, UInt32 type, UInt32* count);
    OSStatus GetSequenceDataTypeList(bool input, UInt32 id, UInt32 type, UInt32 seq, std::vector<UInt32>& list);
    OSStatus GetSequenceDataType(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* dataType);
    OSStatus SetSequenceDataType(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 dataType,
                                 CGenericTransporter* t);
    OSStatus GetSequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* number);
    OSStatus SetSequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 number, CGenericTransporter* t);
    OSStatus GetMaxSubsequences(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* count);
    OSStatus GetNumSubsequences(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32* count);
    OSStatus GetSubsequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32* number);
    OSStatus SetSubsequenceNumber(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32 number,
                                  CGenericTransporter* t);
    OSStatus GetSequenceInfo_Name(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, void* buffer,
                                  UInt32 size);
    // The VTR's status (input only) OR the port's.
    OSStatus GetSequenceInfo_Status(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32* status,
                                    CGenericTransporter* t);
    OSStatus GetSequenceTypeList(bool input, UInt32 id, std::vector<UInt32>& list);
    // The rates of the direction's first VTR type entry.
    OSStatus GetVTRSFCList(bool input, UInt32 id, std::vector<UInt32>& list);

    // Input VTRs numbered across the input VTR type entries.
    UInt32 GetMaxNumInputVTRs() const;
    CVTR* GetInputVTR(UInt32 index) const;
    UInt32 GetInputVTRSequenceType(UInt32 index) const;

    UInt32 GetMinSyncSourceOffset() const;
    UInt32 GetMaxSyncSourceOffset() const;
    UInt32 GetMinSyncGroupOffset() const;
    UInt32 GetMaxSyncGroupOffset() const;
    UInt32 GetMinSyncOutOffset() const;
    UInt32 GetMaxSyncOutOffset() const;

    // The VTR type entries' init entries, then the ISP type entries', back to back from the layout's address.
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& size);

private:
    CISPTypeEntry* FirstISPEntry(bool input) const;
    CVTRTypeEntry* FirstVTREntry(bool input) const;
    CVTRTypeEntry* FirstVTREntry(bool input, UInt32 type) const;
    // The direction's first ISP type entry does `f`; 0 without one.
    template <class F>
    OSStatus OnISPEntry(bool input, F&& f) const;
    // -50 for an invalid id, else the first VTR type entry of the direction and type does `f`; 0 without one.
    template <class F>
    OSStatus OnVTREntry(bool input, UInt32 id, UInt32 type, F&& f) const;
    // The input VTR type entry where input VTR `index` falls, with its local index.
    CVTRTypeEntry* InputVTREntry(UInt32 index, UInt32& local) const;

    std::vector<std::unique_ptr<CISPTypeEntry>> m_ispEntries;
    std::vector<std::unique_ptr<CVTRTypeEntry>> m_vtrEntries;
    std::vector<UInt32> m_syncSourceOffsets;
    std::vector<UInt32> m_syncGroupOffsets;
    std::vector<UInt32> m_syncOutOffsets;
    UInt32 m_nameOffset = 0;
    UInt64 m_initEntryAbsoluteAddress = 0;
};
