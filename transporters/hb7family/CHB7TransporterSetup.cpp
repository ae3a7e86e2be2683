// CHB7Transporter: examining the device and building its model (board variant, LQ6 chips, chip register
// models, stream counts), dropping it again, the version text and the firmware reboot.
#include <new>

#include "CHB7.h"
#include "CHB7TrInitTable.h"
#include "CHB7Transporter.h"
#include "CLQ6.h"
#include "CMetaTransporter.h"
#include "HB7ChipFailure.h"
#include "HB7Status.h"
#include "HB7StreamCounts.h"

using namespace hb7;

namespace {

// The presence byte of an LQ6 chip holds its revision; 0 or anything above 31 means no chip answers there.
constexpr UInt32 kLQ6PresenceOffset = 0x2A;
constexpr UInt8 kLargestLQ6Revision = 31;
// Board probe: the external SRAM of the VTR boards, and the port-LED register that holds what is written.
constexpr UInt32 kExternalSRAMProbeBytes = 32;
constexpr UInt8 kPortLEDProbe = 0x7F;
constexpr UInt8 kPortLEDIdle = 0xFF;
constexpr UInt32 kVersionTextBytes = 64;
// The CPU restarts when the value of its reboot-key register is written to its control register.
constexpr UInt32 kCPURebootKey = 0x3000;
constexpr UInt32 kCPUControl = 0x0;
constexpr UInt32 kRxMIDIStreams = 8;
// The HAL EEPROM format from which the area keeps the output streams' blocking mode and transfer delay.
constexpr UInt16 kFirstAreaWithOutputDefaults = 4;
// Ticks of 1/3072 cycle (0x3344): 4 cycles and 836 ticks.
constexpr UInt32 kDefaultTransferDelay = 13124;
constexpr UInt32 kSmallestOverhead = 32;
constexpr UInt32 kLargestOverhead = 512;
constexpr UInt32 kPacketHeaderQuadlets = 5;

}  // namespace

bool CHB7Transporter::InitializeStoredState() {
    RaiseOnFailure(HALEEPROMInitialize());
    bool restartOutput = false;
    RaiseOnFailure(InitializeTARNRegisters(&restartOutput));
    RaiseOnFailure(InitializeInitTable());
    bool receiving = false;
    if (IsRunning(true, &receiving) == noErr) HALEEPROMSetRxEnableFlag(receiving);
    HALEEPROMGetOwnerGeneration(&m_ownerGeneration, true);
    if (m_ownerGeneration == VelmorTarn::kNoGeneration) {
        m_ownerGeneration = 0;
        HALEEPROMSetOwnerGeneration(0);
    }
    RaiseOnFailure(HALEEPROMUpdate());
    return restartOutput;
}

void CHB7Transporter::BuildDeviceModel() {
    Terminate();
    SetupVersionString();
    CheckLQ6s();
    m_model = m_numLQ6 > 0 ? kModelVTR05 : IsDRQ3() ? kModelDRQ3 : kModelVTR04;

    UInt64 lq6Addresses[kMaxLQ6] = {};
    for (UInt32 i = 0; i < m_numLQ6; ++i) lq6Addresses[i] = GetAddressCoreLQ6(i);
    m_initTable = CreateInitTable(lq6Addresses);
    RaiseOnFailure(InitTableRead());

    m_hb7 = std::make_unique<CHB7>(this);
    if (m_numLQ6 > 0) {
        m_lq6 = std::make_unique<std::unique_ptr<CLQ6>[]>(m_numLQ6);
        for (UInt32 i = 0; i < m_numLQ6; ++i) m_lq6[i] = std::make_unique<CLQ6>(this, i);
    }
    const StreamCounts counts = GetStreamCounts();
    m_numOutputStreams = counts.outputs;
    m_numHB7InputStreams = counts.hb7Inputs;
    m_numInputStreamsPerLQ6 = counts.inputsPerLQ6;
    m_numInputStreams = counts.inputs;
}

OSStatus CHB7Transporter::ReadChipsAgain() {
    if (m_hb7 == nullptr) return kBadState;
    if (OSStatus status = m_hb7->ReadAgain(); status != noErr) return status;
    for (UInt32 i = 0; i < m_numLQ6; ++i)
        if (OSStatus status = m_lq6[i]->ReadAgain(); status != noErr) return status;
    return noErr;
}

void CHB7Transporter::SettleOutputStreams(bool restartOutput) {
    // Areas written before format 4 knew neither blocking mode nor a transfer delay: the streams are brought to
    // the defaults with everything stopped.
    if (m_halEEPROMVersion < kFirstAreaWithOutputDefaults) {
        Stop(true);
        Stop(false);
        restartOutput = false;
        for (UInt32 n = 0; n < m_numOutputStreams; ++n) {
            SetBlockingMode(n, true, true);
            SetOutputTransferDelay(n, kDefaultTransferDelay, true);
        }
    }
    if (restartOutput) {
        for (UInt32 n = 0; n < m_numOutputStreams; ++n) UpdateTARNBandwidthRequest(n);
        if (Stop(false) == noErr) Start(false);
    }
}

OSStatus CHB7Transporter::Initialize() {
    std::lock_guard model(m_modelMutex);
    try {
        BuildDeviceModel();
        const bool restartOutput = InitializeStoredState();
        bool valid = false;
        RaiseOnFailure(InitTableCheckValidity(&valid));
        if (!valid) {
            InitTableMarkCorruption();
        } else {
            for (UInt32 i = 0; i < m_numLQ6; ++i) SetAutoChannelReset(i, true, true);
        }
        SettleOutputStreams(restartOutput);
        m_initialized = true;
        return noErr;
    } catch (ETarnCode code) {
        Terminate();
        return static_cast<OSStatus>(code);
    } catch (const std::bad_alloc&) {
        Terminate();
        return kNoMemory;
    } catch (...) {
        Terminate();
        return kBadState;
    }
}

std::unique_ptr<CHB7TrInitTable> CHB7Transporter::CreateInitTable(const UInt64* lq6Addresses) {
    return std::make_unique<CHB7TrInitTable>(m_model, m_numLQ6, GetAddressCoreOutputPort(), GetAddressCoreHB7(),
                                             lq6Addresses, GetAddressTARNSpace());
}

StreamCounts CHB7Transporter::GetStreamCounts() const { return CountStreams(m_numLQ6); }

void CHB7Transporter::Terminate() {
    std::lock_guard model(m_modelMutex);
    m_lq6.reset();
    m_numLQ6 = 0;
    m_hb7.reset();
    m_initTable.reset();
    m_initialized = false;
}

void CHB7Transporter::CheckLQ6s() {
    m_numLQ6 = 0;
    while (m_numLQ6 < kMaxLQ6) {
        UInt8 presence = 0;
        UInt32 size = 1;
        if (ReadBlockWithRetry(GetAddressCoreLQ6(m_numLQ6) + kLQ6PresenceOffset, &size, &presence) != noErr) break;
        if (size != 1 || presence == 0 || presence > kLargestLQ6Revision) break;
        ++m_numLQ6;
    }
}

// The DRQ3 board has neither external SRAM nor a port-LED register: both read as all ones and the LED does not
// keep what is written. Any failing access counts as that board.
bool CHB7Transporter::IsDRQ3() {
    if (m_numLQ6 > 0) return false;
    UInt8 sram[kExternalSRAMProbeBytes] = {};
    UInt32 size = sizeof sram;
    if (ReadBlockWithRetry(GetAddressCoreExternalSRAM(), &size, sram) != noErr || size != sizeof sram) return true;
    for (UInt8 byte : sram)
        if (byte < 0xFF) return false;

    const UInt64 led = GetAddressCorePortLED();
    UInt8 value = 0;
    size = 1;
    if (ReadBlockWithRetry(led, &size, &value) != noErr || size != 1) return true;
    if (value < 0xFF) return false;
    UInt8 probe = kPortLEDProbe;
    size = 1;
    if (WriteBlockWithRetry(led, &size, &probe) != noErr || size != 1) return true;
    size = 1;
    if (ReadBlockWithRetry(led, &size, &value) != noErr || size != 1) return true;
    if (value == 0xFF) return true;
    UInt8 idle = kPortLEDIdle;
    size = 1;
    WriteBlockWithRetry(led, &size, &idle);
    return false;
}

OSStatus CHB7Transporter::SetupVersionString() {
    m_versionString.clear();
    UInt8 text[kVersionTextBytes] = {};
    UInt32 size = sizeof text;
    if (OSStatus status = ReadBlockWithRetry(GetAddressCoreSpaceVersion(), &size, text); status != noErr)
        return status;
    // Only the bytes the device sent count; the text ends after its last nonzero byte.
    UInt32 length = size < kVersionTextBytes ? size : kVersionTextBytes;
    while (length > 0 && text[length - 1] == 0) --length;
    for (UInt32 i = 0; i < length; ++i) m_versionString.push_back(text[i] < 0x20 ? ' ' : static_cast<char>(text[i]));
    return noErr;
}

OSStatus CHB7Transporter::RebootFirmware() {
    UInt32 key = 0;
    if (OSStatus status = ReadQuadletWithRetry(GetAddressCoreCPURegisters() + kCPURebootKey, &key); status != noErr)
        return status;
    return WriteQuadletWithRetry(GetAddressCoreCPURegisters() + kCPUControl, key);
}

UInt32 CHB7Transporter::GetMaxRxMIDI() const { return m_numLQ6 > 0 ? m_numHB7InputStreams : kRxMIDIStreams; }

void CHB7Transporter::TxIsochIDToLQ6Index(UInt32 id, UInt32* index, UInt32* sub) const {
    if (index != nullptr) *index = id - 1;
    if (sub != nullptr) *sub = 0;
}

UInt32 CHB7Transporter::RxIsochIDToLQ6Index(UInt32 id, UInt32* index, UInt32* sub) const {
    UInt32 chipSub = 0;
    LocateLQ6Input(id, m_numHB7InputStreams, index, &chipSub);
    if (sub != nullptr) *sub = chipSub;
    return chipSub;
}

// Factory defaults: the device restarts from the default init table, and the claim goes with the restart.
OSStatus CHB7Transporter::RecoverDefaultParameters() {
    if (!IsUnderControl()) return kNotUnderControl;
    Stop(false);
    Stop(true);
    if (OSStatus status = RecoverDefaultInitTableParameters(); status != noErr) return status;
    if (OSStatus status = HALEEPROMRecoverDefault(); status != noErr) return status;
    Terminate();
    return RebootFirmware();
}

OSStatus CHB7Transporter::InitializeTARNRegisters(bool* restartOutput) {
    bool receiving = false, transmitting = false;
    if (OSStatus status = IsRunning(true, &receiving, false); status != noErr) return status;
    if (OSStatus status = IsRunning(false, &transmitting, false); status != noErr) return status;
    *restartOutput = transmitting;
    UInt32 mode = 0;
    if (OSStatus status = GetTransporterMode(&mode, false); status != noErr) return status;

    for (UInt32 n = 0; n < m_numOutputStreams; ++n) {
        UInt32 bandwidth = 0, channel = 0, speed = 0, sequences = 0, rate = 0, overhead = 0, blocks = 0;
        if (OSStatus status = GetTARNBandwidthRequest(n, &bandwidth, false); status != noErr) return status;
        if (OSStatus status = GetTARNChannelRequest(n, &channel, false); status != noErr) return status;
        if (OSStatus status = GetOutputSpeed(n, &speed, true); status != noErr) return status;
        const UInt32 units = CMetaTransporter::SpeedToDataRate(speed);
        if (OSStatus status = GetOutputNumSequences(n, &sequences, true); status != noErr) return status;
        if (OSStatus status = GetSFC(false, n, &rate, true); status != noErr) return status;
        HALEEPROMGetOverhead(n, &overhead);
        HALEEPROMGetMaxBlocks(n, &blocks);
        if (overhead >= kSmallestOverhead && overhead <= kLargestOverhead) {
            // A stored packing the rate allows is the one the device already asks for.
            if (blocks >= (rate + 7999) / 8000 && blocks <= CMetaTransporter::SFCToSYTInterval(rate))
                *restartOutput = false;
            else
                blocks = CMetaTransporter::SFCToSYTInterval(rate);
        } else {
            SpecurateOverheadAndMaxBlocks(bandwidth, sequences, units, rate, &overhead, &blocks);
        }
        m_outputOverhead[n] = overhead;
        m_outputMaxBlocks[n] = blocks;
        HALEEPROMSetOverhead(n, overhead);
        HALEEPROMSetMaxBlocks(n, blocks);
    }
    return ReadQuadletWithRetry(GetAddressTARNPostedWritePartitionOffset(), &m_postedWriteOffset);
}

// The inverse of the bandwidth formula overhead + (sequences x blocks + 5) x units: the largest block count the
// rate allows whose overhead comes out at 32 or more, the overhead capped at 512. A bandwidth smaller than the
// data part of a block count counts as an overhead below 32.
void CHB7Transporter::SpecurateOverheadAndMaxBlocks(UInt32 bandwidth, UInt32 sequences, UInt32 unitsPerQuadlet,
                                                    UInt32 rate, UInt32* overhead, UInt32* maxBlocks) const {
    UInt32 blocks = CMetaTransporter::SFCToSYTInterval(rate);
    if (bandwidth == 0 || sequences == 0) {
        *overhead = m_defaultOverhead;
        *maxBlocks = blocks;
        return;
    }
    const UInt32 smallest = (rate + 7999) / 8000;
    for (;;) {
        const UInt64 data = UInt64{unitsPerQuadlet} * (UInt64{blocks} * sequences + kPacketHeaderQuadlets);
        if (bandwidth > data) {
            const UInt64 rest = bandwidth - data;
            if (rest > kLargestOverhead) {
                *overhead = kLargestOverhead;
                break;
            }
            if (rest >= kSmallestOverhead) {
                *overhead = static_cast<UInt32>(rest);
                break;
            }
        }
        if (smallest >= blocks) {
            *overhead = kSmallestOverhead;
            break;
        }
        --blocks;
    }
    *maxBlocks = blocks;
}
