// CHB7CustomTransporter: construction, the model id, plug identifiers, identify, the measured rate, the SYT-synch
// status, the per-stream receive status and the device's form of the nickname and overheads.
#include "CHB7CustomTransporter.h"

#include <QString>
#include <QUuid>
#include <algorithm>
#include <cstring>

#include "ByteOrder.h"
#include "Characters.h"
#include "HB7HALEEPROMLayout.h"
#include "HB7OutputPort.h"
#include "HB7Status.h"
#include "NicknameRegisters.h"
#include "TarnTrace.h"

using namespace hb7;

namespace {

// Tarn-space status registers: the LQ6 streams' receive flags (A, B), the HB7 streams' (C), the SYT lock.
constexpr UInt32 kTarnRxStatusA = 0x110;   // quadlet
constexpr UInt32 kTarnRxStatusB = 0x120;   // quadlet
constexpr UInt32 kTarnRxStatusC = 0x130;   // byte
constexpr UInt32 kTarnSYTUnlock = 0x131;   // byte; bit 0 set while unlocked
constexpr UInt32 kIdentifyOffset = 0x100;  // two bytes

// Every device of the family reports this as model id 4.
constexpr TransporterModelID kFamilyModelID = {0x4C7E15, 0x120000};
constexpr UInt32 kFamilyModelIndex = 4;

// The measured word clock: frequency = kWordClockTicks / period, bucketed to the nearest supported rate.
constexpr UInt32 kWordClockTicks = 24576000;
struct RateBucket {
    UInt32 below;
    UInt32 rate;
};
constexpr RateBucket kRateBuckets[] = {{46050, 44100}, {68100, 48000}, {92100, 88200}};
constexpr UInt32 kHighestBucketRate = 96000;
constexpr UInt32 kNoPeriodRate = 44100;

// The family's row of the nickname registers: the field less the NUL that always ends the name.
constexpr std::size_t kNicknameBytes = nicknames::kHB7NicknameBytes;

constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;

std::string randomUuidText() { return QUuid::createUuid().toString().toStdString(); }

}  // namespace

CHB7CustomTransporter::CHB7CustomTransporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject,
                                             VelmorTarn::Subject* subject,
                                             VelmorTarn::IApplicationProperties* applicationProperties)
    : CHB7Transporter(bus, deviceObject, subject, applicationProperties) {
    m_propertyList.addPropertySet(CTTransporterPropertyList, m_numCTProperties, &m_ctPropertyDispatch);
}

CHB7CustomTransporter::~CHB7CustomTransporter() { m_propertyList.removePropertySet(CTTransporterPropertyList); }

OSStatus CHB7CustomTransporter::GetModelID(UInt32 which, TransporterModelID* id) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (which != kFamilyModelIndex) return CTransporter::GetModelID(which, id);
    *id = kFamilyModelID;
    return noErr;
}

std::string CHB7CustomTransporter::getPlugHALID(bool input, UInt32 kind, UInt32 a, UInt32 b, UInt32 index) {
    std::string id = randomUuidText();
    if (kind == kAudio) id = input ? lookupPlugHALID(kInputAudio, index) : lookupPlugHALID(kOutputAudio, a);
    if (kind == kMIDI) id = input ? lookupPlugHALID(kInputMIDI, index) : lookupPlugHALID(kOutputMIDI, a * 8 + b);
    return id;
}

UInt64 CHB7CustomTransporter::GetAddressTARNIdentifyRegister() const {
    return GetAddressTARNSpace() + kIdentifyOffset;
}

OSStatus CHB7CustomTransporter::SetIdentify(bool on) {
    m_identify = on;
    const UInt8 value = on ? 0xFF : 0x00;
    const UInt8 bytes[2] = {value, value};
    UInt32 size = sizeof bytes;
    const OSStatus status = WriteBlockWithRetry(GetAddressTARNIdentifyRegister(), &size, bytes);
    TarnTrace("CHB7CustomTransporter::SetIdentify: %d\n", on ? 1 : 0);
    return status;
}

OSStatus CHB7CustomTransporter::GetActualSFC(UInt32* sfc) {
    if (!IsUnderControl()) return kNotUnderControl;
    return GetActualSFCCore(sfc);
}

OSStatus CHB7CustomTransporter::GetActualSFCCore(UInt32* sfc) {
    if (sfc == nullptr) return kParamError;
    *sfc = 0;
    UInt32 period = 0;
    if (OSStatus status = GetOutputSamplePeriod(1, &period); status != noErr) return status;
    if (period == 0) {
        *sfc = kNoPeriodRate;
        return noErr;
    }
    const UInt32 frequency = kWordClockTicks / period;
    *sfc = kHighestBucketRate;
    for (const RateBucket& bucket : kRateBuckets) {
        if (frequency < bucket.below) {
            *sfc = bucket.rate;
            break;
        }
    }
    return noErr;
}

OSStatus CHB7CustomTransporter::GetModelDependMode(UInt32* mode) {
    if (mode != nullptr) *mode = 0;
    return kNotSupported;
}

OSStatus CHB7CustomTransporter::RecoverModelDependParamPreProc() { return kNotSupported; }

OSStatus CHB7CustomTransporter::RecoverModelDependParamOnInitTable() { return kNotSupported; }

void CHB7CustomTransporter::InitializeVariable() {
    m_rxStickyA = 0;
    m_rxStickyB = 0;
    m_rxStickyC = 0;
    m_rxValidAB = 0;
    m_rxValidC = 0;
}

// --- Status registers ---

OSStatus CHB7CustomTransporter::GetSYTSynchStatus(bool* locked) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (m_numLQ6 == 0) return kNotSupported;
    UInt32 channel = 0;
    if (OSStatus status = GetSYTSynchChannel(&channel, m_cachingModeForGet); status != noErr) return status;
    if (channel == kNoIsochChannel) {
        *locked = false;
        return noErr;
    }
    UInt8 byte = 0;
    UInt32 size = 1;
    if (OSStatus status = ReadBlockWithRetry(GetAddressTARNSpace() + kTarnSYTUnlock, &size, &byte); status != noErr)
        return status;
    if (size != 1) return kShortRead;
    *locked = (byte & 1) == 0;
    return noErr;
}

// Each register is read once for all streams and its bits kept until the stream they belong to is asked for:
// a stream's query consumes its own bits and makes the next query of that stream read the device again.
OSStatus CHB7CustomTransporter::GetSequenceInfoRxStatus(UInt32 id, UInt32 seqType, UInt32, UInt32, UInt32* status,
                                                        bool) {
    if (!IsUnderControl()) return kNotUnderControl;
    if (m_numLQ6 == 0) return kNotSupported;
    if (id >= m_numInputStreams) return kParamError;
    const UInt64 tarn = GetAddressTARNSpace();
    if (id < m_numHB7InputStreams) {
        if (seqType != kMIDI) return kParamError;
        const UInt8 m = static_cast<UInt8>(1u << id);
        if ((m_rxValidC & m) == 0) {
            UInt8 byte = 0;
            UInt32 size = 1;
            if (OSStatus s = ReadBlockWithRetry(tarn + kTarnRxStatusC, &size, &byte); s != noErr) return s;
            if (size != 1) return kShortRead;
            m_rxStickyC = static_cast<UInt8>(m_rxStickyC | byte);
            m_rxValidC = 0xFF;
        }
        *status = (m_rxStickyC & m) != 0 ? 2 : 0;
        m_rxStickyC = static_cast<UInt8>(m_rxStickyC & ~m);
        m_rxValidC = static_cast<UInt8>(m_rxValidC & ~m);
        return noErr;
    }
    UInt32 channel = 0;
    if (OSStatus s = GetIsochChannel(true, id, &channel, m_cachingModeForGet); s != noErr) return s;
    if (channel == kNoIsochChannel) {
        *status = 0;
        return noErr;
    }
    if (seqType != kAudio) return kParamError;
    const UInt32 m = 1u << (id - m_numHB7InputStreams);
    if ((m_rxValidAB & m) == 0) {
        UInt8 a[4] = {}, b[4] = {};
        UInt32 size = sizeof a;
        if (OSStatus s = ReadBlockWithRetry(tarn + kTarnRxStatusA, &size, a); s != noErr) return s;
        if (size != sizeof a) return kShortRead;
        size = sizeof b;
        if (OSStatus s = ReadBlockWithRetry(tarn + kTarnRxStatusB, &size, b); s != noErr) return s;
        if (size != sizeof b) return kShortRead;
        m_rxStickyA |= QuadletFromBusBytes(a);
        m_rxStickyB |= QuadletFromBusBytes(b);
        m_rxValidAB = 0xFFFFFFFF;
    }
    *status = ((m_rxStickyA & m) != 0 ? 1u : 0u) | ((m_rxStickyB & m) != 0 ? 2u : 0u);
    m_rxStickyA &= ~m;
    m_rxStickyB &= ~m;
    m_rxValidAB &= ~m;
    return noErr;
}

// --- HAL EEPROM: the device's form of the nickname and overheads ---

// A field another program filled whole, without a NUL, gives its name up to the last whole character within the
// family's bytes: never half of one.
void CHB7CustomTransporter::HALEEPROMGetNickname(std::string& name) {
    const UInt8* field = m_halEEPROM + eeprom::kNickname;
    const UInt8* end = std::find(field, field + eeprom::kNicknameBytes, UInt8{0});
    name += platform::WholeCharactersWithin(std::string(field, end), kNicknameBytes);
}

OSStatus CHB7CustomTransporter::HALEEPROMInitialize() {
    m_defaultOverhead = GetOverHeadDefault();
    return CHB7Transporter::HALEEPROMInitialize();
}

OSStatus CHB7CustomTransporter::HALEEPROMRecoverDefault() {
    m_defaultOverhead = GetOverHeadDefault();
    return CHB7Transporter::HALEEPROMRecoverDefault();
}

OSStatus CHB7CustomTransporter::OutputPortHasBit(UInt8 mask, bool* set) const {
    if (set == nullptr) return kParamError;
    UInt8 port = 0;
    if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
    *set = (port & mask) != 0;
    return noErr;
}

OSStatus CHB7CustomTransporter::WriteClockRoleToOutputPort(bool master, UInt32* report, UInt32 reported) {
    if (report != nullptr) *report = 0;
    UInt8 port = 0;
    if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
    if (OSStatus status = WriteOutputPort(WithClockRole(port, master)); status != noErr) return status;
    UpdateParameterGeneration();
    if (report != nullptr) *report = reported;
    SetWordClockMasterOnInitTable(master);
    return InitTableUpdate();
}

OSStatus CHB7CustomTransporter::WriteFastDetectionToOutputPort(bool fast) {
    UInt8 port = 0;
    if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
    if (OSStatus status = WriteOutputPort(WithFastDetection(port, fast)); status != noErr) return status;
    UpdateParameterGeneration();
    SetDetectionFastOnInitTable(fast);
    return InitTableUpdate();
}
