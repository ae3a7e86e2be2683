// The core space of a KSV device: its block names where the ISP, VTR, sync and comm areas lie (offsets from
// the start of the space, and equally of the block as read) and begins the plug layout table at byte 16. The
// core space owns one object per area and the plug layout table, decodes them all out of the one block the
// transporter reads, and is the one door through which the transporter reaches ports, connection points, sync
// and plug layouts. Most questions go to the plug layout table, which answers for the current layout.
#pragma once

#include <memory>
#include <vector>

#include "CCommSpace.h"
#include "CISPSpace.h"
#include "CPlugLayoutTable.h"
#include "CSyncSpace.h"
#include "CVTRSpace.h"
#include "MacTypes.h"

class CGenericTransporter;

class CCoreSpace {
public:
    static constexpr UInt32 CORE_SPACE_ISP_SPACE_OFFSET = 0x00;
    static constexpr UInt32 CORE_SPACE_VTR_SPACE_OFFSET = 0x04;
    static constexpr UInt32 CORE_SPACE_SYNC_SPACE_OFFSET = 0x08;
    static constexpr UInt32 CORE_SPACE_COMM_SPACE_OFFSET = 0x0C;
    static constexpr UInt32 CORE_SPACE_PLUG_LAYOUT_TABLE_OFFSET = 0x10;

    // Creates the VTR space, the sync space, the comm space, the plug layout table and the ISP space; throws
    // std::bad_alloc (nothing left allocated) when one cannot be made.
    CCoreSpace();
    virtual ~CCoreSpace();
    CCoreSpace(const CCoreSpace&) = delete;
    CCoreSpace& operator=(const CCoreSpace&) = delete;

    void Terminate();

    void SetBaseAddress(UInt64 address) { m_baseAddress = address; }
    UInt64 GetBaseAddress() const { return m_baseAddress; }
    void SetBlockSize(UInt32 size) { m_blockSize = size; }
    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }

    // Decodes the core block: the four offsets, the plug layout table, as many ISP and VTR blocks as the
    // layouts use, the sync blocks they list, the comm area, then the layouts' bindings to the blocks. A block
    // too short for its offsets, or an area that does not lie inside it, is refused (ksvhal::kBadRegisterMap);
    // so is a sync area the layouts' offsets reach past.
    OSStatus ParseDataBlock(const UInt8* block, UInt32 size);
    // The plug layout table's entries, then the current sync output's, from the init entry address on; -50
    // without one.
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten);
    void DebugDump(bool isp, bool vtr, bool sync, bool plugLayouts) const;

    // Null when the index is not below the number of ports (connection points).
    CISP* GetISPFromISPSpace(UInt32 index) const { return m_pISPSpace->GetISPAt(index); }
    CVTR* GetVTRFromVTRSpace(UInt32 index) const { return m_pVTRSpace->GetVTRAt(index); }
    CPlugLayoutTable& GetPlugLayoutTable() const { return *m_pPlugLayoutTable; }

    OSStatus GetCommSpace_RxTargetPhase(UInt32* phase) const;
    OSStatus GetCommSpace_MaxRxSYTOffset(UInt32* offset) const;
    const CCommSpace* GetCommSpace() const { return m_pCommSpace.get(); }

    // --- Answered by the plug layout table for the current layout (-18 without one).
    OSStatus GetMaxIsochChannels(bool input, UInt32* count);
    OSStatus IsRunning(bool input, bool* running, CGenericTransporter* t);
    OSStatus Stop(bool input, CGenericTransporter* t);
    OSStatus GetIsochChannel(bool input, UInt32 id, UInt32* channel);
    OSStatus SetIsochChannel(bool input, UInt32 id, UInt32 channel, CGenericTransporter* t);
    OSStatus IsIsochChannelInUse(UInt32 channel, bool* inUse, CISP*& isp);
    OSStatus GetIsochIDFromISPIX(bool input, UInt32 ispIndex, UInt32* id);
    OSStatus GetISPIXFromIsochID(bool input, UInt32 id, UInt32* ispIndex);
    OSStatus IsISPInUseByVTR(UInt32 ispIndex, bool* inUse);
    OSStatus GetOutputSpeed(UInt32 id, UInt32* speed);
    OSStatus SetOutputSpeed(UInt32 id, UInt32 speed, CGenericTransporter* t);
    OSStatus GetOutputOverhead(UInt32 id, UInt32* overhead);
    OSStatus GetOutputTransferDelay(UInt32 id, UInt32* delay);
    OSStatus SetOutputTransferDelay(UInt32 id, UInt32 delay, CGenericTransporter* t);
    OSStatus GetOutputSYTDelay(UInt32 id, UInt32* delay);
    OSStatus GetOutputBandwidth(UInt32 id, UInt32* bandwidth);
    OSStatus SetOutputBandwidth(UInt32 id, UInt32 bandwidth, CGenericTransporter* t);
    OSStatus GetEventTypeList(bool input, UInt32 id, std::vector<UInt32>& list);
    OSStatus GetSFCList(bool input, UInt32 id, std::vector<UInt32>& list);
    OSStatus GetSequenceTypeList(bool input, UInt32 id, std::vector<UInt32>& list);
    OSStatus GetEventType(bool input, UInt32 id, UInt32* type);
    OSStatus SetEventType(bool input, UInt32 id, UInt32 type, CGenericTransporter* t);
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
    OSStatus SetCurrentPlugLayout(UInt32 layout);
    // The current layout's index; CPlugLayoutTable::kNoPlugLayout without one.
    UInt32 GetCurrentPlugLayout() const;

    // --- Of its own.
    // The largest number of sequences of the first layout that supports the rate; -50 when none does.
    OSStatus GetMaxSequences(bool input, UInt32 id, UInt32 type, UInt32 rate, UInt32* max);
    // The table's sequence status with bit 1 set when the SYT sync output reports an error.
    OSStatus GetSequenceInfo_Status(bool input, UInt32 id, UInt32 type, UInt32 seq, UInt32 sub, UInt32* status,
                                    CGenericTransporter* t);

    // --- Rate and sync (the current layout's sync output).
    OSStatus GetSFC(bool input, UInt32 id, UInt32* rate);
    // Changes the plug layout when the current one cannot run at the rate; -50 for a rate no layout supports.
    OSStatus SetSFC(bool input, UInt32 id, UInt32 rate, CGenericTransporter* t);
    OSStatus GetMaxOutputDataBlocks(UInt32 id, UInt32* blocks);
    // 8 up to 48000 Hz, 16 up to 96000 Hz, 32 above.
    static UInt32 CalculateMaxDataBlocks(UInt32 rate);
    OSStatus GetOutputSamplePeriod(UInt32* period, CGenericTransporter* t);
    OSStatus IsSyncModeSYT(bool& syt);
    // The same as the device holds it now (it may have switched its clock itself).
    OSStatus ReadSyncModeSYT(bool& syt, CGenericTransporter* t);
    OSStatus GetSYT_SyncSrcISPID(UInt32* ispIndex);
    OSStatus GetSYT_SyncSrcOutputDelay(UInt32* delay);
    OSStatus GetSYT_SyncOutError(bool* error, CGenericTransporter* t);
    OSStatus GetSYTSynchChannel(UInt32* channel);
    // Syncs to input stream id on channel (0xFFFFFFFF: the local source) and takes the channel from every
    // other input port that no VTR uses.
    OSStatus SetSYTSynchChannel(UInt32 id, UInt32 channel, CGenericTransporter* t);
    // Input: clears the channel of every input port that no VTR uses and that is not the SYT source first.
    OSStatus Start(bool input, CGenericTransporter* t);
    // Whether a VTR is attached to the ISP the sync source names as its SYT source; true when unknown.
    bool IsIspRestart();

private:
    // The input ports that no VTR uses and that are not `keepIspIndex` lose their channel. A failed ISP lookup
    // ends the loop with its status when `lookupFailureStops`, else skips the stream.
    OSStatus ReleaseUnusedInputChannels(UInt32 keepIspIndex, bool lookupFailureStops, CGenericTransporter* t);

    UInt32 m_ispSpaceOffset = 0;
    UInt32 m_vtrSpaceOffset = 0;
    UInt32 m_syncSpaceOffset = 0;
    UInt32 m_commSpaceOffset = 0;
    std::unique_ptr<CVTRSpace> m_pVTRSpace;
    std::unique_ptr<CSyncSpace> m_pSyncSpace;
    std::unique_ptr<CCommSpace> m_pCommSpace;
    std::unique_ptr<CPlugLayoutTable> m_pPlugLayoutTable;
    std::unique_ptr<CISPSpace> m_pISPSpace;
    UInt64 m_baseAddress = 0;
    UInt32 m_blockSize = 0;
    UInt64 m_initEntryAbsoluteAddress = 0;
};
