// The plug layout table of a KSV device: the stream configurations it can switch between, read from the core
// space at byte 16 on. The table owns the parsed layouts; the current one (chosen by the node controller's
// CURRENT_PLUG_LAYOUT, or on a rate change by the first layout that supports the rate) answers every stream
// and sequence question the transporter asks. Without a current layout those questions answer -18.
//
// The image: a layout count, then per layout a name offset and five sections, each a length quadlet, a count
// and the counted items: ISP type entries (each as long as its length byte says), VTR type entries (8 bytes),
// sync source offsets (the next section begins where the length quadlet says), sync group source offsets and
// sync output module offsets. Every count and length comes from the device: one that reaches beyond the image
// refuses the whole table (-50) and leaves it empty.
#pragma once

#include <memory>
#include <vector>

#include "CPlugLayout.h"
#include "MacTypes.h"

class CPlugLayoutTable {
public:
    // The index answered when no layout is current.
    static constexpr UInt32 kNoPlugLayout = 0xFFFFFFFF;

    CPlugLayoutTable() = default;
    virtual ~CPlugLayoutTable();
    CPlugLayoutTable(const CPlugLayoutTable&) = delete;
    CPlugLayoutTable& operator=(const CPlugLayoutTable&) = delete;

    // Replaces every layout with those of the image (length bytes, up to the end of the core block); no layout
    // is current afterwards. -18 for a count of 0, -50 for a malformed image, -108 out of memory; the table is
    // empty after any failure. The core block is not consulted.
    OSStatus ParseDataBlock(const UInt8* data, UInt32 length, const UInt8* coreBlock);
    void SetBaseAddress(UInt64 address) { m_baseAddress = address; }
    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }
    // -18 and no layout current for an index at or past the count.
    OSStatus SetCurrentPlugLayout(UInt32 index);
    CPlugLayout* GetCurrentPlugLayout() const { return m_pCurrentPlugLayout; }
    CPlugLayout* GetPlugLayout(UInt32 index) const;
    UInt32 GetNumPlugLayouts() const { return static_cast<UInt32>(m_layouts.size()); }
    // The first layout whose first input VTR type entry lists the rate (Hz); -50 and index 0 without one.
    OSStatus FirstPlugLayoutSupportingSFC(UInt32& index, UInt32 rate) const;
    // Every rate (Hz) for which FirstPlugLayoutSupportingSFC finds a layout: the rates the device runs at, in
    // whichever layout; increasing, each once.
    std::vector<UInt32> SupportedSFCs() const;
    // The greatest number of register blocks any layout needs.
    UInt32 GetMaxNumISPs() const;
    UInt32 GetMaxNumVTRs() const;
    // The smallest and largest sync module offsets of a kind over all layouts (a layout without any counts
    // as 0 for both); always 0.
    OSStatus GetMinMaxSyncSourceOffsets(UInt32* min, UInt32* max) const;
    OSStatus GetMinMaxSyncGroupOffsets(UInt32* min, UInt32* max) const;
    OSStatus GetMinMaxSyncOutOffsets(UInt32* min, UInt32* max) const;
    // Every layout binds its type entries to the spaces' blocks; the first failure stops.
    OSStatus InitialiseISPPlugMaps(CISPSpace* space);
    OSStatus InitialiseVTRPlugMaps(CVTRSpace* space);
    // The current layout's init entries from the table's init entry address: -50 without the address, -18
    // without a current layout.
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& size);
    void Terminate();
    void DebugDump() const {}

    // --- Answered by the current layout (CPlugLayout); -18 without one.
    OSStatus GetMaxIsochChannels(bool input, UInt32* count);
    OSStatus IsRunning(bool input, bool* running, CGenericTransporter* t);
    OSStatus Start(bool input, CGenericTransporter* t);
    OSStatus Stop(bool input, CGenericTransporter* t);
    OSStatus GetOutputSpeed(UInt32 id, UInt32* speed);
    OSStatus SetOutputSpeed(UInt32 id, UInt32 speed, CGenericTransporter* t);
    OSStatus GetOutputOverhead(UInt32 id, UInt32* overhead);
    OSStatus GetOutputTransferDelay(UInt32 id, UInt32* delay);
    OSStatus SetOutputTransferDelay(UInt32 id, UInt32 delay, CGenericTransporter* t);
    OSStatus GetOutputSYTDelay(UInt32 id, UInt32* delay);
    OSStatus GetIsochChannel(bool input, UInt32 id, UInt32* channel);
    OSStatus SetIsochChannel(bool input, UInt32 id, UInt32 channel, CGenericTransporter* t);
    OSStatus GetEventTypeList(bool input, UInt32 id, std::vector<UInt32>& list);
    OSStatus GetSFCList(bool input, UInt32 id, std::vector<UInt32>& list);
    OSStatus GetEventType(bool input, UInt32 id, UInt32* type);
    OSStatus SetEventType(bool input, UInt32 id, UInt32 type, CGenericTransporter* t);
    OSStatus GetSequenceTypeList(bool input, UInt32 id, std::vector<UInt32>& list);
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
    OSStatus GetSequenceInfo_Status(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32* status,
                                    CGenericTransporter* t);
    OSStatus GetOutputBandwidth(UInt32 id, UInt32* bandwidth);
    OSStatus SetOutputBandwidth(UInt32 id, UInt32 bandwidth, CGenericTransporter* t);
    OSStatus IsIsochChannelInUse(UInt32 channel, bool* inUse, CISP*& isp);
    OSStatus IsISPInUseByVTR(UInt32 ispIndex, bool* inUse);
    OSStatus GetSyncOutID(UInt32* id);
    OSStatus GetIsochIDFromISPIX(bool input, UInt32 ispIndex, UInt32* id);
    OSStatus GetISPIXFromIsochID(bool input, UInt32 id, UInt32* ispIndex);
    // Null without a current layout.
    CISP* GetISPFromIsochID(bool input, UInt32 id) const;
    OSStatus GetVTRSFCList(bool input, UInt32 id, std::vector<UInt32>& list);

private:
    // Parses one layout record at the reader's place.
    class Reader;
    static OSStatus ParseLayout(Reader& in, CPlugLayout& layout);
    template <class F>
    OSStatus Forward(F&& f) const;
    template <class Min, class Max>
    void MinMax(UInt32* min, UInt32* max, Min&& lowest, Max&& highest) const;

    std::vector<std::unique_ptr<CPlugLayout>> m_layouts;
    UInt64 m_baseAddress = 0;
    UInt64 m_initEntryAbsoluteAddress = 0;
    CPlugLayout* m_pCurrentPlugLayout = nullptr;
};
