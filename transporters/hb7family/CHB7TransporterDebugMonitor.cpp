// CHB7Transporter::DebugMonitor: the TX control monitor thread, the names of the TX control states and the
// one-shot print of the Tarn-space status registers.
#include "CHB7TransporterDebugMonitor.h"

#include "ByteOrder.h"
#include "HB7AddressMap.h"
#include "LQ6RegisterMap.h"
#include "PlatformClock.h"
#include "TarnTrace.h"
#include "UTimer.h"

using namespace hb7;

namespace {

// The pause is counted from the end of a pass, so the real period is one millisecond plus the time
// the device reads take.
constexpr std::uint64_t kPassIntervalUs = 1000;
// The status registers read twice, this far apart, so the second read shows what the first one latched.
constexpr UInt32 kStatusSettleMs = 100;

struct TxControlName {
    unsigned char state;
    const char* name;
};
// Only an exact match has a name. Apart from 0 and 1, a state here is bit 0 plus one further bit,
// as 5 is 1 + 4 and 33 is 1 + 32; a value with two further bits, such as 7, has no row and is
// shown as UNKNOWN.
constexpr TxControlName kTxControlNames[] = {
    {0, "TX_STATUS_STOP"},
    {1, "TX_STATUS_TX"},
    {3, "TX_STATUS_SUSPEND_TXWC"},
    {5, "TX_STATUS_SUSPEND_SYTPLL"},
    {9, "TX_STATUS_TX_WAIT"},
    {17, "TX_STATUS_SUSPEND_DEVICE"},
    {33, "TX_STATUS_SUSPEND_WC_RANGE"},
};

struct StatusByte {
    UInt32 offset;
    const char* label;
};
constexpr StatusByte kStatusBytes[] = {
    {0x130, "MIDIFrmErr: "},
    {0x131, "UnlckStatus: "},
    {0x132, "SRC_P: "},
    {0x133, "ZKMode: "},
};

}  // namespace

const char* decodeTarnTXControlState(unsigned char state) {
    for (const TxControlName& entry : kTxControlNames)
        if (entry.state == state) return entry.name;
    return "UNKNOWN";
}

// If a first read fails, its byte stays 0 from the field's initializer, and a later pass that
// reads another value reports a change from 0.
CHB7Transporter::DebugMonitor::DebugMonitor(CHB7Transporter* owner) : m_owner(owner) { updateCachedTrnaTXControl(); }

CHB7Transporter::DebugMonitor::~DebugMonitor() {
    {
        // The flag is set under the mutex that run() holds between testing it and going to sleep.
        // Without the lock the notification could fall into that gap and be lost, and the join
        // would last until the interval ran out.
        std::lock_guard lock(m_wakeMutex);
        m_stop.store(true);
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

// A second call while the thread exists does nothing; assigning to a joinable std::thread would
// end the program.
void CHB7Transporter::DebugMonitor::start() {
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
}

// A failed read leaves the former value in place, so a bus error is not reported as a change of
// state.
void CHB7Transporter::DebugMonitor::updateCachedTrnaTXControl() {
    std::lock_guard model(m_owner->m_modelMutex);
    UInt8 txControl = m_lastTxControl;
    if (m_owner->GetTARNTxControlRegister(&txControl) == noErr) m_lastTxControl = txControl;
    // Read past LQ6 0's register cache: the enabler's thread owns that cache.
    if (m_owner->GetLQ6(0) != nullptr) {
        UInt8 rxState = 0;
        UInt32 size = 1;
        // The size goes in as the bytes wanted and comes back as the bytes read; the state is
        // taken only when exactly one arrived.
        if (m_owner->ReadBlockWithRetry(m_owner->GetAddressCoreLQ6(0) + lq6::reg::kRxEnable, &size, &rxState) ==
                noErr &&
            size == 1)
            m_lastLQ6RxState = rxState;
    }
}

void CHB7Transporter::DebugMonitor::reportRegisterChanges() {
    // The old values are copied first because the update overwrites the fields they are compared
    // with.
    const UInt8 oldTxControl = m_lastTxControl;
    const UInt8 oldRxState = m_lastLQ6RxState;
    updateCachedTrnaTXControl();
    if (m_lastTxControl != oldTxControl)
        TarnTrace("TarnTXControl State Change: Was %s Now %s\n", decodeTarnTXControlState(oldTxControl),
                  decodeTarnTXControlState(m_lastTxControl));
    if (m_lastLQ6RxState != oldRxState)
        TarnTrace("LQ6 RX State chang: was %u Now %u\n", static_cast<unsigned>(oldRxState),
                  static_cast<unsigned>(m_lastLQ6RxState));
}

// The wait follows the platform clock: in virtual time the next pass comes when the clock has moved a
// millisecond, and a stop request ends the wait at once.
void CHB7Transporter::DebugMonitor::run() {
    while (!m_stop.load()) {
        reportRegisterChanges();
        m_passes.fetch_add(1);
        // The mutex is taken only for the wait, not for the pass, so the destructor can set the
        // stop flag while device reads are still going on.
        std::unique_lock lock(m_wakeMutex);
        platform::Clock::waitUntilUs(lock, m_wake, platform::Clock::nowUs() + kPassIntervalUs,
                                     [this] { return m_stop.load(); });
    }
}

void CHB7Transporter::DebugTarnSpaceregisters() {
    if (!IsUnderControl()) return;
    // The value is assigned even when the read fails or is short; the result alone tells whether
    // it counts.
    const auto readQuadlet = [this](UInt32 offset, UInt32* value) {
        UInt8 bytes[4] = {};
        UInt32 size = sizeof bytes;
        const OSStatus status = ReadBlockWithRetry(GetAddressTARNSpace() + offset, &size, bytes);
        *value = QuadletFromBusBytes(bytes);
        return status == noErr && size == sizeof bytes;
    };
    UInt32 asyncStatus = 0;
    UInt32 dataError = 0;
    readQuadlet(kTarnAsyncStatus, &asyncStatus);
    readQuadlet(kTarnDataError, &dataError);
    UTimer::Wait(kStatusSettleMs);
    const bool asyncRead = readQuadlet(kTarnAsyncStatus, &asyncStatus);
    const bool dataRead = readQuadlet(kTarnDataError, &dataError);
    TarnTrace("Async Status: %u%s\n", static_cast<unsigned>(asyncStatus), asyncRead ? "" : "Error!");
    TarnTrace("Data Error: %u%s\n", static_cast<unsigned>(dataError), dataRead ? "" : "Error!");
    for (const StatusByte& entry : kStatusBytes) {
        UInt8 value = 0;
        UInt32 size = 1;
        const bool read = ReadBlockWithRetry(GetAddressTARNSpace() + entry.offset, &size, &value) == noErr && size == 1;
        TarnTrace("%s%u%s\n", entry.label, static_cast<unsigned>(value), read ? "" : "Error!");
    }
}
