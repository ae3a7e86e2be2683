// CTarnWV9TrInitTable and its own HB7 and LQ6 records.
#include "CTarnWV9TrInitTable.h"

#include <new>

#include "ETarnException.h"
#include "WV9Tables.h"

void CTarnWV9TrDumpLQ6::GetImageSetting(UInt8* out) const {
    CHB7TrDumpLQ6::GetImageSetting(out);
    out[wv9::kLQ6SettingByte] = static_cast<UInt8>(out[wv9::kLQ6SettingByte] | wv9::kLQ6SettingBit);
}

CTarnWV9TrInitTable::CTarnWV9TrInitTable(CHB7Transporter::EModel model, UInt32 lq6Count, UInt64 outputPortAddress,
                                         UInt64 hb7Address, const UInt64* lq6Addresses, UInt64 tarnAddress,
                                         UInt32 transmitStreams, UInt32 audioInputs, UInt32 midiInputs)
    : CHB7WordClockTrInitTable(model, lq6Count, outputPortAddress, hb7Address, lq6Addresses, tarnAddress) {
    UseStreamCounts(transmitStreams, audioInputs, midiInputs);
    // Each record is replaced as a whole; a failing construction leaves the family's in place, and the base's
    // destructor frees them all. The word-clock HB7 record is replaced in turn by the WV9's own.
    try {
        UseWordClockRecords();
        m_hb7Record = std::make_unique<CTarnWV9TrDumpHB7>(hb7Address, model);
        for (UInt32 i = 0; i < lq6Count; ++i) m_lq6Records[i] = std::make_unique<CTarnWV9TrDumpLQ6>(lq6Addresses[i]);
    } catch (const std::bad_alloc&) {
        VelmorTarn::raise<VelmorTarn::ETarnPluginException>();
    }
}
