// CGenericTransporter: the build of the device's init entry table. The table lies in the current bank of the
// configuration space; each space writes its entries where the previous one stopped, and keeps the address of
// its entries so that a later change rewrites them in place.
#include "CConfigurationSpace.h"
#include "CCoreSpace.h"
#include "CGenericTransporter.h"
#include "CMyTrace.h"
#include "CNodeControllerSpace.h"
#include "KSVInitEntry.h"
#include "MacErrors.h"

OSStatus ksvhal::WriteInitEntryRecord(CGenericTransporter* t, UInt64 address, const UInt8* record, UInt32 bytes,
                                      UInt32& length) {
    length = 0;
    if (address == 0) return paramErr;
    UInt32 written = bytes;
    if (OSStatus status = t->WriteBlockWithRetry(address, &written, record); status != noErr) return status;
    length = written;
    return noErr;
}

OSStatus CGenericTransporter::KSVCreateInitEntryTable() {
    KSV_TRACE("KSVCreateInitEntryTable");
    if (!m_pConfigurationSpace || !m_pNodeControllerSpace || !m_pCoreSpace) return paramErr;
    UInt32 bank = 0;
    m_pConfigurationSpace->GetCurrentDataBank(&bank);
    UInt32 layout = 0;
    if (OSStatus status = m_pNodeControllerSpace->GetCurrentPlugLayout(&layout); status != noErr) return status;
    UInt32 written = 0;
    if (OSStatus status = m_pConfigurationSpace->CreateInitEntryTable(this, written, bank, layout); status != noErr) {
        return status;
    }
    UInt64 address = 0;
    if (OSStatus status = m_pConfigurationSpace->GetFirstInitEntryAbsoluteAddress(bank, address); status != noErr) {
        return status;
    }

    m_pNodeControllerSpace->SetInitEntryAbsoluteAddress(address);
    if (OSStatus status = m_pNodeControllerSpace->CreateInitEntryTable(this, written); status != noErr) return status;
    address += written;

    m_pCoreSpace->SetInitEntryAbsoluteAddress(address);
    if (OSStatus status = m_pCoreSpace->CreateInitEntryTable(this, written); status != noErr) return status;
    address += written;

    return m_pConfigurationSpace->WriteInitEntryTableEnd(bank, this, address);
}
