// CQD4Transporter: construction, the simple hooks, the default records and building the device model.
#include "CQD4Transporter.h"

#include "CQD4TrInitTable.h"
#include "HB7ChipFailure.h"
#include "HB7Status.h"
#include "IApplicationProperties.h"
#include "QD4Tables.h"

using namespace hb7;

// Gives the device-specific answers that the base layer asks for and brings a device up. The
// constructor sets both channel maps to the single-rate layout and registers the property table.
// Initialize then builds the device model under the model mutex, takes the rate class from the
// running rate, checks the init table and settles the streams. The init-table hooks work on the
// table held in m_initTable and refuse with kParamError when it is not a CQD4TrInitTable. Failures
// inside Initialize travel as exceptions and come back out as status codes.
CQD4Transporter::CQD4Transporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                                 VelmorTarn::IApplicationProperties* applicationProperties)
    : CHB7CustomTransporter(bus, deviceObject, subject, applicationProperties) {
    // Without application properties the flag keeps its default of false.
    if (applicationProperties != nullptr)
        m_bForceMaxDeviceOutputChannels = applicationProperties->getValue("ForceMaxDeviceOutputChannels") == "1";
    m_propertyList.addPropertySet(m_CQD4PropertyTable, m_numCQD4Properties, &m_qd4PropertyDispatch);
    // The input map starts with 16 'A' and 2 'M' channels, together the 18 receive streams of the
    // LQ6.
    m_inputChannelMap.setMaxChanCount('A', qd4::kSingleRate.rxAudio);
    m_inputChannelMap.setMaxChanCount('M', qd4::kMonitorInputs);
    m_outputChannelMap.setMaxChanCount('A', qd4::kSingleRate.txMapAudio);
    m_inputChannelMap.setSelChanCount('A', qd4::kSingleRate.rxAudio);
    m_inputChannelMap.setSelChanCount('M', qd4::kMonitorInputs);
    m_outputChannelMap.setSelChanCount('A', qd4::kSingleRate.txMapAudio);
    SetOutputSequencesFromChanMask();  // -17 before the claim; Initialize sets the count
    setupPlugHALIDMaps();
}

// The property list belongs to the base and outlives m_qd4PropertyDispatch, so the set must go
// before the members are destroyed.
CQD4Transporter::~CQD4Transporter() { m_propertyList.removePropertySet(m_CQD4PropertyTable); }

OSStatus CQD4Transporter::GetNodeType(UInt32* type) {
    *type = qd4::kNodeType;
    return noErr;
}

UInt32 CQD4Transporter::GetMaxTxAudio() const { return qd4::kSingleRate.txAudio; }
// This is the single-rate ceiling, 16 + 2 = 18, whatever rate is running; double rate has only 8 +
// 2 = 10.
UInt32 CQD4Transporter::GetMaxRxAudio() const { return qd4::kSingleRate.rxAudio + qd4::kMonitorInputs; }
UInt32 CQD4Transporter::GetOverHeadDefault() const { return qd4::kOverheadDefault; }

const CHB7CustomTransporter::DefaultParameters& CQD4Transporter::GetDefaultParameters() const {
    return qd4::kDefaultParamVTR05;
}
const hb7::DefaultHB7Options& CQD4Transporter::GetDefaultHB7Options() const { return qd4::kDefaultHB7OptionsVTR05; }
const hb7::DefaultLQ6Options& CQD4Transporter::GetDefaultLQ6Options() const { return qd4::kDefaultLQ6Options; }
const CHB7CustomTransporter::DefaultCustomParams& CQD4Transporter::GetDefaultPADICustomParams() const {
    return qd4::kDefaultPADMICustomParams;
}

OSStatus CQD4Transporter::GetSFCListByClockType(bool input, bool, UInt32 id, std::vector<UInt32>& rates) {
    return GetSFCList(input, id, rates);
}

// An unsupported rate such as 192000 returns kParamError and leaves *ticks untouched; 48000 gives
// 0.
OSStatus CQD4Transporter::Get_dtPlay(UInt32 rate, UInt32* ticks) {
    if (!qd4::IsQD4Rate(rate)) return kParamError;
    *ticks = 0;
    return noErr;
}

OSStatus CQD4Transporter::Get_dtHost(UInt32 rate, UInt32* ticks) { return Get_dtPlay(rate, ticks); }

OSStatus CQD4Transporter::SetEnablerAddress() { return CHB7CustomTransporter::SetEnablerAddress(); }
OSStatus CQD4Transporter::ClearEnablerAddress() { return CHB7CustomTransporter::ClearEnablerAddress(); }

// Only an empty request is accepted, and it restores the defaults. A non-empty block is refused
// before anything changes.
OSStatus CQD4Transporter::RestoreWholeParameters(const void* data, UInt32 size) {
    if (data != nullptr && size != 0) return kNotSupported;
    return RecoverDefaultParametersCustom();
}

OSStatus CQD4Transporter::InitTableMarkCorruption() { return noErr; }

OSStatus CQD4Transporter::InitTableClearCorruption() {
    m_initTableCorrupted = false;
    return noErr;
}

// The cast also yields null while no table exists, so a call made too early gets kParamError as
// well.
OSStatus CQD4Transporter::SetDetectionFastOnInitTable(bool fast) {
    auto* table = dynamic_cast<CQD4TrInitTable*>(m_initTable.get());
    return table != nullptr ? table->SetDetectionFast(fast) : kParamError;
}

OSStatus CQD4Transporter::SetWordClockMasterOnInitTable(bool master) {
    auto* table = dynamic_cast<CQD4TrInitTable*>(m_initTable.get());
    return table != nullptr ? table->SetWordClockMaster(master) : kParamError;
}

OSStatus CQD4Transporter::InitializeInitTable() {
    if (OSStatus status = CHB7CustomTransporter::InitializeInitTable(); status != noErr) return status;
    if (auto* table = dynamic_cast<CQD4TrInitTable*>(m_initTable.get())) {
        UInt8 port = 0;
        if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
        // The record takes over the clock role the port shows now: a port of 0x00 has the slave
        // bit clear and gives master.
        table->SetWordClockMaster((port & qd4::kPortSlave) == 0);
    }
    return noErr;
}

// Called once the board is known. The layout has one LQ6 chip: a device that shows none cannot be driven as a
// QD4. The table's Tarn record depends on whether the switch answers, so the switch is probed first.
std::unique_ptr<CHB7TrInitTable> CQD4Transporter::CreateInitTable(const UInt64* lq6Addresses) {
    if (m_numLQ6 == 0) RaiseOnFailure(kBadState);
    InitializeVariable();
    CheckTARNModelDependSwitch();
    // The caller owns the new table. Its constructor ignores the per-LQ6 receive count passed here
    // and keeps the chip's own slot count.
    return std::make_unique<CQD4TrInitTable>(m_model, m_numLQ6, GetAddressCoreOutputPort(), GetAddressCoreHB7(),
                                             lq6Addresses, GetAddressTARNSpace(), qd4::kTxStreams,
                                             qd4::kRxStreamsPerLQ6, qd4::kHB7RxStreams,
                                             IsSupportTARNModelDependSwitch());
}

StreamCounts CQD4Transporter::GetStreamCounts() const {
    // The order is positional: 2 transmit, 23 receive in total, 5 of them on the HB7 and 18 per
    // LQ6.
    return {qd4::kTxStreams, qd4::kRxStreams, qd4::kHB7RxStreams, qd4::kRxStreamsPerLQ6};
}

OSStatus CQD4Transporter::Initialize() {
    // Locked outside the try, so the mutex is still held while a handler runs Terminate.
    std::lock_guard model(m_modelMutex);
    try {
        BuildDeviceModel();
        UInt32 rate = 0;
        RaiseOnFailure(GetSFC(false, 1, &rate));
        // Transmit stream 1, the audio stream, decides the class: 48000 is still single rate,
        // 88200 is double.
        m_bDoubleRate = qd4::IsDoubleRate(rate);

        const bool changed = InitializeStoredState();
        bool valid = false;
        RaiseOnFailure(InitTableCheckValidity(&valid));
        if (valid) {
            for (UInt32 i = 0; i < m_numLQ6; ++i) RaiseOnFailure(SetAutoChannelReset(i, true, true));
        } else {
            // This hook does nothing here, so an invalid table only skips the automatic channel
            // reset and the claim goes on.
            InitTableMarkCorruption();
        }
        SettleOutputStreams(changed);
        // The status is dropped, so a failure reported here does not end the claim.
        SetMWC_S_PollingEnable(true);
        m_initialized = true;
        // Goes before the sequence count, which is derived from the output map's selection.
        SetMonitorChannelProperties(rate);
        SetOutputSequencesFromChanMask();
        return noErr;
    } catch (ETarnCode code) {
        // Any step above may have thrown, so Terminate has to cope with a partly built model.
        Terminate();
        return static_cast<OSStatus>(code);
    } catch (...) {
        Terminate();
        // An exception of any other type, such as std::runtime_error, carries no status and is
        // reported as kBadState.
        return kBadState;
    }
}
