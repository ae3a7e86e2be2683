// CRJ6Transporter: construction, the simple hooks, the default records, the output-port bits and Initialize.
#include "CRJ6Transporter.h"

#include "CRJ6TrInitTable.h"
#include "ETarnException.h"
#include "HB7ChipFailure.h"
#include "HB7ModelOutputPort.h"
#include "HB7Status.h"
#include "IApplicationProperties.h"
#include "RJ6Tables.h"

using namespace hb7;

// Prepares the RJ6's properties, channel maps and plug identifiers at construction, then completes
// them against the real device in Initialize. The constructor can only assume single-rate limits,
// because the device's rate is not read until the claim. Initialize runs the family's sequence,
// reads the rate of transmit stream 1 and fits the maps and sequences to it, giving the device up
// again if either step fails. The init table made by CreateInitTable is later reached by casting
// m_initTable back to the RJ6's type.
CRJ6Transporter::CRJ6Transporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                                 VelmorTarn::IApplicationProperties* applicationProperties)
    : CHB7CustomTransporter(bus, deviceObject, subject, applicationProperties),
      m_inputChannelMap(rj6::kConnectionOrder),
      m_outputChannelMap(rj6::kConnectionOrder) {
    // The family's default overhead is the RJ6's own.
    m_defaultOverhead = rj6::kOverheadDefault;
    // Only the exact text "1" turns the option on. Without application properties the flag keeps
    // its initial value.
    if (applicationProperties != nullptr)
        m_bForceMaxDeviceOutputChannels = applicationProperties->getValue("ForceMaxDeviceOutputChannels") == "1";
    // The list is given a pointer to a member of this object, so the destructor has to take the
    // set out again.
    m_propertyList.addPropertySet(m_CRJ6PropertyTable, m_numCRJ6Properties, &m_propertyDispatch);
    for (ChannelMap* map : {&m_inputChannelMap, &m_outputChannelMap}) {
        // Limits go in before the selection that must fit within them. Only 'A' channels are
        // selected here.
        map->setMaxChanCount('A', rj6::kAChannels);
        map->setMaxChanCount('S', rj6::kSChannels);
        map->setMaxChanCount('D', rj6::kSingleRate.dChannels);
        map->setSelChanCount('A', rj6::kAChannels);
    }
    if (m_bForceMaxDeviceOutputChannels) m_outputChannelMap.setSelChanCount('A', rj6::kAChannels);
    SetOutputSequencesFromChanMask();  // -17 before the claim; Initialize sets the count
    setupPlugHALIDMaps();
}

// The table's address identifies the set to remove, so it must be the same one the constructor
// added.
CRJ6Transporter::~CRJ6Transporter() { m_propertyList.removePropertySet(m_CRJ6PropertyTable); }

OSStatus CRJ6Transporter::GetNodeType(UInt32* type) {
    *type = rj6::kNodeType;
    return noErr;
}

// These maxima are the single-rate ones whatever rate the device runs at; the limits for a given
// rate are applied in the channel maps.
UInt32 CRJ6Transporter::GetMaxTxAudio() const { return rj6::kSingleRate.txAudio; }
UInt32 CRJ6Transporter::GetMaxRxAudio() const { return rj6::kSingleRate.rxStreams; }
UInt32 CRJ6Transporter::GetOverHeadDefault() const { return rj6::kOverheadDefault; }

const CHB7CustomTransporter::DefaultParameters& CRJ6Transporter::GetDefaultParameters() const {
    return rj6::kDefaultParamVTR05;
}
const hb7::DefaultHB7Options& CRJ6Transporter::GetDefaultHB7Options() const { return rj6::kDefaultHB7OptionsVTR05; }
const hb7::DefaultLQ6Options& CRJ6Transporter::GetDefaultLQ6Options() const { return rj6::kDefaultLQ6Options; }
const CHB7CustomTransporter::DefaultCustomParams& CRJ6Transporter::GetDefaultPADICustomParams() const {
    return rj6::kDefaultPADMICustomParams;
}

// The clock type is ignored: the list is the same for either kind.
OSStatus CRJ6Transporter::GetSFCListByClockType(bool input, bool, UInt32 id, std::vector<UInt32>& rates) {
    return GetSFCList(input, id, rates);
}

OSStatus CRJ6Transporter::Get_dtPlay(UInt32 rate, UInt32* ticks) {
    // A refused rate leaves the caller's ticks untouched; every rate the RJ6 has gives 0.
    if (!rj6::IsRJ6Rate(rate)) return kParamError;
    *ticks = 0;
    return noErr;
}

OSStatus CRJ6Transporter::Get_dtHost(UInt32 rate, UInt32* ticks) {
    // As in Get_dtPlay, a refused rate writes nothing. One RJ6 rate has no host delay and the
    // others share a single value.
    if (!rj6::IsRJ6Rate(rate)) return kParamError;
    *ticks = rate == rj6::kRateWithoutHostDelay ? 0 : rj6::kHostDelayTicks;
    return noErr;
}

OSStatus CRJ6Transporter::SetEnablerAddress() { return CHB7CustomTransporter::SetEnablerAddress(); }
OSStatus CRJ6Transporter::ClearEnablerAddress() { return CHB7CustomTransporter::ClearEnablerAddress(); }

OSStatus CRJ6Transporter::RestoreWholeParameters(const void* data, UInt32 size) {
    // Only a real block is refused: 4 bytes of data give kNotSupported, while a null pointer or a
    // size of 0 asks for the defaults.
    if (data != nullptr && size != 0) return kNotSupported;
    return RecoverDefaultParametersCustom();
}

OSStatus CRJ6Transporter::InitTableMarkCorruption() {
    // Only the flag in this object changes; the init table itself is not touched.
    m_initTableCorrupted = true;
    return noErr;
}

OSStatus CRJ6Transporter::InitTableClearCorruption() {
    m_initTableCorrupted = false;
    return noErr;
}

OSStatus CRJ6Transporter::SetDetectionFastOnInitTable(bool fast) {
    // The cast gives null both when there is no table yet and when the table is of another type,
    // and either case is answered with kParamError.
    auto* table = dynamic_cast<CRJ6TrInitTable*>(m_initTable.get());
    return table != nullptr ? table->SetDetectionFast(fast) : kParamError;
}

OSStatus CRJ6Transporter::SetWordClockMasterOnInitTable(bool master) {
    auto* table = dynamic_cast<CRJ6TrInitTable*>(m_initTable.get());
    return table != nullptr ? table->SetWordClockMaster(master) : kParamError;
}

// --- The output-port byte: read and written whole, never locked ---

OSStatus CRJ6Transporter::SetDetectionFast(bool fast) { return WriteFastDetectionToOutputPort(fast); }

OSStatus CRJ6Transporter::IsDetectionFast(bool* fast) { return OutputPortHasBit(hb7::kPortFastDetect, fast); }

OSStatus CRJ6Transporter::SetWordClockMaster(bool master, UInt32* delay) {
    return WriteClockRoleToOutputPort(master, delay, hb7model::kWordClockMasterDelayMs);
}

OSStatus CRJ6Transporter::IsWordClockMaster(bool* master) {
    if (master == nullptr) return kParamError;
    UInt8 port = 0;
    // When the port cannot be read, the caller's value is left as it was.
    if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
    *master = (port & hb7::kPortNotMaster) == 0;
    return noErr;
}

// --- Building the device model ---

std::unique_ptr<CHB7TrInitTable> CRJ6Transporter::CreateInitTable(const UInt64* lq6Addresses) {
    // The layout has one LQ6 chip: a device that shows none cannot be driven as an RJ6.
    if (m_numLQ6 == 0) RaiseOnFailure(kBadState);
    return std::make_unique<CRJ6TrInitTable>(m_model, m_numLQ6, GetAddressCoreOutputPort(), GetAddressCoreHB7(),
                                             lq6Addresses, GetAddressTARNSpace(), rj6::kTxStreams,
                                             rj6::kRxStreamsPerLQ6, rj6::kHB7RxStreams);
}

// These counts come from the same constants CreateInitTable passes on, so the transporter and its
// init table agree on the layout.
hb7::StreamCounts CRJ6Transporter::GetStreamCounts() const {
    return {rj6::kTxStreams, rj6::kRxStreams, rj6::kHB7RxStreams, rj6::kRxStreamsPerLQ6};
}

OSStatus CRJ6Transporter::InitializeInitTable() {
    // The family's part runs first, and its failure ends the method before the output port is
    // read.
    if (OSStatus status = CHB7CustomTransporter::InitializeInitTable(); status != noErr) return status;
    if (auto* table = dynamic_cast<CRJ6TrInitTable*>(m_initTable.get())) {
        UInt8 port = 0;
        if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
        table->SetWordClockMaster((port & hb7::kPortSlave) == 0);
    }
    return noErr;
}

// The family's sequence with the RJ6's init table and layout, then the channel maps for the device's rate.
OSStatus CRJ6Transporter::Initialize() {
    // The lock covers the whole claim, so other code taking this mutex cannot meet a device whose
    // maps do not yet match its rate.
    std::lock_guard model(m_modelMutex);
    if (OSStatus status = CHB7CustomTransporter::Initialize(); status != noErr) return status;
    UInt32 rate = 0;
    try {
        // The status is raised as an exception and turned back into a status by the handler below,
        // which catches ETarnCode and nothing else.
        RaiseOnFailure(GetSFC(false, 1, &rate));
    } catch (ETarnCode code) {
        // The family's Initialize has already succeeded here, so its work must be undone before
        // the failure is reported.
        Terminate();
        return static_cast<OSStatus>(code);
    }
    // Set before the maps and sequences, since GetNumSequences uses this flag in its answers.
    m_bDoubleRate = rj6::IsDoubleRate(rate);
    // This call also sets the output sequences, but its status is not looked at; the call below
    // repeats that step and checks it.
    SetChannelMapAfterSFCChange(rate);
    // The output's sequences are part of the model the plugs are read from: a claim that cannot set them fails
    // as a whole and is tried again, rather than listing the plugs of a half-set device.
    if (OSStatus status = SetOutputSequencesFromChanMask(); status != noErr) {
        Terminate();
        return status;
    }
    return noErr;
}
