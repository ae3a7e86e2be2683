// CHB7Transporter: keeping the device's stored init table equal to the init-table object. The mirror holds what
// the device stores, so an update writes only the quadlets that changed; the validity quadlet marks the table
// invalid before the first of them and valid after the last, so that the firmware never replays a half-written
// table.
#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "CHB7.h"
#include "CHB7TrInitTable.h"
#include "CHB7Transporter.h"
#include "CLQ6.h"
#include "HB7Status.h"
#include "HB7StreamCounts.h"

using namespace hb7;

namespace {

constexpr UInt32 kInitTableValid = 0x00010203;
constexpr UInt32 kInitTableInvalid = ~kInitTableValid;  // 0xFFFEFDFC
// A block request of the device carries at most this many bytes, whatever its ROM announces.
constexpr UInt32 kLargestTableRead = 512;

}  // namespace

OSStatus CHB7Transporter::InitTableRead() {
    const UInt32 chunkLimit = std::min(kLargestTableRead, m_configROM.bytesPerBlockRead);
    // A space too small for the table wraps to a large length and is read as a whole table.
    const UInt32 length = std::min(GetSizeBootParamSpace() - kBootInitTable, kInitTableBytes);
    const UInt64 base = GetAddressBootParamInitTable();
    for (UInt32 done = 0; done < length;) {
        const UInt32 asked = std::min(chunkLimit, length - done);
        UInt32 size = asked;
        if (OSStatus status = ReadBlockWithRetry(base + done, &size, m_initTableMirror + done); status != noErr)
            return status;
        if (size == 0 || size > asked) return kShortRead;
        done += size;
    }
    return noErr;
}

OSStatus CHB7Transporter::InitTableCheckValidity(bool* valid) {
    *valid = false;
    UInt32 flag = 0;
    const OSStatus status = ReadQuadletWithRetry(GetAddressBootParamInitTableValidityFlag(), &flag);
    if (status == noErr && flag == kInitTableValid) *valid = true;
    return status;
}

OSStatus CHB7Transporter::InitTableValidate() {
    return WriteQuadletWithRetry(GetAddressBootParamInitTableValidityFlag(), kInitTableValid);
}

OSStatus CHB7Transporter::InitTableInvalidate() {
    return WriteQuadletWithRetry(GetAddressBootParamInitTableValidityFlag(), kInitTableInvalid);
}

OSStatus CHB7Transporter::InitTableUpdate() {
    if (!IsUnderControl()) return kNotUnderControl;
    if (m_initTable == nullptr) return kBadState;
    const UInt32 size = m_initTable->GetDumpSize();
    if (size > kInitTableBytes) return kNoMemory;

    // Three spare zero bytes complete the last quadlet of a table whose size is not a multiple of 4.
    UInt8 image[kInitTableBytes + 3] = {};
    m_initTable->GetDumpData(image);
    const UInt64 base = GetAddressBootParamInitTable();
    bool written = false;
    for (UInt32 at = 0; at < size; at += 4) {
        if (std::memcmp(image + at, m_initTableMirror + at, 4) == 0) continue;
        if (!written) {
            if (OSStatus status = InitTableInvalidate(); status != noErr) return status;
            written = true;
        }
        if (OSStatus status = WriteQuadletWithRetry(base + at, QuadletFromBusBytes(image + at)); status != noErr)
            return status;
        std::memcpy(m_initTableMirror + at, image + at, 4);
    }
    if (!written) return noErr;
    const OSStatus status = InitTableValidate();
    if (status == noErr) InitTableClearCorruption();
    else InitTableMarkCorruption();
    return status;
}

OSStatus CHB7Transporter::InitTableMarkCorruption() { return noErr; }

OSStatus CHB7Transporter::InitTableClearCorruption() {
    m_initTableCorrupted = false;
    return noErr;
}

// The receive FIFOs are shared between streams, so the receive-audio part of the table is copied from the
// chips as a whole: entry f of the table's receive arrays is FIFO f.
OSStatus CHB7Transporter::RefreshInitTableAudioOutputParameters() {
    if (m_initTable == nullptr) return kBadState;
    OSStatus result = noErr;
    auto copy = [&](CLQ& chip, UInt32 fifo, UInt32 id) {
        UInt32 channel = 0, eventType = 0, rate = 0, dataType = 0, number = 0;
        result = chip.RxAudioFifoGetParameters(fifo, &channel, &eventType, &rate, &dataType, &number);
        if (result != noErr) return;
        m_initTable->SetIsochChannel(true, id, channel);
        m_initTable->SetEventType(true, id, eventType);
        m_initTable->SetSFC(true, id, rate);
        m_initTable->SetSequenceDataType(true, id, 0, 0, dataType);
        result = m_initTable->SetSequenceNumber(true, id, 0, 0, number);
    };
    if (m_numLQ6 > 0) {
        for (UInt32 i = 0; i < m_numLQ6; ++i)
            for (UInt32 f = 0; f < m_numInputStreamsPerLQ6; ++f)
                copy(*m_lq6[i], f, f + i * m_numInputStreamsPerLQ6 + m_numHB7InputStreams);
    } else if (m_hb7 != nullptr) {
        for (UInt32 f = 0; f < CHB7TrDumpHB7::kAudioFifos; ++f) copy(*m_hb7, f, f + CHB7TrDumpHB7::kMIDIFifos);
    }
    return result;
}

OSStatus CHB7Transporter::RefreshInitTableAudioOutputAssign() {
    if (m_initTable == nullptr) return kBadState;
    OSStatus result = noErr;
    if (m_numLQ6 > 0) {
        for (UInt32 i = 0; i < m_numLQ6; ++i) {
            UInt32 table[kInputStreamsPerLQ6] = {};
            result = m_lq6[i]->GetRxAudioOutFifoTable(table);
            if (result == noErr) result = m_initTable->SetRxAudioOutFifoTable(i, table);
        }
    } else if (m_hb7 != nullptr) {
        UInt32 table[CHB7TrDumpHB7::kAudioFifos] = {};
        result = m_hb7->GetRxAudioOutFifoTable(table);
        if (result == noErr) result = m_initTable->SetHB7RxAudioOutFifoTable(table);
    }
    return result;
}
