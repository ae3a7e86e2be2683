// The port's receive path: the receive space's callback hands each data packet to the read thread, which copies
// it into the 16-slot ring; the delivery thread checks that the blocks follow one another, joins them and gives
// the whole message to the data observers.
#include <cstring>

#include "CTarnAsyncPort.h"

namespace tarnasync {

using namespace asyncport;

namespace {

constexpr UInt32 kNextPacketWaitMs = 500;
constexpr UInt32 kMessageGapMs = 2000;

}  // namespace

void CTarnAsyncPort::CallbackReceiveData(IEEE1394AddressSpace*, UInt16, UInt16, UInt64, UInt32 length,
                                         const UInt8* data, void* refcon) {
    auto* port = static_cast<CTarnAsyncPort*>(refcon);
    if (port == nullptr) return;
    const ParsedPacket parsed = ParsePacket(data, length);
    if (parsed.type == PacketType::Response) port->ResponsePacketProc(data);
    else if (parsed.type == PacketType::Data) port->StartReadingDataProc(length, data);
}

void CTarnAsyncPort::StartReadingDataProc(UInt32 length, const UInt8* data) {
    // Checked before the lock too: a closing port holds the lock while it waits for the device's answer, which
    // comes on this thread.
    if (m_stopReceiving) return;
    m_lock.Enter();
    if (m_stopReceiving) {
        m_lock.Leave();
        return;
    }
    if (data[kBlockNumberAt] == 1) m_discardToFirstBlock = false;
    if (m_dataObservers == 0) {
        if (m_assembledLength != 0 || m_lastBlockCount != 0) {
            DropAssembly();
            m_dwPrevNumOfBlocks = 0;
            m_dwPrevBlockNumber = 0;
            m_readIndex = 0;
            m_writeIndex = 0;
            m_freeSlots = kReceiveSlots;
            m_packetArrived.SetEvent();
            m_nextPacket.SetEvent();
        }
        m_lock.Leave();
        return;
    }
    if (m_discardToFirstBlock) {
        m_lock.Leave();
        return;
    }
    m_handOverLength = length;
    m_handOverData = data;
    m_lock.Leave();
    m_packetArrived.SetEvent();
    m_nextPacket.SetEvent();
    m_packetTaken.ResetEvent();
    m_readThread.Wake();
    m_packetTaken.Wait(CComSingleEvent::kInfinite);
}

UInt32 CTarnAsyncPort::ReadDataProc() {
    m_lock.Enter();
    // A closing port has let the hand-over go: its bytes may be gone with the receive space.
    if (m_handOverData == nullptr || m_stopReceiving) {
        m_handOverData = nullptr;
        m_lock.Leave();
        return 0;
    }
    const UInt8* data = m_handOverData;
    const UInt32 length = m_handOverLength;
    m_handOverData = nullptr;
    const UInt32 blockCount = data[kBlockCountAt];
    const UInt32 blockNumber = data[kBlockNumberAt];
    bool taken = true;
    if (m_skipToFirstBlock) {
        if (blockNumber == 1) m_skipToFirstBlock = false;
        else taken = false;
    }
    if (taken) {
        while (m_freeSlots == 0 && !m_stopReceiving) {
            // Cleared under the lock that frees slots, so a slot freed once the lock is left still signals.
            m_slotFreed.ResetEvent();
            m_lock.Leave();
            m_deliveryThread.Wake();
            m_slotFreed.Wait(CComSingleEvent::kInfinite);
            m_lock.Enter();
        }
        if (m_stopReceiving) taken = false;
    }
    if (taken) {
        std::memcpy(m_receiveRing[m_writeIndex], data, length);
        --m_freeSlots;
        m_writeIndex = (m_writeIndex + 1) % kReceiveSlots;
        // The hand-over signalled the arrival before the copy; a delivery pass that looked at the ring in between
        // and found it empty is waiting for the block that is only now in the ring.
        m_packetArrived.SetEvent();
    }
    // The next packet may be handed over as soon as this one is taken: clear its event before, not after.
    const bool awaitNext = taken && blockNumber != blockCount && m_freeSlots != 0;
    if (awaitNext) m_nextPacket.ResetEvent();
    m_lock.Leave();
    m_packetTaken.SetEvent();
    if (taken) {
        if (!awaitNext) {
            m_deliveryThread.Wake();
        } else {
            if (m_nextPacket.Wait(kNextPacketWaitMs) != CComSingleEvent::kSignalled) m_deliveryThread.Wake();
        }
    }
    CCriticalSectionLocker lock(m_lock);
    m_dwPrevNumOfBlocks = blockCount;
    m_dwPrevBlockNumber = blockNumber;
    return 0;
}

void CTarnAsyncPort::DropAssembly() {
    m_assembly.reset();
    m_assemblyCopy.reset();
    m_assemblyCapacity = 0;
    m_assemblyCursor = 0;
    m_assembledLength = 0;
    m_lastBlockCount = 0;
    m_lastBlockNumber = 0;
}

void CTarnAsyncPort::FreeSlot() {
    m_readIndex = (m_readIndex + 1) % kReceiveSlots;
    ++m_freeSlots;
    m_slotFreed.SetEvent();
}

UInt32 CTarnAsyncPort::SendDataToAppProc() {
    UInt32 examinedCount = 0;
    UInt32 examinedNumber = 0;
    for (;;) {
        // Clear the arrival signal before looking at the ring, never after: a packet that lands between the look
        // and the wait below then still ends the wait.
        m_packetArrived.ResetEvent();
        if (GetNumOfFreeReeceiveBuffers() == kReceiveSlots) break;
        CCriticalSectionLocker lock(m_lock);
        if (m_stopDelivery || m_freeSlots == kReceiveSlots) break;
        const UInt8* slot = m_receiveRing[m_readIndex];
        const UInt32 count = slot[kBlockCountAt];
        const UInt32 number = slot[kBlockNumberAt];
        const UInt32 payload = LoadBig16(slot + kPayloadLengthAt);
        const UInt8* bytes = slot + kDataHeaderBytes;
        examinedCount = count;
        examinedNumber = number;
        const bool inProgress = m_lastBlockCount != 0;
        bool accepted = false;
        if (count == 0 || number == 0 || number > count) {
            // Not a block of any message (a count of 0 would never end): broken.
        } else if (!inProgress) {
            accepted = number == 1;
        } else if (number == m_lastBlockNumber + 1 && count == m_lastBlockCount) {
            accepted = true;
        } else if (number == 1) {
            DropAssembly();
            NotifyReceiveDataError();
            accepted = true;
        }
        if (count > 1 && accepted && number > 1 &&
            (!m_assembly || m_assemblyCursor + payload > m_assemblyCapacity))
            accepted = false;
        if (!accepted) {
            const bool hadMessage = inProgress || m_assembly != nullptr;
            DropAssembly();
            if (hadMessage || number != 1) NotifyReceiveDataError();
            m_lock.Leave();
            DeleteCurrentReceiveData();
            m_lock.Enter();
            continue;
        }
        const UInt8* message = bytes;
        if (count < 2) {
            if (m_dataObservers > 1) {
                std::memcpy(m_copyBuffer, bytes, payload);
                message = m_copyBuffer;
            }
            m_assembledLength = payload;
        } else {
            if (number == 1) {
                m_assemblyCapacity = count * kMaxPayloadBytes;
                m_assembly = std::make_unique<UInt8[]>(m_assemblyCapacity);
                if (m_dataObservers > 1) m_assemblyCopy = std::make_unique<UInt8[]>(m_assemblyCapacity);
                m_assemblyCursor = 0;
                m_assembledLength = 0;
            }
            std::memcpy(m_assembly.get() + m_assemblyCursor, bytes, payload);
            m_assemblyCursor += payload;
            m_assembledLength += payload;
            FreeSlot();
            if (number == count && m_assemblyCopy) std::memcpy(m_assemblyCopy.get(), m_assembly.get(), m_assembledLength);
            message = m_assembly.get();
        }
        m_lastBlockCount = count;
        m_lastBlockNumber = number;
        if (number == count) {
            TAPortData record{m_assembledLength, message};
            UInt32 remaining = m_dataObservers;
            for (auto& [observer, mask] : m_observers) {
                if (m_stopDelivery) break;
                if ((mask & TAPE_DATA) == 0) continue;
                observer->Event(this, TAPE_DATA, reinterpret_cast<std::uintptr_t>(&record), 0);
                record.length = m_assembledLength;
                record.bytes = message;
                if (--remaining > 0) {
                    if (count < 2) std::memcpy(m_copyBuffer, bytes, payload);
                    else if (m_assemblyCopy)
                        std::memcpy(m_assembly.get(), m_assemblyCopy.get(), m_assembledLength);
                }
            }
            if (m_stopDelivery) return 0;
            m_assembledLength = 0;
            m_lastBlockCount = 0;
            m_lastBlockNumber = 0;
            if (count > 1) DropAssembly();
        }
        if (count == 1) FreeSlot();
    }
    if (examinedNumber != examinedCount && !m_stopDelivery) {
        if (m_packetArrived.Wait(kMessageGapMs) != CComSingleEvent::kSignalled) {
            CCriticalSectionLocker lock(m_lock);
            DropAssembly();
            m_skipToFirstBlock = true;
            NotifyReceiveDataError();
        }
    }
    return 0;
}

UInt32 CTarnAsyncPort::DeleteCurrentReceiveData() {
    {
        CCriticalSectionLocker lock(m_lock);
        if (m_freeSlots != kReceiveSlots) {
            const UInt8* slot = m_receiveRing[m_readIndex];
            const UInt32 count = slot[kBlockCountAt];
            const UInt32 number = slot[kBlockNumberAt];
            m_readIndex = (m_readIndex + 1) % kReceiveSlots;
            ++m_freeSlots;
            while (m_freeSlots != kReceiveSlots) {
                const UInt8* next = m_receiveRing[m_readIndex];
                if (next[kBlockCountAt] != count || next[kBlockNumberAt] < number) break;
                m_readIndex = (m_readIndex + 1) % kReceiveSlots;
                ++m_freeSlots;
            }
            if (m_freeSlots == kReceiveSlots) m_skipToFirstBlock = true;
        }
        m_lastBlockCount = 0;
        m_lastBlockNumber = 0;
    }
    m_slotFreed.SetEvent();
    return 1;
}

}  // namespace tarnasync
