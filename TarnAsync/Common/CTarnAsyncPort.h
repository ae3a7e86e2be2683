// A port object (ITarnAsyncPort), made by a device object's OpenPort. It connects the port of the device (a region
// into which the host writes its packets) to a 512-byte receive space on the host, reconnects after every bus
// reset, sends messages cut into data packets (Output) and reassembles the device's messages for its observers.
//
// Threads: the bus-reset worker, the send thread, the read thread (copies packets into the receive ring) and the
// delivery thread (reassembly, data events); a writer thread per Output and a runner per send reset. The port lock
// guards the rings, flags and observers; the output lock serialises Output.
//
// Connection: CTarnAsyncPortConnect.cpp; send path: CTarnAsyncPortSend.cpp; receive path:
// CTarnAsyncPortReceive.cpp; creation, destruction and observers: CTarnAsyncPort.cpp.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>

#include "AsyncPortPacket.h"
#include "CComObject.h"
#include "CComSingleEvent.h"
#include "CCriticalSection.h"
#include "CPortThreads.h"

namespace tarnasync {

class C1394Bus;
class C1394Device;
class C1394Interface;
struct IEEE1394AddressSpace;

// What a device object opens a port with.
struct _TARN_ASYNC_PORT_INFO {
    ITarnAsyncDev* device;
    C1394Device* device1394;
    UInt64 portAddress;
    UInt32 portSize;
    UInt32 portNumber;
};

// One block in the send ring.
struct _SEND_DATA_INFO {
    UInt32 mode;
    UInt32 length;
    UInt32 blockCount;
    UInt32 blockNumber;
    UInt32 id;
};

class CTarnAsyncPort : public CComObject<ITarnAsyncPort> {
public:
    static constexpr UInt32 kReceiveSlots = 16;
    static constexpr UInt32 kSendRingBytes = 8192;
    // Output modes.
    static constexpr UInt32 kModeSynchronous = 0;
    static constexpr UInt32 kModeAsynchronous = 1;
    static constexpr UInt32 kModeWithResult = 2;
    // Reset flags.
    static constexpr UInt32 kResetReceive = 0x1;
    static constexpr UInt32 kResetSend = 0x2;

    CTarnAsyncPort(IUnknown* outer, const V_GUID& factoryId, bool registerWithFactory);

    TAResult RegisterObserver(UInt32 mask, ITarnAsyncPortObserver* observer) override;
    TAResult Output(UInt32 mode, UInt32 length, UInt8* data, UInt32 id) override;
    TAResult Reset(UInt32 flags) override;

    // Connection (CTarnAsyncPortConnect.cpp).
    TAResult SetTARNAsyncPortInfoAndConnect(const _TARN_ASYNC_PORT_INFO* info);
    TAResult Connect();
    TAResult Disconnect();
    TAResult DisconnectWithoutCondition();
    static bool GetLocalID(C1394Bus* bus, UInt16* busID, UInt16* nodeID, bool noWait);
    void ResponsePacketProc(const UInt8* packet);
    static void CallbackBusReset(void* port);
    void StartBusResetProc();
    void BusResetProc();
    UInt32 SetLastBusResetTime();

    // Send path (CTarnAsyncPortSend.cpp).
    TAResult WriteDataToSendBuffer(UInt32 mode, UInt32 length, const UInt8* data, UInt32 id);
    UInt32 GetNextSendDataInfo(UInt8* buffer, _SEND_DATA_INFO* info);
    UInt32 SendDataToPort();
    UInt32 DeleteCurrentSendData();
    void SetTransmissionResult(bool success, UInt32 mode, UInt32 id);
    TAResult ResetSendData();

    // Receive path (CTarnAsyncPortReceive.cpp).
    static void CallbackReceiveData(IEEE1394AddressSpace* space, UInt16 busID, UInt16 nodeNumber, UInt64 address,
                                    UInt32 length, const UInt8* data, void* port);
    void StartReadingDataProc(UInt32 length, const UInt8* data);
    UInt32 ReadDataProc();
    UInt32 SendDataToAppProc();
    UInt32 DeleteCurrentReceiveData();
    UInt32 GetNumOfFreeReeceiveBuffers() const { return m_freeSlots.load(); }
    void NotifyReceiveDataError();
    void NotifyReconnectError();

    // For tests: whether the port is connected now, and the discard-to-first-block flag.
    bool IsConnected() { return m_connected.Wait(0) == CComSingleEvent::kSignalled; }
    bool DiscardsToFirstBlock() const { return m_discardToFirstBlock; }

protected:
    ~CTarnAsyncPort() override = default;
    void Destroy() override;

private:
    void Init_CTarnAsyncPort();
    void Destroy_CTarnAsyncPort();
    // Events to the observers whose mask has the event's bit, in map order.
    void NotifyObservers(UInt32 event, std::uintptr_t param1, UInt32 param2);
    // Not connected any more: connected event reset, generation all ones.
    void MarkDisconnected();
    // Disposes of the receive space; false when that failed.
    bool DisposeReceiveSpace(C1394Interface* interface);
    C1394Interface* InterfaceOfDevice() const;
    bool DeviceOnline() const;
    // Frees the assembly and forgets the message in progress (receive side, under the port lock).
    void DropAssembly();
    void FreeSlot();

    // The port record.
    ITarnAsyncDev* m_device = nullptr;
    C1394Device* m_device1394 = nullptr;
    UInt64 m_portAddress = 0;
    UInt32 m_portSize = 0;
    UInt32 m_portNumber = 0;

    UInt64 m_receiveSpaceAddress = ~UInt64{0};
    IEEE1394AddressSpace* m_receiveSpace = nullptr;

    // Receive ring.
    UInt8 m_receiveRing[kReceiveSlots][asyncport::kMaxPacketBytes]{};
    UInt32 m_readIndex = 0;
    UInt32 m_writeIndex = 0;
    std::atomic<UInt32> m_freeSlots{kReceiveSlots};

    // Send ring.
    UInt8 m_sendRing[kSendRingBytes]{};
    UInt32 m_sendReadPosition = 0;
    UInt32 m_sendWritePosition = 0;

    // Connection.
    CComSingleEvent m_connected;
    std::atomic<UInt32> m_connectGeneration{~UInt32{0}};
    std::atomic<UInt64> m_lastConnectTime{~UInt64{0}};
    std::atomic<bool> m_connectionFailed{false};
    bool m_recordSet = false;
    CComSingleEvent m_responseEvent;
    std::atomic<UInt32> m_responseCode{asyncport::kRCodeInitial};

    CCriticalSection m_lock;
    CCriticalSection m_outputLock;

    CBusResetThreadForPort m_busResetThread;
    CPortWorkThread m_sendThread{CPortWorkThread::Work::Send};

    // Send state.
    std::deque<_SEND_DATA_INFO> m_sendRecords;
    CComSingleEvent m_room{true};
    std::atomic<bool> m_stopWriting{false};
    UInt32 m_freeSendBytes = kSendRingBytes;
    CComSingleEvent m_syncDone;
    std::atomic<SInt32> m_transmissionResult{0};
    std::atomic<bool> m_abortWrite{false};
    std::atomic<bool> m_stopSending{false};

    // Receive hand-over.
    CPortWorkThread m_readThread{CPortWorkThread::Work::Read};
    UInt32 m_handOverLength = 0;
    const UInt8* m_handOverData = nullptr;
    CComSingleEvent m_packetTaken;
    CComSingleEvent m_slotFreed;
    CComSingleEvent m_packetArrived;
    CComSingleEvent m_nextPacket;

    // Delivery.
    CPortWorkThread m_deliveryThread{CPortWorkThread::Work::Deliver};
    UInt8 m_copyBuffer[asyncport::kMaxPayloadBytes]{};
    std::unique_ptr<UInt8[]> m_assembly;
    std::unique_ptr<UInt8[]> m_assemblyCopy;
    UInt32 m_assemblyCapacity = 0;
    UInt32 m_assemblyCursor = 0;
    UInt32 m_lastBlockCount = 0;
    UInt32 m_lastBlockNumber = 0;
    std::atomic<bool> m_skipToFirstBlock{false};
    UInt32 m_assembledLength = 0;
    std::atomic<bool> m_stopDelivery{false};
    UInt32 m_dwPrevNumOfBlocks = 0;
    UInt32 m_dwPrevBlockNumber = 0;

    std::map<ITarnAsyncPortObserver*, UInt32> m_observers;
    UInt32 m_dataObservers = 0;
    std::atomic<bool> m_stopReceiving{false};

    // Writer and send reset.
    std::atomic<bool> m_writerRunning{false};
    CComSingleEvent m_writeFinished;
    std::atomic<bool> m_discardToFirstBlock{false};
    CComSingleEvent m_sendStopped;
    std::atomic<bool> m_syncOutputCancelled{false};
    _SEND_DATA_INFO m_interruptedSend{~UInt32{0}, 0, 0, 0, 0};
    std::atomic<bool> m_resetRunning{false};
    CComSingleEvent m_resetFinished;

    CComSingleEvent m_cancelWait;
    std::atomic<UInt64> m_LastBusResetTime{~UInt64{0}};
    std::atomic<bool> m_destroying{false};
};

}  // namespace tarnasync
