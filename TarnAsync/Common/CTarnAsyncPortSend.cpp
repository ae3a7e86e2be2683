// The port's send path: Output cuts a message into blocks in the send ring (on a writer thread), the send thread
// frames each block into a data packet and writes it to the device's port.
#include <algorithm>
#include <cstring>
#include <thread>

#include "AsyncPortTimings.h"
#include "C1394Device.h"
#include "CTarnAsyncPort.h"
#include "MacErrors.h"
#include "UTimer.h"

namespace tarnasync {

using namespace asyncport;

namespace {

// Marks for a block that failed before any write was tried. SendDataToPort only tests its result
// against zero, so these numbers never leave that method and a waiting caller sees E_FAIL.
constexpr SInt32 kDeviceOfflineResult = -17;
constexpr SInt32 kNoConnectionResult = -20;

}  // namespace

// Checks the message, lets a writer thread queue its blocks, and in synchronous mode then waits
// until the send thread has emptied the queue. m_outputLock admits one message at a time, so the
// blocks of two messages never mix in the ring.
TAResult CTarnAsyncPort::Output(UInt32 mode, UInt32 length, UInt8* data, UInt32 id) {
    const UInt32 blockSize = BlockSize(m_portSize);
    m_transmissionResult = 0;
    if (length == 0) return S_OK;
    if (data == nullptr || mode > kModeWithResult) return E_INVALIDARG;
    if (length > kMaxBlocks * blockSize) return E_FAIL;
    CCriticalSectionLocker outputLock(m_outputLock);
    if (!DeviceOnline()) {
        m_connectGeneration = ~UInt32{0};
        m_connected.ResetEvent();
        return E_FAIL;
    }
    if (!IsConnected()) {
        const UInt64 connected = m_lastConnectTime;
        const UInt64 reset = m_LastBusResetTime;
        // A port that is not connected is refused if it never connected or if a bus reset came at
        // or after the last connect. Otherwise the blocks are queued and SendDataToPort waits for
        // the connection.
        if (connected == ~UInt64{0} || (reset != ~UInt64{0} && reset >= connected)) {
            m_connectGeneration = ~UInt32{0};
            return E_FAIL;
        }
    }
    if (m_resetRunning) {
        m_resetFinished.ResetEvent();
        // The second look at the flag closes a gap: Reset clears it before setting the event, so a
        // reset that ended just before ResetEvent is seen here instead of being waited for
        // forever.
        if (m_resetRunning) m_resetFinished.Wait(CComSingleEvent::kInfinite);
    }
    // Clears a signal left by an earlier message before any block of this one can be sent.
    m_syncDone.ResetEvent();
    TAResult written = S_OK;
    m_writerRunning = true;
    std::thread writer([&] { written = WriteDataToSendBuffer(mode, length, data, id); });
    writer.join();
    m_writerRunning = false;
    if (written < 0) return written;
    if (written == S_FALSE) {
        // A reset stopped the writer. The flag keeps ResetSendData from reporting dropped messages
        // to the observers, and the event ends its wait.
        m_syncOutputCancelled = true;
        m_sendStopped.SetEvent();
        return S_FALSE;
    }
    if (mode != kModeSynchronous) return S_OK;
    TAResult result = S_OK;
    for (;;) {
        m_syncDone.Wait(CComSingleEvent::kInfinite);
        const SInt32 transmitted = m_transmissionResult;
        if (transmitted == S_FALSE) {
            m_syncOutputCancelled = true;
            m_sendStopped.SetEvent();
            return S_FALSE;
        }
        // A failure is kept while the loop goes on, so a later good result cannot hide it. The
        // call returns only once no records are left.
        if (transmitted < 0) result = transmitted;
        {
            CCriticalSectionLocker lock(m_lock);
            if (m_sendRecords.empty()) return result;
        }
        m_syncDone.ResetEvent();
        m_sendThread.Wake();
    }
}

// Copies the message block by block into the ring and queues one record for each. Returns S_FALSE
// when a reset stops it and E_FAIL when the send thread gave up on the message.
TAResult CTarnAsyncPort::WriteDataToSendBuffer(UInt32 mode, UInt32 length, const UInt8* data, UInt32 id) {
    TAResult result = S_OK;
    if (data == nullptr) result = E_INVALIDARG;
    const UInt32 blockSize = BlockSize(m_portSize);
    // Rounds up: with 500-byte blocks, 1200 bytes give (1200 + 499) / 500 = 3 blocks of 500, 500
    // and 200 bytes.
    const UInt32 blockCount = (length + blockSize - 1) / blockSize;
    m_abortWrite = false;
    UInt32 blockNumber = 1;
    for (UInt32 done = 0; result == S_OK && done < length;) {
        m_room.Wait(CComSingleEvent::kInfinite);
        // Tested before m_abortWrite because ResetSendData sets both flags, and a reset must end
        // in S_FALSE, not E_FAIL.
        if (m_stopWriting) {
            m_room.ResetEvent();
            result = S_FALSE;
            break;
        }
        if (m_abortWrite) {
            result = E_FAIL;
            break;
        }
        const UInt32 n = std::min(length - done, blockSize);
        CCriticalSectionLocker lock(m_lock);
        if (m_freeSendBytes < n) {
            // The gate is closed under the lock that GetNextSendDataInfo holds while it frees
            // space and opens it, so no wakeup is lost. The send thread is woken because only it
            // can make room.
            m_room.ResetEvent();
            m_sendThread.Wake();
            continue;
        }
        // A block may wrap: with 300 bytes left before the ring's end, a 500-byte block puts 300
        // there and 200 at the start, and the write position becomes 200.
        const UInt32 first = std::min(n, kSendRingBytes - m_sendWritePosition);
        std::memcpy(m_sendRing + m_sendWritePosition, data + done, first);
        std::memcpy(m_sendRing, data + done + first, n - first);
        m_sendWritePosition = (m_sendWritePosition + n) % kSendRingBytes;
        m_freeSendBytes -= n;
        m_sendRecords.push_back({mode, n, blockCount, blockNumber++, id});
        done += n;
    }
    if (result == S_OK) m_sendThread.Wake();
    // Set on each way out of the loop, since ResetSendData waits for it after asking the writer to
    // stop.
    m_writeFinished.SetEvent();
    return result;
}

// Takes the oldest record and its bytes out together, which keeps the read position in step with
// the queue. The space is free again once copied, before the block is sent. An empty queue gives a
// zeroed info.
UInt32 CTarnAsyncPort::GetNextSendDataInfo(UInt8* buffer, _SEND_DATA_INFO* info) {
    CCriticalSectionLocker lock(m_lock);
    if (m_sendRecords.empty()) {
        *info = {};
        return 1;
    }
    *info = m_sendRecords.front();
    m_sendRecords.pop_front();
    const UInt32 first = std::min(info->length, kSendRingBytes - m_sendReadPosition);
    std::memcpy(buffer, m_sendRing + m_sendReadPosition, first);
    std::memcpy(buffer + first, m_sendRing, info->length - first);
    m_sendReadPosition = (m_sendReadPosition + info->length) % kSendRingBytes;
    m_freeSendBytes += info->length;
    m_room.SetEvent();
    return 1;
}

UInt32 CTarnAsyncPort::SendDataToPort() {
    UInt8 packet[kMaxPacketBytes];
    for (;;) {
        {
            CCriticalSectionLocker lock(m_lock);
            if (m_sendRecords.empty()) return 0;
        }
        _SEND_DATA_INFO info{};
        // The data goes in behind the space for the header, so FrameDataPacket can complete the
        // packet in place.
        GetNextSendDataInfo(packet + kDataHeaderBytes, &info);
        // The block in hand has already left the queue, so on a stop it is saved for
        // ResetSendData, which could not otherwise report its message. A synchronous caller learns
        // of the stop through m_transmissionResult instead.
        const auto interrupted = [&] {
            if (!m_stopSending) return false;
            if (info.mode != kModeSynchronous) {
                CCriticalSectionLocker lock(m_lock);
                m_interruptedSend = info;
            }
            m_sendStopped.SetEvent();
            return true;
        };
        if (interrupted()) return 0;
        UInt32 length = FrameDataPacket(packet, info.blockCount, info.blockNumber, info.length);
        SInt32 result = 0;
        for (UInt32 retries = 0;;) {
            if (m_stopSending) break;
            if (!DeviceOnline()) {
                result = kDeviceOfflineResult;
                break;
            }
            // Once one wait for the connection has timed out, later blocks fail at once while the
            // flag stays set, instead of each waiting kConnectionWaitMs.
            if (m_connectionFailed) {
                result = kNoConnectionResult;
                break;
            }
            if (m_connected.Wait(kConnectionWaitMs) != CComSingleEvent::kSignalled) {
                m_connectionFailed = true;
                NotifyReconnectError();
                result = kNoConnectionResult;
                break;
            }
            // WriteBlock takes the count by pointer, so each try starts from a fresh copy of the
            // length.
            UInt32 count = length;
            result = m_device1394->WriteBlock(m_portAddress, &count, packet, nullptr);
            // Only a bus reset is worth another try. After kMaxRetries the bus reset result stands
            // and the block counts as failed.
            if (result != kIOFireWireBusReset) break;
            UTimer::Wait(kBusyRetryMs);
            if (++retries >= kMaxRetries) break;
        }
        if (interrupted()) return 0;
        if (result == 0) {
            if (info.blockNumber == info.blockCount) SetTransmissionResult(true, info.mode, info.id);
        } else {
            // The failed block was not its message's last: drop the rest of the message.
            if (info.blockNumber != info.blockCount) DeleteCurrentSendData();
            // Reported after the rest of the message is dropped, so a synchronous Output woken by
            // it does not find those blocks still queued.
            SetTransmissionResult(false, info.mode, info.id);
        }
    }
}

// Drops records up to the next block numbered 1, which starts another message. If blocks 3 and 4
// of 4 are queued before a new message, just those two go.
UInt32 CTarnAsyncPort::DeleteCurrentSendData() {
    CCriticalSectionLocker lock(m_lock);
    _SEND_DATA_INFO removed{};
    bool any = false;
    while (!m_sendRecords.empty() && m_sendRecords.front().blockNumber != 1) {
        removed = m_sendRecords.front();
        m_sendReadPosition = (m_sendReadPosition + removed.length) % kSendRingBytes;
        m_freeSendBytes += removed.length;
        m_sendRecords.pop_front();
        any = true;
    }
    // The queue ran out before the message's last block, so the writer still has blocks to add. If
    // block 2 of 5 failed with 3 and 4 queued, the last one removed is 4, and the writer must be
    // told to give up before 5.
    if (m_sendRecords.empty() && (!any || removed.blockNumber != removed.blockCount)) {
        m_abortWrite = true;
        m_room.SetEvent();
    }
    return 1;
}

void CTarnAsyncPort::SetTransmissionResult(bool success, UInt32 mode, UInt32 id) {
    m_transmissionResult = success ? S_OK : E_FAIL;
    if (mode == kModeSynchronous) m_syncDone.SetEvent();
    else if (mode == kModeWithResult) NotifyObservers(TAPE_TRANSMITRESULT, success ? 1 : 0, id);
}

TAResult CTarnAsyncPort::Reset(UInt32 flags) {
    m_syncOutputCancelled = false;
    {
        CCriticalSectionLocker lock(m_lock);
        // A mode of all ones matches no real mode, so ResetSendData reports an interrupted block
        // only if this reset caught one.
        m_interruptedSend = {~UInt32{0}, 0, 0, 0, 0};
    }
    TAResult result = S_OK;
    bool sendWork = false;
    {
        CCriticalSectionLocker lock(m_lock);
        sendWork = !m_sendRecords.empty() || m_writerRunning;
    }
    if ((flags & kResetSend) != 0 && sendWork) {
        m_resetRunning = true;
        std::thread runner([&] { result = ResetSendData(); });
        runner.join();
        // Cleared before the event is set; Output relies on this order when it checks the flag
        // again.
        m_resetRunning = false;
        m_resetFinished.SetEvent();
        if (result < 0) return result;
    }
    if ((flags & kResetReceive) != 0) {
        CCriticalSectionLocker lock(m_lock);
        // An idle receive side is left alone, so m_skipToFirstBlock is not set when there is
        // nothing to drop.
        if (m_assembledLength != 0 || m_lastBlockCount != 0 || m_freeSlots != kReceiveSlots) {
            m_stopDelivery = true;
            m_skipToFirstBlock = true;
            DropAssembly();
            m_readIndex = 0;
            m_writeIndex = 0;
            m_freeSlots = kReceiveSlots;
            m_stopDelivery = false;
            m_slotFreed.SetEvent();
        }
    }
    return result;
}

// Stops the writer first, then the send thread, so nothing refills or reads the ring while it is
// emptied. The lock is released around each wait because both threads need it to finish.
TAResult CTarnAsyncPort::ResetSendData() {
    TAResult result = S_OK;
    m_lock.Enter();
    if (!m_sendRecords.empty()) m_sendStopped.ResetEvent();
    if (m_writerRunning) {
        m_writeFinished.ResetEvent();
        m_stopWriting = true;
        m_abortWrite = true;
        m_room.SetEvent();
        // The writer needs the port lock to finish its block: wait for it outside the lock.
        m_lock.Leave();
        m_writeFinished.Wait(kStopWaitMs);
        m_lock.Enter();
    }
    if (!m_sendRecords.empty()) {
        // Set before the stop, so that a synchronous Output woken below returns S_FALSE.
        m_transmissionResult = S_FALSE;
        m_stopSending = true;
        m_lock.Leave();
        const SInt32 stopped = m_sendThread.StopThread();
        m_lock.Enter();
        if (stopped != S_OK) {
            m_sendStopped.SetEvent();
            m_transmissionResult = 0;
            m_stopSending = false;
            result = stopped;
        } else {
            m_syncDone.SetEvent();
            m_lock.Leave();
            // Either the send thread or a cancelled Output sets this event; the wait is bounded by
            // kStopWaitMs.
            m_sendStopped.Wait(kStopWaitMs);
            m_lock.Enter();
            m_sendReadPosition = 0;
            m_sendWritePosition = 0;
            m_freeSendBytes = kSendRingBytes;
            const bool report = !m_syncOutputCancelled;
            if (report && m_interruptedSend.mode == kModeWithResult &&
                m_interruptedSend.blockNumber == m_interruptedSend.blockCount)
                SetTransmissionResult(false, kModeWithResult, m_interruptedSend.id);
            while (!m_sendRecords.empty()) {
                const _SEND_DATA_INFO record = m_sendRecords.front();
                m_sendRecords.pop_front();
                // One report for each message, at its last block: records 1, 2 and 3 of 3 give a
                // single failure.
                if (report && record.mode == kModeWithResult && record.blockNumber == record.blockCount)
                    SetTransmissionResult(false, kModeWithResult, record.id);
            }
            // Cleared before the restart, or the new thread would quit at its first block.
            m_stopSending = false;
            result = m_sendThread.StartThread(nullptr);
        }
    }
    m_stopWriting = false;
    // A stopped writer closed the gate on its way out; it must be open for the next message.
    m_room.SetEvent();
    m_lock.Leave();
    return result;
}

}  // namespace tarnasync
