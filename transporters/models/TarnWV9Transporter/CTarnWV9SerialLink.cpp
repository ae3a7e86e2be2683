// CTarnWV9Transporter: the serial link to the host instrument. The polling thread waits for the host to enable
// the link; the serial port's claim points the board at a space on this computer; the write handler copies each
// packet and wakes the receive thread, which takes the packet's fields and rewrites the configuration-ROM image.
// What touches the interface's spaces, changes the device model or makes device objects (the serial port's
// claim, the host's counts, the board's restart) is handed to the enabler's thread, where it waits while a worker
// has the enabler's objects.
#include <cstring>
#include <mutex>

#include "C1394Bus.h"
#include "C1394Device.h"
#include "C1394Interface.h"
#include "CSRROMImage.h"
#include "CSerialPacket.h"
#include "CTarnWV9Transporter.h"
#include "EnablerLoan.h"
#include "HB7Status.h"
#include "PlatformClock.h"
#include "TarnRunLoopPost.h"
#include "TarnTrace.h"

using namespace hb7;
namespace board = wv9::board;

namespace {

constexpr UInt64 kOffsetMask = 0x0000FFFFFFFFFFFFull;
constexpr UInt64 kUsPerMs = 1000;

bool IsFree(UInt64 address) { return (address >> 48) == 0xFFFF; }

// Why a valid packet is not a report the board's host can make, or null when it is one.
const char* ImpossibleReport(const CSerialPacket& packet, const wv9::SHostConfiguration& host,
                             wv9::EHostFields taken) {
    if (!packet.IsValid()) return nullptr;  // takes nothing
    if (!packet.IsWhole()) return "the packet arrived shorter than its byte count";
    if (taken >= wv9::EHostFields::kPlugCounts &&
        !wv9::FitsTheBoard({host.numAudioIn, host.numAudioOut, host.numMIDIIn, host.numMIDIOut}))
        return "channel counts the board cannot carry";
    return nullptr;
}

}  // namespace

// --- Threads ---

void CTarnWV9Transporter::PollingThead::quit() {
    {
        std::lock_guard lock(m_wakeMutex);
        WV9WorkerThread::quit();
    }
    m_wake.notify_all();
}

void CTarnWV9Transporter::PollingThead::run() {
    while (!quitRequested()) {
        bool enabled = false;
        if (m_owner->IsSerialCommunicationEnabled(&enabled) != noErr) return;
        if (enabled) {
            // The serial space is allocated on the interface, whose spaces and write handlers belong to the
            // enabler's thread: the claim runs there.
            CTarnWV9Transporter* owner = m_owner;
            owner->PostToEnablerThread([owner] { owner->StartSerialCommunication(); });
            return;
        }
        std::unique_lock lock(m_wakeMutex);
        platform::Clock::waitUntilUs(lock, m_wake, platform::Clock::nowUs() + board::kPollingPeriodMs * kUsPerMs,
                                     [this] { return quitRequested(); });
    }
}

void CTarnWV9Transporter::SerialRXThread::run() {
    while (!quitRequested()) {
        m_semaphore->acquire();
        if (quitRequested()) return;
        // The handler may overwrite its copy with the next packet as soon as the lock is free: work on our own.
        wv9::SSerialRxPacket packet;
        {
            std::lock_guard model(m_owner->m_modelMutex);
            packet = m_owner->m_serialRxPacket;
        }
        m_owner->SerialRxBody(packet.length, packet.data);
    }
}

void CTarnWV9Transporter::tellThreadsToQuit() {
    m_pollingThread->quit();
    m_serialRxThread->quit();
    m_serialRxSemaphore.release();
}

void CTarnWV9Transporter::waitForThreadsToQuit() {
    m_pollingThread->wait();
    m_serialRxThread->wait();
    m_serialRxSemaphore.tryAcquire();
}

void CTarnWV9Transporter::PostToEnablerThread(std::function<void()> work) {
    if (m_enablerWork == nullptr) return;
    {
        std::lock_guard queue(m_enablerQueueMutex);
        m_enablerQueue.push_back(std::move(work));
    }
    TarnRunLoopSourcePost(m_enablerWork, [this] { RunEnablerWork(); });
}

void CTarnWV9Transporter::RunEnablerWork() {
    // Refused while a worker has the enabler's objects: this post comes again when the loan ends.
    const VelmorTarn::EnablerTurn turn(m_enablerWork, [this] { RunEnablerWork(); });
    if (!turn.taken()) return;
    // One piece per post, as the run loop runs posted work: a piece that throws leaves the others to their posts.
    std::function<void()> work;
    {
        std::lock_guard queue(m_enablerQueueMutex);
        if (m_enablerQueue.empty()) return;
        work = std::move(m_enablerQueue.front());
        m_enablerQueue.pop_front();
    }
    work();
}

// --- Registers ---

UInt64 CTarnWV9Transporter::GetAddressHostResetMonitorCore() const {
    return GetAddressCoreSpace() + board::kHostResetMonitor;
}
UInt64 CTarnWV9Transporter::GetAddressTARNSerialPort1DataAddress() const {
    return GetAddressTARNSpace() + board::kSerialPort1DataAddress;
}
UInt64 CTarnWV9Transporter::GetAddressTARNSerialPort1DataOut() const {
    return GetAddressTARNSpace() + board::kSerialPort1DataOut;
}

OSStatus CTarnWV9Transporter::IsSerialCommunicationEnabled(bool* enabled) {
    UInt8 monitor = 0;
    UInt32 size = 1;
    if (OSStatus status = ReadBlockWithRetry(GetAddressHostResetMonitorCore(), &size, &monitor); status != noErr)
        return status;
    if (size != 1) return kShortRead;
    *enabled = (monitor & board::kHostSerialEnabled) != 0;
    return noErr;
}

// --- Claim of the serial port ---

OSStatus CTarnWV9Transporter::StartSerialCommunication() {
    std::lock_guard model(m_modelMutex);
    if (OSStatus status = SetSerialPortAddress(); status != noErr) return status;
    UInt32 count = 1;
    const UInt8 request = wv9::kRequestConfiguration;
    const OSStatus status = OutputPortSend(1, &count, &request);
    if (status != noErr) ClearSerialPortAddress();
    return status;
}

OSStatus CTarnWV9Transporter::SetSerialPortAddress() {
    std::lock_guard model(m_modelMutex);
    OSStatus status = kNotUnderControl;
    bool claimed = false;
    if (m_owned && IsUnderControl()) {
        UInt16 busID = 0, node = 0;
        UInt32 generation = 0;
        status = m_bus->GetBusID(&busID, &generation);
        if (status == noErr) status = m_bus->GetLocalDevice()->GetNodeID(&node, &generation);
        const UInt16 nodeID = static_cast<UInt16>(node | (busID << 6));
        // A swap of the free value with itself changes nothing and answers what the register holds.
        UInt64 current = board::kFreeSerialAddress;
        if (status == noErr)
            status = CompareAndSwapWithRetry(GetAddressTARNSerialPort1DataAddress(), board::kFreeSerialAddress,
                                             board::kFreeSerialAddress, &current);
        if (status == noErr && IsFree(current)) {
            C1394Interface* computer = m_bus->GetInterfacePtr();
            if (m_serialAddressSpace == nullptr) {
                status = computer->AllocateAddressSpace(wv9::kSerialSpaceBytes, &CTarnWV9Transporter::SerialRx, this,
                                                        &m_serialAddressSpace);
                if (status != noErr) m_serialAddressSpace = nullptr;
                if (status == noErr) status = computer->AddressSpaceGetAddress(m_serialAddressSpace, &m_serialAddress);
            }
            if (status == noErr) {
                m_serialAddress = (UInt64{nodeID} << 48) | (m_serialAddress & kOffsetMask);
                UInt64 previous = 0;
                status = CompareAndSwapWithRetry(GetAddressTARNSerialPort1DataAddress(), current, m_serialAddress,
                                                 &previous);
                if (status == noErr && !IsFree(previous)) status = kNotUnderControl;
                claimed = status == noErr;
            }
        } else if (status == noErr) {
            claimed = m_serialAddressSpace != nullptr && current == m_serialAddress;
            if (!claimed) status = kNotUnderControl;
        }
        if (!claimed) {
            if (m_serialAddressSpace != nullptr) m_bus->GetInterfacePtr()->DisposeAddressSpace(m_serialAddressSpace);
            m_serialAddressSpace = nullptr;
            m_serialAddress = board::kFreeSerialAddress;
        }
    }
    if (!m_serialRxThread->isRunning()) m_serialRxThread->start();
    return status;
}

OSStatus CTarnWV9Transporter::ClearSerialPortAddress() {
    std::lock_guard model(m_modelMutex);
    if (m_serialAddressSpace == nullptr) return noErr;
    if (m_owned && IsUnderControl()) {
        UInt64 previous = 0;
        const OSStatus status = CompareAndSwapWithRetry(GetAddressTARNSerialPort1DataAddress(), m_serialAddress,
                                                        board::kFreeSerialAddress, &previous);
        if (status != noErr) TarnTrace("CTarnWV9Transporter::ClearSerialPortAddress() status = %d\n", status);
    }
    const OSStatus status = m_bus->GetInterfacePtr()->DisposeAddressSpace(m_serialAddressSpace);
    m_serialAddressSpace = nullptr;
    m_serialAddress = board::kFreeSerialAddress;
    return status;
}

// --- Sending ---

OSStatus CTarnWV9Transporter::OutputPortSend(UInt32 port, UInt32* count, const UInt8* data) {
    if (port == 0) return CTransporter::OutputPortSend(port, count, data);
    if (port != 1) return kParamError;
    if (!IsUnderControl()) return kNotUnderControl;
    const UInt32 total = *count;
    *count = 0;
    while (*count < total) {
        const UInt32 asked = std::min(total - *count, board::kSerialDataOutPiece);
        UInt32 size = asked;
        if (OSStatus status = m_device.WriteBlock(GetAddressTARNSerialPort1DataOut(), &size, data + *count, nullptr);
            status != noErr)
            return status;
        *count += std::min(size, asked);
        if (size < asked) break;
    }
    return noErr;
}

// --- Receiving ---

void CTarnWV9Transporter::SerialRx(IEEE1394AddressSpace* space, UInt16, UInt16, UInt64 address, UInt32 length,
                                   const UInt8* data, void* context) {
    auto* self = static_cast<CTarnWV9Transporter*>(context);
    if (self == nullptr || space == nullptr) return;
    {
        std::lock_guard model(self->m_modelMutex);
        if (space != self->m_serialAddressSpace ||
            !wv9::TakeSerialRxWrite(self->m_serialAddress, address, length, data, &self->m_serialRxPacket))
            return;
    }
    self->m_serialRxSemaphore.release();
}

wv9::SHostConfiguration CTarnWV9Transporter::GetHostConfiguration() {
    std::lock_guard model(m_modelMutex);
    wv9::SHostConfiguration host = m_host;
    host.numAudioIn = m_counts.audioIn;
    host.numAudioOut = m_counts.audioOut;
    host.numMIDIIn = m_counts.midiIn;
    host.numMIDIOut = m_counts.midiOut;
    host.sfcMask = m_motherSFCMask;
    return host;
}

void CTarnWV9Transporter::TakeHostFields(const wv9::SHostConfiguration& host, wv9::EHostFields taken) {
    using wv9::EHostFields;
    std::lock_guard model(m_modelMutex);
    // A text value cut short keeps what it copied, as the packet's reader leaves it.
    std::memcpy(m_host.version, host.version, sizeof m_host.version);
    std::memcpy(m_host.moduleName, host.moduleName, sizeof m_host.moduleName);
    if (taken >= EHostFields::kVersion) TarnTrace("Mother.version = %s\n", m_host.version);
    if (taken >= EHostFields::kModuleID) {
        m_host.moduleID = host.moduleID;
        TarnTrace("Mother.moduleID = 0x%06X\n", static_cast<unsigned>(m_host.moduleID));
    }
    if (taken >= EHostFields::kModuleName)
        TarnTrace("Mother.ModuleName = %s\n", wv9::ModuleNameText(m_host).c_str());
    if (taken >= EHostFields::kPlugCounts) {
        const wv9::HostCounts counts = {host.numAudioIn, host.numAudioOut, host.numMIDIIn, host.numMIDIOut};
        TarnTrace("Mother.Audio(I/O):MIDI(I/O) = %u/%u:%u/%u\n", unsigned{counts.audioIn}, unsigned{counts.audioOut},
                  unsigned{counts.midiIn}, unsigned{counts.midiOut});
        // The device model and the subject belong to the enabler's thread.
        PostToEnablerThread([this, counts] { ApplyHostCounts(counts); });
    }
    if (taken >= EHostFields::kSFCMask) {
        m_motherSFCMask = host.sfcMask;
        TarnTrace("Mother.GetSFCList = 0x%02X\n", unsigned{host.sfcMask});
    }
}

void CTarnWV9Transporter::SerialRxBody(UInt32 length, const UInt8* data) {
    const CSerialPacket packet(length, data);
    TarnTrace("%s", wv9::FormatPacketDump(length, data).c_str());
    wv9::SHostConfiguration host = GetHostConfiguration();
    const wv9::EHostFields taken = wv9::ApplyHostPacket(packet, host);
    // A report the board's host cannot make (counts beyond the board, a packet cut short) is suspect as a whole:
    // none of it is taken, the host's identity does not reach the configuration ROM and the board is not
    // restarted.
    if (const char* why = ImpossibleReport(packet, host, taken)) {
        TarnTrace("CTarnWV9Transporter::SerialRxBody() refused the host's report of %u/%u:%u/%u channels: %s\n",
                  unsigned{host.numAudioIn}, unsigned{host.numAudioOut}, unsigned{host.numMIDIIn},
                  unsigned{host.numMIDIOut}, why);
        return;
    }
    TakeHostFields(host, taken);
    if (taken < wv9::EHostFields::kAll) return;

    wv9::SRewriteResult rewrite{};
    {
        std::lock_guard model(m_modelMutex);
        ROMImageIO io(*this);
        rewrite = wv9::RewriteCSRROMImage(io, m_host.moduleID, m_host.moduleName);
    }
    if (rewrite.outcome == wv9::ERewrite::kNotRecognised) return;
    m_bSerialConfigured.store(true);
    // The restart makes device objects and searches the bus, which belong to the enabler's thread.
    if (rewrite.outcome == wv9::ERewrite::kUpdated && rewrite.written) PostToEnablerThread([this] { ResetBoard(); });
}
