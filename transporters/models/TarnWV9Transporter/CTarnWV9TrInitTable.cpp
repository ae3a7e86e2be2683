// CTarnWV9TrInitTable and its three records.
#include "CTarnWV9TrInitTable.h"

#include <new>

#include "ETarnException.h"
#include "HB7Status.h"
#include "WV9Tables.h"

using namespace hb7;

void CTarnWV9TrDumpMaster::GetImage(UInt8* out) const {
    CHB7TrDumpMaster::GetImage(out);
    // The record's last byte is what the board writes into its output port at boot.
    UInt8& b = out[GetSize() - 1];
    b = m_wordClockMaster ? static_cast<UInt8>((b & ~wv9::kPortSlave) | wv9::kPortMaster)
                          : static_cast<UInt8>((b | wv9::kPortSlave) & ~wv9::kPortMaster);
    b = m_detectionFast ? static_cast<UInt8>(b | wv9::kPortFastDetect)
                        : static_cast<UInt8>(b & ~wv9::kPortFastDetect);
}

void CTarnWV9TrDumpLQ6::GetImageSetting(UInt8* out) const {
    CHB7TrDumpLQ6::GetImageSetting(out);
    out[wv9::kLQ6SettingByte] = static_cast<UInt8>(out[wv9::kLQ6SettingByte] | wv9::kLQ6SettingBit);
}

CTarnWV9TrInitTable::CTarnWV9TrInitTable(CHB7Transporter::EModel model, UInt32 lq6Count, UInt64 outputPortAddress,
                                         UInt64 hb7Address, const UInt64* lq6Addresses, UInt64 tarnAddress,
                                         UInt32 transmitStreams, UInt32 audioInputs, UInt32 midiInputs)
    : CHB7TrInitTable(model, lq6Count, outputPortAddress, hb7Address, lq6Addresses, tarnAddress) {
    m_numOutputStreams = transmitStreams;
    m_numHB7InputStreams = midiInputs;
    m_numInputStreamsPerLQ6 = audioInputs;
    m_numInputStreams = midiInputs + lq6Count * audioInputs;
    // Each record is replaced as a whole; a failing construction leaves the family's in place, and the base's
    // destructor frees them all.
    try {
        m_masterRecord = std::make_unique<CTarnWV9TrDumpMaster>(outputPortAddress);
        m_hb7Record = std::make_unique<CTarnWV9TrDumpHB7>(hb7Address, model);
        for (UInt32 i = 0; i < lq6Count; ++i) m_lq6Records[i] = std::make_unique<CTarnWV9TrDumpLQ6>(lq6Addresses[i]);
    } catch (const std::bad_alloc&) {
        VelmorTarn::raise<VelmorTarn::ETarnPluginException>();
    }
}

CTarnWV9TrDumpMaster* CTarnWV9TrInitTable::WV9Master() const {
    return dynamic_cast<CTarnWV9TrDumpMaster*>(m_masterRecord.get());
}

OSStatus CTarnWV9TrInitTable::SetWordClockMaster(bool master) {
    CTarnWV9TrDumpMaster* record = WV9Master();
    if (record == nullptr) return kParamError;
    record->SetWordClockMaster(master);
    return noErr;
}

OSStatus CTarnWV9TrInitTable::SetDetectionFast(bool fast) {
    CTarnWV9TrDumpMaster* record = WV9Master();
    if (record == nullptr) return kParamError;
    record->SetDetectionFast(fast);
    return noErr;
}
