/*
 * Reads and changes the registers of sync sources, group sources and sync output modules, each
 * object working from the block cached at construction. A setter builds a register record from its
 * argument and hands it to UpdateSyncRegister with the cached register, the device address (block
 * address plus register offset) and a callback that rebuilds the init entry. The callback packs
 * the cached block, not the setter's argument, so the cache must hold the new value before it
 * runs. Live reads go to the device and leave the cache alone.
 */
#include "KSVSyncElements.h"

#include "CMyTrace.h"
#include "KSVRates.h"

namespace {
using Src = KSV_SYNC_SRC_REGISTER_BLOCK_ENTRY;
using Grp = KSV_SYNC_GRPSRC_REGISTER_BLOCK_ENTRY_HDR;
using Out = KSV_SYNC_OUT_REGISTER_BLOCK_ENTRY;
}  // namespace

// --- Sync source

CSyncSrc::CSyncSrc(const KSV_SYNC_SRC_REGISTER_BLOCK_ENTRY& block, const KSV_STRING32& name, UInt64 blockAddress)
    : m_block(block), m_name(name), m_blockAddress(blockAddress) {}

// Scans from bit 6 down to bit 0, so the highest rate wins when several are set: 0x06 yields bit
// 2, 48000, not 44100. Bit 7 has no entry in kRatesHz, so 0x80 alone leaves the output unwritten
// and the caller should initialise it.
void CSyncSrc::GetSynchSrcSFC(UInt32* rate) const {
    for (UInt32 bit = ksvhal::kNumRates; bit-- > 0;) {
        if ((m_block.sfc.value >> bit) & 1) {
            *rate = ksvhal::kRatesHz[bit];
            return;
        }
    }
}

OSStatus CSyncSrc::SetSynchSrcSFC(UInt32 rate, CGenericTransporter* t) {
    SYNC_SRC_SFC_REGISTER next;
    // 48000 is bit 2, giving 0x04; an unlisted 22050 falls to bit 7, giving 0x80, which
    // GetSynchSrcSFC cannot turn back into a rate.
    next = UInt32{1} << ksvhal::RateBit(rate);
    UInt32 written = 0;
    return ksvhal::UpdateSyncRegister(t, m_blockAddress + Src::SYNC_SRC_SFC, m_block.sfc, next,
                                      [&] { return CreateInitEntryTable(t, written); });
}

OSStatus CSyncSrc::SetSynchSrcISPID(UInt32 ispID, CGenericTransporter* t) {
    SYNC_SRC_SYT_ISP_ID_REGISTER next;
    next = ispID;
    UInt32 written = 0;
    return ksvhal::UpdateSyncRegister(t, m_blockAddress + Src::SYNC_SRC_SYT_ISP_ID, m_block.sytIspId, next,
                                      [&] { return CreateInitEntryTable(t, written); });
}

// One entry carries both writable registers, SFC in bytes 0-1 and ISP id in bytes 2-3, so changing
// either one writes the other again from the cache.
OSStatus CSyncSrc::CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten) {
    UInt8 data[4] = {};
    m_block.sfc.PACK_INIT_ENTRY_DATA(data);
    m_block.sytIspId.PACK_INIT_ENTRY_DATA(data + 2);
    return ksvhal::WriteSyncInitEntry(t, m_initEntryAbsoluteAddress, KSV_INIT_ENTRY_TYPE_SYNC_SOURCE, m_blockAddress,
                                      data, bytesWritten);
}

void CSyncSrc::DebugDump() const {
    KSV_TRACE("sync source %08x %02x %04x %u %u %02x %s", m_block.nameOffset, m_block.sfc.value,
              m_block.sytIspId.value, m_block.mode.value, m_block.outputDelay.value, m_block.supportedSfc.value,
              m_name.GetString().c_str());
}

// --- Group source

CSyncGrpSrc::CSyncGrpSrc(const KSV_SYNC_GRPSRC_REGISTER_BLOCK_ENTRY_HDR& header, UInt64 blockAddress)
    : m_header(header), m_blockAddress(blockAddress) {}

OSStatus CSyncGrpSrc::SetCurrentSelIX(UInt32 index, CGenericTransporter* t) {
    SYNC_GRPSRC_CURRENT_SEL_IX_REGISTER next;
    next = index;
    UInt32 written = 0;
    return ksvhal::UpdateSyncRegister(t, m_blockAddress + Grp::SYNC_GRPSRC_CURRENT_SEL_IX, m_header.currentSelIx,
                                      next, [&] { return CreateInitEntryTable(t, written); });
}

// The value read is not stored, so GetCurrentSelIX still returns the cached selection afterwards.
// A failed read leaves the output unwritten.
OSStatus CSyncGrpSrc::ReadCurrentSelIX(UInt32* index, CGenericTransporter* t) const {
    UInt32 value = 0;
    if (OSStatus status = t->ReadQuadletWithRetry(m_blockAddress + Grp::SYNC_GRPSRC_CURRENT_SEL_IX, &value);
        status != 0) {
        return status;
    }
    SYNC_GRPSRC_CURRENT_SEL_IX_REGISTER read;
    read = value;
    *index = read.value;
    return 0;
}

OSStatus CSyncGrpSrc::CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten) {
    UInt8 data[4] = {};
    m_header.currentSelIx.PACK_INIT_ENTRY_DATA(data);
    return ksvhal::WriteSyncInitEntry(t, m_initEntryAbsoluteAddress, KSV_INIT_ENTRY_TYPE_SYNC_GROUP_SOURCE,
                                      m_blockAddress, data, bytesWritten);
}

void CSyncGrpSrc::DebugDump() const {
    KSV_TRACE("group source sel %u inputs %u", m_header.currentSelIx.value, m_header.numInputs.value);
}

// --- Sync output module

CSyncOutMod::CSyncOutMod(const KSV_SYNC_OUT_REGISTER_BLOCK_ENTRY& block, UInt64 blockAddress)
    : m_block(block), m_blockAddress(blockAddress) {}

// The count is cleared before the read, so after a failure it is 0 and only the status tells that
// from a real zero.
OSStatus CSyncOutMod::GetSamplePeriodCount(UInt32* count, CGenericTransporter* t) const {
    *count = 0;
    UInt32 value = 0;
    if (OSStatus status = t->ReadQuadletWithRetry(m_blockAddress + Out::SYNC_OUT_PERIOD_COUNT, &value); status != 0) {
        return status;
    }
    SYNC_OUT_PERIOD_COUNT_REGISTER read;
    // Assigning through the record drops the bits above 23: 0x01000300 becomes 0x300, a count of
    // 768.
    read = value;
    *count = read.value;
    return 0;
}

OSStatus CSyncOutMod::GetSyncOutError(bool* error, CGenericTransporter* t) const {
    *error = true;
    UInt32 value = 0;
    if (OSStatus status = t->ReadQuadletWithRetry(m_blockAddress + Out::SYNC_OUT_ERROR, &value); status != 0) {
        return status;
    }
    *error = value != 0;
    return 0;
}

OSStatus CSyncOutMod::CreateInitEntryTable(CGenericTransporter* t, UInt32& bytesWritten) {
    UInt8 data[4] = {};
    m_block.grpSrcId.PACK_INIT_ENTRY_DATA(data);
    return ksvhal::WriteSyncInitEntry(t, m_initEntryAbsoluteAddress, KSV_INIT_ENTRY_TYPE_SYNC_OUTPUT_MODULE,
                                      m_blockAddress, data, bytesWritten);
}

// Prints the error cached with the block, which can differ from what GetSyncOutError reads now.
void CSyncOutMod::DebugDump() const {
    KSV_TRACE("sync output group %08x error %u", m_block.grpSrcId.value, m_block.error.value);
}
