// The element objects of the sync space, one per register block: a sync source (a clock the device can
// follow: its own, or the SYT of a stream one of its ISPs receives), a group source (selects one sync source)
// and a sync output module (a clock output fed by one group source). Each keeps its block as read, writes its
// own registers keeping its init entry in step, and (the output module) reads its two live registers.
#pragma once

#include <vector>

#include "KSVSyncRegisters.h"
#include "KSV_STRING32.h"
#include "MacTypes.h"

class CSyncSrc {
public:
    static constexpr UInt32 SYNC_SRC_MODE_LOCAL = 0;
    static constexpr UInt32 SYNC_SRC_MODE_SYT_SYNC = 1;

    CSyncSrc(const KSV_SYNC_SRC_REGISTER_BLOCK_ENTRY& block, const KSV_STRING32& name, UInt64 blockAddress);
    virtual ~CSyncSrc() = default;

    void GetSyncSrcMode(UInt32* mode) const { *mode = m_block.mode.value; }
    void GetSynchSrcISPID(UInt32* ispID) const { *ispID = m_block.sytIspId.value; }
    void GetSynchSrcOutputDelay(UInt32* delay) const { *delay = m_block.outputDelay.value; }
    // The highest listed rate (Hz) of the cached SFC; `rate` untouched when none is set.
    void GetSynchSrcSFC(UInt32* rate) const;
    SYNC_SRC_SUPPORTED_SFC GetSyncSrcSprtSfc() const { return m_block.supportedSfc; }
    const KSV_STRING32& GetName() const { return m_name; }

    // SFC gets exactly the rate's bit (bit 7 for an unlisted rate).
    OSStatus SetSynchSrcSFC(UInt32 rate, CGenericTransporter* t);
    OSStatus SetSynchSrcISPID(UInt32 ispID, CGenericTransporter* t);

    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }
    // Type 2: the SFC data (2 bytes), then the SYT ISP id data (2 bytes).
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten);
    void DebugDump() const;

private:
    KSV_SYNC_SRC_REGISTER_BLOCK_ENTRY m_block;
    KSV_STRING32 m_name;
    UInt64 m_initEntryAbsoluteAddress = 0;
    UInt64 m_blockAddress;
};

class CSyncGrpSrc {
public:
    CSyncGrpSrc(const KSV_SYNC_GRPSRC_REGISTER_BLOCK_ENTRY_HDR& header, UInt64 blockAddress);
    virtual ~CSyncGrpSrc() = default;

    void AddSrcID(const KSV_SYNC_GRPSRC_SRC_ID_REGISTER_ENTRY& id) { m_inputs.push_back(id); }
    void GetCurrentSelIX(UInt32* index) const { *index = m_header.currentSelIx.value; }
    // The selection as the device holds it now: the device may change it itself (a person switching its clock at
    // its panel).
    OSStatus ReadCurrentSelIX(UInt32* index, CGenericTransporter* t) const;
    // Writes the low 8 bits of index.
    OSStatus SetCurrentSelIX(UInt32 index, CGenericTransporter* t);

    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }
    // Type 3: the selection as a quadlet.
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten);
    void DebugDump() const;

private:
    std::vector<KSV_SYNC_GRPSRC_SRC_ID_REGISTER_ENTRY> m_inputs;
    KSV_SYNC_GRPSRC_REGISTER_BLOCK_ENTRY_HDR m_header;
    UInt64 m_initEntryAbsoluteAddress = 0;
    UInt64 m_blockAddress;
};

class CSyncOutMod {
public:
    CSyncOutMod(const KSV_SYNC_OUT_REGISTER_BLOCK_ENTRY& block, UInt64 blockAddress);
    virtual ~CSyncOutMod() = default;

    void GetGrpSrcID(UInt32* id) const { *id = m_block.grpSrcId.value & 0xFF; }
    // Live reads. The period count keeps bits 23-0; any non-zero ERROR quadlet is an error (error stays true
    // when the read fails).
    OSStatus GetSamplePeriodCount(UInt32* count, CGenericTransporter* t) const;
    OSStatus GetSyncOutError(bool* error, CGenericTransporter* t) const;

    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }
    // Type 4: the group source id as a quadlet.
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten);
    void DebugDump() const;

private:
    KSV_SYNC_OUT_REGISTER_BLOCK_ENTRY m_block;
    UInt64 m_initEntryAbsoluteAddress = 0;
    UInt64 m_blockAddress;
};
