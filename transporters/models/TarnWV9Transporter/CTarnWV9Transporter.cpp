// CTarnWV9Transporter: construction, the simple hooks, the default records, building the device model and the
// init-table hooks.
#include "CTarnWV9Transporter.h"

#include <mutex>

#include "CHB7.h"
#include "CLQ6.h"
#include "CTarnWV9TrInitTable.h"
#include "HB7ChipFailure.h"
#include "HB7OutputPort.h"
#include "HB7Status.h"
#include "IApplicationProperties.h"
#include "TarnRunLoopPost.h"
#include "WV9Tables.h"

using namespace hb7;

CTarnWV9Transporter::CTarnWV9Transporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject,
                                         VelmorTarn::Subject* subject,
                                         VelmorTarn::IApplicationProperties* applicationProperties)
    : CHB7CustomTransporter(bus, deviceObject, subject, applicationProperties),
      m_pollingThread(std::make_unique<PollingThead>(this)),
      m_serialRxThread(std::make_unique<SerialRXThread>(this, &m_serialRxSemaphore)) {
    // The receive thread waits until the first packet is signalled.
    m_serialRxSemaphore.tryAcquire();
    // Host counts are handed to the thread that creates the transporter, which runs the enabler's run loop.
    m_enablerRunLoop = CFRunLoopGetCurrent();
    m_enablerWork = TarnRunLoopPostSourceCreate();
    if (m_enablerWork != nullptr) CFRunLoopAddSource(m_enablerRunLoop, m_enablerWork, kCFRunLoopDefaultMode);
    if (applicationProperties != nullptr)
        m_bForceMaxDeviceOutputChannels = applicationProperties->getValue("ForceMaxDeviceOutputChannels") == "1";
    setupPlugHALIDMaps();
    m_propertyList.addPropertySet(m_CTarnWV9PropertyTable, m_numCTarnWV9Properties, &m_wv9PropertyDispatch);
    m_inputChannelMap.setMaxChanCount('A', m_counts.audioIn);
    m_inputChannelMap.setSelChanCount('A', m_counts.audioIn);
    m_outputChannelMap.setMaxChanCount('A', m_counts.audioOut);
    m_outputChannelMap.setSelChanCount('A', m_counts.audioOut);
    SetOutputSequencesFromChanMask();  // -17 before the claim; Initialize sets the count
}

CTarnWV9Transporter::~CTarnWV9Transporter() {
    m_propertyList.removePropertySet(m_CTarnWV9PropertyTable);
    tellThreadsToQuit();
    waitForThreadsToQuit();
    // The serial space's handler holds this transporter: the space goes with it, whoever released the claim.
    ClearSerialPortAddress();
    if (m_enablerWork != nullptr) {
        // Work still queued refers to this transporter and is dropped with the source and the queue.
        CFRunLoopRemoveSource(m_enablerRunLoop, m_enablerWork, kCFRunLoopDefaultMode);
        CFRunLoopSourceInvalidate(m_enablerWork);
        CFRelease(m_enablerWork);
    }
}

// --- Claim ---

OSStatus CTarnWV9Transporter::SetEnablerAddress() {
    std::lock_guard model(m_modelMutex);
    m_claiming = true;
    const OSStatus status = CHB7CustomTransporter::SetEnablerAddress();
    m_claiming = false;
    if (status == noErr && !m_bSerialConfigured.load() && !m_pollingThread->isRunning()) m_pollingThread->start();
    return status;
}

OSStatus CTarnWV9Transporter::ClearEnablerAddress() {
    // Before the model mutex, which the threads take. A claim that gives itself up holds the mutex already: the
    // threads are then only told to quit, and the release the enabler makes after a failed claim joins them.
    tellThreadsToQuit();
    if (!m_claiming) waitForThreadsToQuit();
    std::lock_guard model(m_modelMutex);
    Terminate();
    m_bSerialConfigured.store(false);
    ClearSerialPortAddress();
    return CHB7CustomTransporter::ClearEnablerAddress();
}

OSStatus CTarnWV9Transporter::Close() {
    if (GetOpenCount() <= 1) {
        tellThreadsToQuit();
        waitForThreadsToQuit();
    }
    return CHB7CustomTransporter::Close();
}

OSStatus CTarnWV9Transporter::GetNodeType(UInt32* type) {
    *type = wv9::kNodeType;
    return noErr;
}

UInt32 CTarnWV9Transporter::GetMaxTxAudio() const { return wv9::kMaxTxAudio; }
UInt32 CTarnWV9Transporter::GetMaxRxAudio() const { return wv9::kMaxRxAudio; }
UInt32 CTarnWV9Transporter::GetOverHeadDefault() const { return wv9::kOverheadDefault; }

const CHB7CustomTransporter::DefaultParameters& CTarnWV9Transporter::GetDefaultParameters() const {
    return wv9::kDefaultParamVTR05;
}
const hb7::DefaultHB7Options& CTarnWV9Transporter::GetDefaultHB7Options() const {
    return hb7::kDefaultHB7OptionsVTR05;  // the family's, as every board with LQ6 chips
}
const hb7::DefaultLQ6Options& CTarnWV9Transporter::GetDefaultLQ6Options() const { return wv9::kDefaultLQ6Options; }
const CHB7CustomTransporter::DefaultCustomParams& CTarnWV9Transporter::GetDefaultPADICustomParams() const {
    return wv9::kDefaultPADMICustomParams;
}

OSStatus CTarnWV9Transporter::RestoreWholeParameters(const void* data, UInt32 size) {
    if (data != nullptr && size != 0) return kNotSupported;
    // The recovery reboots the board and gives the claim up: the threads that reach the board end first. When
    // the board is still ours afterwards (the recovery failed early) they are started again.
    tellThreadsToQuit();
    waitForThreadsToQuit();
    const OSStatus status = RecoverDefaultParametersCustom();
    if (IsUnderControl()) {
        if (!m_bSerialConfigured.load()) m_pollingThread->start();
        std::lock_guard model(m_modelMutex);
        if (m_serialAddressSpace != nullptr) m_serialRxThread->start();
    }
    return status;
}

// --- Init-table hooks ---

OSStatus CTarnWV9Transporter::InitializeInitTable() {
    if (OSStatus status = CHB7CustomTransporter::InitializeInitTable(); status != noErr) return status;
    if (auto* table = dynamic_cast<CTarnWV9TrInitTable*>(m_initTable.get())) {
        UInt8 port = 0;
        if (OSStatus status = ReadOutputPort(&port); status != noErr) return status;
        table->SetWordClockMaster((port & hb7::kPortMaster) != 0);
    }
    return noErr;
}

OSStatus CTarnWV9Transporter::SetWordClockMasterOnInitTable(bool master) {
    auto* table = dynamic_cast<CTarnWV9TrInitTable*>(m_initTable.get());
    return table != nullptr ? table->SetWordClockMaster(master) : kParamError;
}

OSStatus CTarnWV9Transporter::SetDetectionFastOnInitTable(bool fast) {
    auto* table = dynamic_cast<CTarnWV9TrInitTable*>(m_initTable.get());
    return table != nullptr ? table->SetDetectionFast(fast) : kParamError;
}

OSStatus CTarnWV9Transporter::InitTableMarkCorruption() {
    m_initTableCorrupted = true;
    return noErr;
}

OSStatus CTarnWV9Transporter::InitTableClearCorruption() {
    m_initTableCorrupted = false;
    return noErr;
}

// --- Building the device model: with the host's counts as they are now ---

OSStatus CTarnWV9Transporter::Initialize() {
    std::lock_guard model(m_modelMutex);
    try {
        Terminate();
        SetupVersionString();
        CheckLQ6s();
        m_model = m_numLQ6 > 0 ? kModelVTR05 : IsDRQ3() ? kModelDRQ3 : kModelVTR04;
        InitializeVariable();

        UInt64 lq6Addresses[kMaxLQ6] = {};
        for (UInt32 i = 0; i < m_numLQ6; ++i) lq6Addresses[i] = GetAddressCoreLQ6(i);
        m_initTable = std::make_unique<CTarnWV9TrInitTable>(m_model, m_numLQ6, GetAddressCoreOutputPort(),
                                                            GetAddressCoreHB7(), lq6Addresses, GetAddressTARNSpace(),
                                                            wv9::kTxStreams, m_counts.audioIn, m_counts.midiIn);
        RaiseOnFailure(InitTableRead());

        m_hb7 = std::make_unique<CHB7>(this);
        m_lq6 = std::make_unique<std::unique_ptr<CLQ6>[]>(m_numLQ6);
        for (UInt32 i = 0; i < m_numLQ6; ++i) m_lq6[i] = std::make_unique<CLQ6>(this, i);
        m_numOutputStreams = wv9::kTxStreams;
        SetReceiveStreamCounts();

        // The device may carry more audio sequences than the host has outputs.
        UInt32 max = 0, current = 0;
        if (GetMaxSequences(false, wv9::kTxAudioStream, wv9::kAudio, &max) == noErr &&
            CHB7CustomTransporter::GetNumSequences(false, wv9::kTxAudioStream, wv9::kAudio, &current) == noErr &&
            current > max)
            CHB7CustomTransporter::SetNumSequences(false, wv9::kTxAudioStream, wv9::kAudio, max);

        bool restartOutput = InitializeStoredState();
        bool valid = false;
        RaiseOnFailure(InitTableCheckValidity(&valid));
        if (valid) {
            for (UInt32 i = 0; i < m_numLQ6; ++i) RaiseOnFailure(SetAutoChannelReset(i, true, true));
        } else {
            InitTableMarkCorruption();
        }
        if (m_halEEPROMVersion <= wv9::kLegacyHALEEPROMVersion) {
            Stop(true);
            Stop(false);
            for (UInt32 n = 0; n < m_numOutputStreams; ++n) {
                SetBlockingMode(n, true, true);
                SetOutputTransferDelay(n, wv9::kLegacyTransferDelay, true);
            }
            restartOutput = false;
        }
        if (restartOutput) {
            for (UInt32 n = 0; n < m_numOutputStreams; ++n) UpdateTARNBandwidthRequest(n);
            if (Stop(false) == noErr) Start(false);
        }
        SetOutputSequencesFromChanMask();
        m_initialized = true;
        // The output's sequences are part of the model the plugs are read from: a claim that cannot set them
        // fails as a whole and is tried again, rather than listing the plugs of a half-set board.
        RaiseOnFailure(SetOutputSequencesFromChanMask());
        return noErr;
    } catch (ETarnCode code) {
        Terminate();
        return static_cast<OSStatus>(code);
    } catch (...) {
        Terminate();
        return kBadState;
    }
}

// The family's receive-stream counts follow the host's: its MIDI inputs on the HB7, its audio inputs on the LQ6.
void CTarnWV9Transporter::SetReceiveStreamCounts() {
    m_numHB7InputStreams = m_counts.midiIn;
    m_numInputStreamsPerLQ6 = m_counts.audioIn;
    m_numInputStreams = UInt32{m_counts.midiIn} + m_counts.audioIn;
}
