/*
 * Packs the bank data header and the table's end entry into stack buffers and hands them to the
 * transporter. The header goes to the address stored with SetInitEntryAbsoluteAddress, which must
 * be set first; the end entry goes to the address passed in.
 */
#include "CBankDataEntry.h"

#include "CGenericTransporter.h"
#include "CMyTrace.h"
#include "MacErrors.h"

OSStatus CBankDataEntry::CreateInitEntryTable(CGenericTransporter* t, UInt32& /*bytesWritten*/, UInt32 plugLayout) {
    KSV_TRACE("CreateInitEntryTable layout %u", plugLayout);
    UInt8 header[KSV_CONFIGURATION_SPACE_BANK_DATA_HDR::kBytes];
    KSV_CONFIGURATION_SPACE_BANK_DATA_HDR{plugLayout}.PACK_INIT_ENTRY_DATA(header);
    UInt32 length = 0;
    return ksvhal::WriteInitEntryRecord(t, m_initEntryAbsoluteAddress, header, sizeof header, length);
}

OSStatus CBankDataEntry::WriteInitEntryTableEnd(CGenericTransporter* t, UInt64 address) {
    UInt8 end[KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::kBytes];
    kKSVInitEntryTableEnd.PACK_DATA(end);
    // Passed by pointer, so the size needs a variable of its own.
    UInt32 length = sizeof end;
    return t->WriteBlockWithRetry(address, &length, end);
}

void CBankDataEntry::DebugDump() const { KSV_TRACE("bank at %08x size %08x", m_bankDataOffset, m_bankDataSize); }
