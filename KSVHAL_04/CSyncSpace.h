// The sync space of a KSV device: the sync sources, group sources and sync output modules that make its sample
// clock, decoded out of the core block (the plug layouts give the smallest and largest block offset of each
// kind). A sync output is followed through its group source to the source the group selects; rate and
// sync-mode changes are made as ordered register writes of those elements.
#pragma once

#include <memory>
#include <vector>

#include "KSVSyncElements.h"
#include "MacTypes.h"

class CSyncSpace {
public:
    CSyncSpace() = default;
    virtual ~CSyncSpace();
    CSyncSpace(const CSyncSpace&) = delete;
    CSyncSpace& operator=(const CSyncSpace&) = delete;

    void SetBaseAddress(UInt64 address) { m_baseAddress = address; }
    void SetInitEntryAbsoluteAddress(UInt64 address) { m_initEntryAbsoluteAddress = address; }

    // Each parse replaces its kind's list with the blocks from min to max (offsets from `area`, the core block
    // at the sync offset, of which `available` bytes were read). -18 when min > max (the list kept); -50, the
    // list emptied, when a block reaches past the bytes read. Source names come from the core block of
    // `coreSize` bytes; a name outside it reads as empty.
    OSStatus ParseDataBlock_SyncSources(const UInt8* area, UInt32 available, UInt32 min, UInt32 max,
                                        const UInt8* coreBlock, UInt32 coreSize);
    OSStatus ParseDataBlock_SyncGroups(const UInt8* area, UInt32 available, UInt32 min, UInt32 max);
    OSStatus ParseDataBlock_SyncOutputs(const UInt8* area, UInt32 available, UInt32 min, UInt32 max);
    // An element that cannot be made empties the whole space: -108 (null).
    OSStatus AddSyncSrc(const KSV_SYNC_SRC_REGISTER_BLOCK_ENTRY* block, const KSV_STRING32& name, UInt64 address);
    CSyncGrpSrc* AddSyncGrpSrc(const KSV_SYNC_GRPSRC_REGISTER_BLOCK_ENTRY_HDR* header, UInt64 address);
    OSStatus AddSyncOutMod(const KSV_SYNC_OUT_REGISTER_BLOCK_ENTRY* block, UInt64 address);
    void Terminate();
    void DebugDump() const;

    UInt32 GetNumSyncSources() const { return static_cast<UInt32>(m_sources.size()); }
    UInt32 GetNumSyncGroups() const { return static_cast<UInt32>(m_groups.size()); }
    UInt32 GetNumSyncOutputs() const { return static_cast<UInt32>(m_outputs.size()); }

    // Queries of a sync output's chain; -108 when an index of the chain finds no element.
    OSStatus GetSynchSrcSFC(UInt32 syncOutID, UInt32* rate) const;
    // -18 unless the selected source follows SYT.
    OSStatus GetSYTSynchOutputDelay(UInt32 syncOutID, UInt32* delay) const;
    // ksvhal::kNoISP unless the selected source follows SYT.
    OSStatus GetSYTSynchChannelID(UInt32 syncOutID, UInt32* ispID) const;
    OSStatus GetSynSrcSytIspID(UInt32 syncOutID, UInt32* ispID) const;
    // Read live, and only when the selected source follows SYT (else false).
    OSStatus GetSYTSynchOutError(UInt32 syncOutID, bool* error, CGenericTransporter* t) const;
    OSStatus GetSyncOutSamplePeriod(UInt32 syncOutID, UInt32* count, CGenericTransporter* t) const;
    // The mode of the source the output's group selects, the selection read from the device; -108 when it
    // selects no source of the space.
    OSStatus ReadSelectedSourceMode(UInt32 syncOutID, UInt32* mode, CGenericTransporter* t) const;
    // The first source of that mode, or null (syncSrcIX then the number of sources).
    CSyncSrc* FindSyncSrc(UInt32 mode, UInt32& syncSrcIX) const;

    // A new rate in the output's mode: the group's selection of the first source of that mode supporting the
    // rate, then the source's rate. -50 for an unlisted rate or no supporting source, nothing written.
    OSStatus SetSFC(UInt32 syncOutID, UInt32 rate, CGenericTransporter* t);
    // The first local source supporting the current rate: its rate, then the group's selection.
    OSStatus SetLocalSync(UInt32 syncOutID, CGenericTransporter* t);
    // The first SYT source: its ISP id, its rate, then the group's selection.
    OSStatus SetSYTSync(UInt32 syncOutID, UInt32 ispID, CGenericTransporter* t);
    // The rate of the selected source, switching the group to the first local source first when needed.
    OSStatus SetSynchSrcSFC(UInt32 syncOutID, UInt32 rate, CGenericTransporter* t);

    // The output's, its group's and the selected source's entries (36 bytes) from the init entry address.
    OSStatus CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten, UInt32 syncOutID);

private:
    struct Chain {
        CSyncOutMod* output;
        CSyncGrpSrc* group;
        CSyncSrc* source;
    };
    // The output, its group and the group's selected source; -108 when one is missing.
    OSStatus FollowChain(UInt32 syncOutID, Chain& chain) const;
    CSyncSrc* SourceAt(UInt32 index) const { return index < m_sources.size() ? m_sources[index].get() : nullptr; }

    UInt64 m_baseAddress = 0;
    UInt64 m_initEntryAbsoluteAddress = 0;
    std::vector<std::unique_ptr<CSyncSrc>> m_sources;
    std::vector<std::unique_ptr<CSyncGrpSrc>> m_groups;
    std::vector<std::unique_ptr<CSyncOutMod>> m_outputs;
};
