#include "CZK16TarnTrDump.h"

#include "ZK16DumpTemplates.h"

using namespace hb7;

UInt32 CZK16TarnTrDumpTARN::GetSize() const { return static_cast<UInt32>(zk16::k_aDumpTARNRegisters.size()); }

// The family's request block, then the mode-register block. Both headers and all records take the Tarn
// address, so the firmware restores the mode byte wherever this card's Tarn space lies.
void CZK16TarnTrDumpTARN::GetImage(UInt8* out) const {
    CHB7TrDumpTARN::GetImage(out);
    DumpBlockWriter block(out + CHB7TrDumpTARN::GetSize(), zk16::k_aDumpZKModeRegister, m_base);
    block.Next()[0] = m_modeRegister;
}
