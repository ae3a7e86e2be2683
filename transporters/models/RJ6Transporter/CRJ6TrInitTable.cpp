// CRJ6TrInitTable: the family's table with the RJ6's stream counts and its master and HB7 records.
#include "CRJ6TrInitTable.h"

#include "HB7Status.h"

CRJ6TrInitTable::CRJ6TrInitTable(CHB7Transporter::EModel model, UInt32 lq6Count, UInt64 outputPortAddress,
                                 UInt64 hb7Address, const UInt64* lq6Addresses, UInt64 tarnAddress,
                                 UInt32 txStreams, UInt32 rxPerLQ6, UInt32 hb7RxStreams)
    : CHB7WordClockTrInitTable(model, lq6Count, outputPortAddress, hb7Address, lq6Addresses, tarnAddress) {
    // The table's receive slots of an LQ6 are its receive FIFOs, all of which the transporter records whatever
    // the stream layout: the per-chip slot count stays the chip's, so ids 1 and up still reach every FIFO. The
    // RJ6's 18 streams per chip are the first 18 of them.
    (void)rxPerLQ6;
    UseStreamCounts(txStreams, m_numInputStreamsPerLQ6, hb7RxStreams);
    // The records own nothing beyond themselves: a failing constructor leaves the family's in place, and the
    // base's destructor frees them.
    UseWordClockRecords();
}
