/*
 * Sets up the init table from stream counts the caller supplies: the constructor checks them,
 * stores them in the base class and then installs the card's own records. The stored counts later
 * turn receive ids into chip positions, and the mode byte is passed on to the Tarn record, which
 * renders it into the image.
 */
#include "CZK16TarnTrInitTable.h"

#include <new>

#include "CZK16TarnTrDump.h"
#include "ETarnException.h"
#include "HB7Status.h"

CZK16TarnTrInitTable::CZK16TarnTrInitTable(CHB7Transporter::EModel model, UInt32 numLQ6, UInt64 outputPortAddress,
                                           UInt64 hb7Address, const UInt64* lq6Addresses, UInt64 tarnAddress,
                                           UInt32 numOutputStreams, UInt32 numInputStreamsPerLQ6,
                                           UInt32 numHB7InputStreams)
    : CHB7WordClockTrInitTable(model, numLQ6, outputPortAddress, hb7Address, lq6Addresses, tarnAddress) {
    if (numOutputStreams > numLQ6 + 1 || numInputStreamsPerLQ6 > CHB7TrDumpLQ6::kFifos ||
        numHB7InputStreams > CHB7TrDumpHB7::kInputStreams)
        VelmorTarn::raise<VelmorTarn::ETarnPlugInParamError>();
    UseStreamCounts(numOutputStreams, numInputStreamsPerLQ6, numHB7InputStreams);
    // Running out of memory while the records are built reaches the caller as a plug-in exception,
    // not as std::bad_alloc.
    try {
        UseWordClockRecords();
        m_tarnRecord = std::make_unique<CZK16TarnTrDumpTARN>(tarnAddress, numOutputStreams);
    } catch (const std::bad_alloc&) {
        VelmorTarn::raise<VelmorTarn::ETarnPluginException>();
    }
}

// Receive ids above the HB7's lie on the LQ6 chips in blocks of this card's per-chip count.
UInt32 CZK16TarnTrInitTable::RxIsochIDToLQ6Index(UInt32 id, UInt32* index, UInt32* sub) const {
    // The id must not be below the HB7's count, since the subtraction is unsigned. With 3 HB7
    // inputs and 4 per chip, id 9 gives d = 6: chip 1, input 2.
    const UInt32 d = id - m_numHB7InputStreams;
    // A count of 0 is treated as 1 to avoid dividing by zero.
    const UInt32 perChip = m_numInputStreamsPerLQ6 == 0 ? 1 : m_numInputStreamsPerLQ6;
    if (index != nullptr) *index = d / perChip;
    if (sub != nullptr) *sub = d % perChip;
    return d % perChip;
}

OSStatus CZK16TarnTrInitTable::SetZK16ModeRegister(UInt8 value) {
    auto* record = dynamic_cast<CZK16TarnTrDumpTARN*>(m_tarnRecord.get());
    if (record == nullptr) return hb7::kParamError;
    record->SetZK16ModeRegister(value);
    return noErr;
}
