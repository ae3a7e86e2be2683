// CZK16TarnTransporter: construction, the custom-layer hooks, the output-port bits, the mode switch and register
// and the claim.
#include "CZK16TarnTransporter.h"
#include "CHB7TransporterDebugMonitor.h"
#include "CZK16TarnTrInitTable.h"
#include "HB7OutputPort.h"
#include "HB7Status.h"
#include "ZK16DumpTemplates.h"
#include "ZK16Tables.h"

using namespace zk16;

namespace {

constexpr char kAudioType = 'A';

}  // namespace

// Construction works from members alone: m_currentMode starts at 1, the ZK16 mode, whatever the
// switch says, and Initialize later corrects mode and limits from the device.
CZK16TarnTransporter::CZK16TarnTransporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject,
                                           VelmorTarn::Subject* subject,
                                           VelmorTarn::IApplicationProperties* applicationProperties)
    : CHB7CustomTransporter(bus, deviceObject, subject, applicationProperties) {
    // The card has no TX control monitor: nothing is made that a claim could start.
    m_debugMonitor.reset();
    m_defaultOverhead = kDefaultOverhead;
    m_propertyList.addPropertySet(m_CZK16TarnPropertyTable, m_CZK16TarnnumProperties, &m_zk16PropertyDispatch);
    const UInt32 max = m_currentMode == kModeZK16 ? kMaxAudioChannels : kHalfAudioChannels;
    m_inputChannelMap.setMaxChanCount(kAudioType, max);
    m_outputChannelMap.setMaxChanCount(kAudioType, max);
    m_inputChannelMap.setSelChanCount(kAudioType, kHalfAudioChannels);
    m_outputChannelMap.setSelChanCount(kAudioType, kHalfAudioChannels);
    // m_followMaximum starts true, so the half selection made just above is raised to the maximum
    // for the output; the input selection stays at kHalfAudioChannels.
    if (m_followMaximum) m_outputChannelMap.setSelChanCount(kAudioType, m_outputChannelMap.getMaxChanCount(kAudioType));
    // Returns at once while m_initialized is false; the claim sends the sequences later through
    // FollowModeWithOutputSequences.
    SetOutputSequencesFromChanMask();
    setupPlugHALIDMaps();
}

// The dispatch object handed to the list is a member of this class and dies before the base's list
// does, so the set has to come out here.
CZK16TarnTransporter::~CZK16TarnTransporter() { m_propertyList.removePropertySet(m_CZK16TarnPropertyTable); }

// --- Hooks ---

UInt32 CZK16TarnTransporter::GetMaxTxAudio() const { return kMaxAudioChannels; }
UInt32 CZK16TarnTransporter::GetMaxRxAudio() const { return kMaxAudioChannels; }
UInt32 CZK16TarnTransporter::GetOverHeadDefault() const { return kDefaultOverhead; }
const CHB7CustomTransporter::DefaultParameters& CZK16TarnTransporter::GetDefaultParameters() const {
    return kDefaultParamVTR05;
}
const hb7::DefaultHB7Options& CZK16TarnTransporter::GetDefaultHB7Options() const { return kDefaultHB7OptionsVTR05; }
const hb7::DefaultLQ6Options& CZK16TarnTransporter::GetDefaultLQ6Options() const { return zk16::kDefaultLQ6Options; }
const CHB7CustomTransporter::DefaultCustomParams& CZK16TarnTransporter::GetDefaultPADICustomParams() const {
    return kDefaultPADMICustomParams;
}

OSStatus CZK16TarnTransporter::GetNodeType(UInt32* type) {
    if (type == nullptr) return hb7::kParamError;
    *type = kNodeType;
    return noErr;
}

OSStatus CZK16TarnTransporter::GetModelDependMode(UInt32* mode) {
    if (mode == nullptr) return hb7::kParamError;
    *mode = m_currentMode;
    return noErr;
}

// Recovery goes back to the ZK16 mode without reading the switch;
// RecoverModelDependParamOnInitTable records the matching register value in the init table.
OSStatus CZK16TarnTransporter::RecoverModelDependParamPreProc() {
    m_currentMode = kModeZK16;
    return noErr;
}

OSStatus CZK16TarnTransporter::RecoverModelDependParamOnInitTable() {
    CZK16TarnTrInitTable* table = ZK16InitTable();
    return table == nullptr ? hb7::kBadState : table->SetZK16ModeRegister(kZKModeRegisterZK16);
}

// --- The output-port byte ---

OSStatus CZK16TarnTransporter::IsWordClockMaster(bool* master) {
    if (master == nullptr) return hb7::kParamError;
    UInt8 port = 0;
    // A failed read leaves *master untouched. The bit has inverse sense: kPortSlave set gives
    // false, clear gives true.
    if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
    *master = (port & hb7::kPortSlave) == 0;
    return noErr;
}

OSStatus CZK16TarnTransporter::SetWordClockMaster(bool master, UInt32* changed) {
    return WriteClockRoleToOutputPort(master, changed, 1);
}

OSStatus CZK16TarnTransporter::IsDetectionFast(bool* fast) { return OutputPortHasBit(hb7::kPortFastDetect, fast); }

OSStatus CZK16TarnTransporter::SetDetectionFast(bool fast) { return WriteFastDetectionToOutputPort(fast); }

// Changes the init table's record and leaves the output port alone; SetWordClockMaster is the one
// that writes the port.
OSStatus CZK16TarnTransporter::SetWordClockMasterOnInitTable(bool master) {
    CZK16TarnTrInitTable* table = ZK16InitTable();
    return table == nullptr ? hb7::kBadState : table->SetWordClockMaster(master);
}

OSStatus CZK16TarnTransporter::SetDetectionFastOnInitTable(bool fast) {
    CZK16TarnTrInitTable* table = ZK16InitTable();
    return table == nullptr ? hb7::kBadState : table->SetDetectionFast(fast);
}

// --- Mode ---

UInt64 CZK16TarnTransporter::GetAddressTARNZK16ModeRegister() const {
    return GetAddressTARNSpace() + kZKModeRegisterOffset;
}

// Reads the switch position from the output-port byte, which can differ from both m_currentMode
// and the mode register until AdjustCurrentMode has run.
OSStatus CZK16TarnTransporter::GetZK16TarnModeSwitch(UInt32* mode) {
    if (mode == nullptr) return hb7::kParamError;
    UInt8 port = 0;
    if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
    *mode = (port & kOutputPortModeSwitch) != 0 ? kModeZK16 : kModeZK8;
    return noErr;
}

OSStatus CZK16TarnTransporter::GetZK16ModeRegister(UInt32* mode) {
    if (!IsUnderControl()) return hb7::kNotUnderControl;
    if (mode == nullptr) return hb7::kParamError;
    UInt8 value = 0;
    // Just the ZK8 value is tested, so any other byte counts as the ZK16 mode: 1 gives ZK8, while
    // 2 and also 0 give ZK16.
    if (OSStatus status = ReadUInt8(GetAddressTARNZK16ModeRegister(), &value); status != noErr) return status;
    *mode = value == kZKModeRegisterZK8 ? kModeZK8 : kModeZK16;
    return noErr;
}

OSStatus CZK16TarnTransporter::SetZK16ModeRegister(UInt32 mode) {
    if (!IsUnderControl()) return hb7::kNotUnderControl;
    if (mode != kModeZK8 && mode != kModeZK16) return hb7::kParamError;
    const UInt8 value = mode == kModeZK16 ? kZKModeRegisterZK16 : kZKModeRegisterZK8;
    OSStatus result = WriteUInt8(GetAddressTARNZK16ModeRegister(), value);
    // The generation moves on only when the device took the value.
    if (result == noErr) UpdateParameterGeneration();
    CZK16TarnTrInitTable* table = ZK16InitTable();
    // The table is recorded and updated even after a failed register write. The status returned is
    // the first failure in the order register, record, update.
    const OSStatus recorded = table == nullptr ? hb7::kBadState : table->SetZK16ModeRegister(value);
    const OSStatus updated = InitTableUpdate();
    if (result == noErr) result = recorded;
    if (result == noErr) result = updated;
    return result;
}

// An unreadable switch counts as no adjustment needed, so a failed read here does not fail the
// claim in SetEnablerAddress.
bool CZK16TarnTransporter::IsAdjustRequired() {
    UInt32 mode = 0;
    return GetZK16TarnModeSwitch(&mode) == noErr && mode != m_currentMode;
}

OSStatus CZK16TarnTransporter::AdjustCurrentMode() {
    // Fallback: if the switch cannot be read, the card is left in the ZK16 mode.
    m_currentMode = kModeZK16;
    UInt32 modeSwitch = 0;
    if (OSStatus status = GetZK16TarnModeSwitch(&modeSwitch); status != noErr) return status;
    // Must be set before SetSFC below, since IsSupportSFC, ChannelLimit and PrepareChipsForRate
    // all judge by m_currentMode.
    m_currentMode = modeSwitch;
    OSStatus result = noErr;
    UInt32 reg = 0;
    UInt32 rate = 0;
    // If either read fails the rate is left as it is, and the register is still written below.
    if (GetZK16ModeRegister(&reg) == noErr && GetSFC(false, 1, &rate, true) == noErr) {
        // The ZK8 mode has no double speed: a card found at 96000 with the switch on ZK8 is
        // brought down to 48000.
        if (m_currentMode == kModeZK8 && CheckDoubleFS(rate)) {
            result = SetSFC(false, 1, kSingleSpeedLimit, false);
        } else if (modeSwitch != reg) {
            // Sets the rate it already has, uncached so that SetSFC does not take it for no
            // change. This moves the chips to the new mode's data format: at 48000, going from ZK8
            // to ZK16 takes the lines from one sequence to four.
            result = SetSFC(false, 1, rate, false);
        }
    }
    // Comes after the rate step, which needs the register's old value for its comparison. It runs
    // even if that step failed, and the rate's failure is then the one returned.
    const OSStatus written = SetZK16ModeRegister(modeSwitch);
    return result != noErr ? result : written;
}

// --- Parameters and init table ---

OSStatus CZK16TarnTransporter::RestoreWholeParameters(const void* data, UInt32 size) {
    // Saved data is refused; a null pointer or a zero size asks for the defaults.
    if (data != nullptr && size != 0) return hb7::kNotSupported;
    return RecoverDefaultParametersCustom();
}

OSStatus CZK16TarnTransporter::InitTableMarkCorruption() { return noErr; }

OSStatus CZK16TarnTransporter::InitTableClearCorruption() {
    m_initTableCorrupted = false;
    return noErr;
}

// Null when there is no table or it is of another type, so callers check the result before use.
CZK16TarnTrInitTable* CZK16TarnTransporter::ZK16InitTable() const {
    return dynamic_cast<CZK16TarnTrInitTable*>(m_initTable.get());
}

std::unique_ptr<CHB7TrInitTable> CZK16TarnTransporter::CreateInitTable(const UInt64* lq6Addresses) {
    return std::make_unique<CZK16TarnTrInitTable>(m_model, m_numLQ6, GetAddressCoreOutputPort(), GetAddressCoreHB7(),
                                                  lq6Addresses, GetAddressTARNSpace(), kNumOutputStreams,
                                                  kInputStreamsPerLQ6, kHB7InputStreams);
}

hb7::StreamCounts CZK16TarnTransporter::GetStreamCounts() const {
    // The input total grows with the number of LQ6 chips; with this card's one chip it comes to
    // 17.
    return {kNumOutputStreams, kHB7InputStreams + m_numLQ6 * kInputStreamsPerLQ6, kHB7InputStreams,
            kInputStreamsPerLQ6};
}

OSStatus CZK16TarnTransporter::InitializeInitTable() {
    if (OSStatus status = CHB7Transporter::InitializeInitTable(); status != noErr) return status;
    UInt8 port = 0;
    // Brings the table's clock role in line with the port as found. A failed read is no error: the
    // table keeps what the family put there.
    if (ZK16InitTable() != nullptr && ReadOutputPort(&port) == noErr) {
        ZK16InitTable()->SetWordClockMaster((port & hb7::kPortSlave) == 0);
    }
    return noErr;
}

OSStatus CZK16TarnTransporter::Initialize() {
    if (OSStatus status = CHB7Transporter::Initialize(); status != noErr) return status;
    UInt32 rate = 0;
    if (OSStatus status = GetSFC(false, 1, &rate, true); status != noErr) {
        Terminate();
        return status;
    }
    // Set before AdjustCurrentMode, which may lower the rate; SetOutputSFC then updates the flag.
    // With m_outputSFC still 0, that first change is seen as one.
    m_doubleSpeed = CheckDoubleFS(rate);
    // The mode and the output's sequences are part of the model the plugs are read from: a claim that cannot
    // write them fails as a whole and is tried again, rather than listing the plugs of a half-set device.
    OSStatus status = AdjustCurrentMode();
    if (status == noErr) status = FollowModeWithOutputSequences();
    if (status != noErr) {
        Terminate();
        return status;
    }
    return noErr;
}

OSStatus CZK16TarnTransporter::FollowModeWithOutputSequences() {
    UInt32 rate = 0;
    GetSFC(false, 1, &rate, true);
    // Has to precede the sequences, which are taken from the selection it sets. ZK16 at 48000
    // allows 16 channels; 96000, or the ZK8 mode at any rate, allows 8.
    SetChannelProperties(rate);
    return SetOutputSequencesFromChanMask();
}

OSStatus CZK16TarnTransporter::SetEnablerAddress() {
    std::lock_guard model(m_modelMutex);
    // Taken before the family's claim: when the device was not yet initialized, the adjustment is
    // left to Initialize.
    const bool adjustable = m_initialized;
    if (OSStatus status = CHB7Transporter::SetEnablerAddress(); status != noErr) return status;
    // Runs after the family's claim because the mode register can be written only under control.
    // It catches a switch moved since the mode was last adjusted.
    if (adjustable && m_initialized && IsAdjustRequired()) {
        // The channel limits and the output's sequences follow the mode, as the first claim sets them.
        OSStatus status = AdjustCurrentMode();
        if (status == noErr) status = FollowModeWithOutputSequences();
        if (status != noErr) {
            // Gives the claim back, so the device is not held with its mode or sequences half set.
            ClearEnablerAddress();
            return status;
        }
        UpdateParameterGeneration();
    }
    return noErr;
}
