// CQD4TrInitTable and its Tarn record.
#include "CQD4TrInitTable.h"

#include "HB7DumpFormat.h"
#include "HB7DumpTemplates.h"
#include "HB7Status.h"
#include "QD4Tables.h"

using namespace hb7;

namespace {

// The switch byte, a byte-wide block after the family's two request streams.
inline constexpr auto k_aDumpQD4Switch = [] {
    using dump_detail::p;
    return DumpTemplateBuilder<10>(kDumpWidthByte).Record(static_cast<UInt32>(qd4::kModelDependSwitchOffset), {p}).Done();
}();

}  // namespace

UInt32 CQD4TrDumpTARN::GetSize() const {
    return CHB7TrDumpTARN::GetSize() + static_cast<UInt32>(k_aDumpQD4Switch.size());
}

void CQD4TrDumpTARN::GetImage(UInt8* out) const {
    CHB7TrDumpTARN::GetImage(out);
    DumpBlockWriter block(out + CHB7TrDumpTARN::GetSize(), k_aDumpQD4Switch, m_base);
    block.Next()[0] = m_pollingEnable ? 1 : 0;
}

CQD4TrInitTable::CQD4TrInitTable(CHB7Transporter::EModel model, UInt32 lq6Count, UInt64 outputPortAddress,
                                 UInt64 hb7Address, const UInt64* lq6Addresses, UInt64 tarnAddress,
                                 UInt32 txStreams, UInt32 rxPerLQ6, UInt32 hb7RxStreams, bool switchSupported)
    : CHB7WordClockTrInitTable(model, lq6Count, outputPortAddress, hb7Address, lq6Addresses, tarnAddress) {
    // The table's receive slots of an LQ6 are its receive FIFOs, all of which the transporter records whatever
    // the stream layout: the per-chip slot count stays the chip's, so ids 5 and up still reach every FIFO. The
    // QD4's 18 streams per chip are the first 18 of them.
    (void)rxPerLQ6;
    UseStreamCounts(txStreams, m_numInputStreamsPerLQ6, hb7RxStreams);
    // The records own nothing beyond themselves: a failing constructor leaves the family's in place, and the
    // base's destructor frees them.
    UseWordClockRecords();
    if (switchSupported) m_tarnRecord = std::make_unique<CQD4TrDumpTARN>(tarnAddress, txStreams);
}

OSStatus CQD4TrInitTable::SetMWC_S_PollingEnable(bool enable) {
    auto* record = dynamic_cast<CQD4TrDumpTARN*>(m_tarnRecord.get());
    if (record == nullptr) return kParamError;
    record->SetMWC_S_PollingEnable(enable);
    return noErr;
}
