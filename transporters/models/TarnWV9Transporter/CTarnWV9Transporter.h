// The transporter of the WV9 expansion board: one HB7 node controller and one LQ6 stream chip inside a host
// instrument, on the family's custom layer. What is its own: channel counts and rates that the host instrument
// reports at run time (until then 8 audio inputs, 16 audio outputs, 4 MIDI each way, no host rate), the
// word-clock and fast-detection bits of its output-port byte, the rate lists that follow the clock role and the
// host's rate mask, and its own init-table classes.
//
// The host's reports arrive over a serial link that the board tunnels through FireWire writes: a polling thread
// waits until the host enables the link, then the board's serial port is claimed for a space on this computer,
// whose write handler copies each packet and wakes the receive thread. The receive thread takes the packet's
// fields, rewrites the board's configuration-ROM image with the host's identity and resets the board when that
// changed the image. Counts reach the device model on the thread that created the transporter (the enabler's),
// through its run loop, as ApplyHostCounts: the model is built and the subject raised there only; the board's
// restart (ResetBoard, which makes device objects and searches the bus) and the serial port's claim (the
// interface's address spaces) run there too, in the order they were handed over; while a worker has the enabler's
// objects (EnablerLoan.h) they wait for it to give them back. One mutex, the
// family's model mutex, guards everything the threads share (the counts, the rate mask, the host's fields, the
// channel maps, the family's receive-stream counts, the serial port's space and address) as it guards building
// the device model and the claim; every reader here takes it too.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "CHB7CustomTransporter.h"
#include "CSRROMImage.h"
#include "ChannelMap.h"
#include "HB7ModelOperations.h"
#include "HostConfiguration.h"
#include "IEEE1394AddressSpace.h"
#include "OneResourceSemaphore.h"
#include "PlugHALIDMaps.h"
#include "WV9BoardRegisters.h"
#include "WV9Tables.h"
#include "WV9WorkerThread.h"

class C1394Device;

class CTarnWV9Transporter : public CHB7CustomTransporter {
public:
    class CTarnWV9TransporterPropertyDispatch : public IHALPropertyDispatch {
    public:
        explicit CTarnWV9TransporterPropertyDispatch(CTarnWV9Transporter* owner) : m_owner(owner) {}
        bool setProperty(unsigned int row, unsigned int number, bool flag, const std::string& text) override;
        bool getProperty(unsigned int row, unsigned int* number, bool* flag, std::string& text) override;

    private:
        CTarnWV9Transporter* m_owner;
    };
    // Asks the host-reset monitor once a second until the host enables the link, then has the enabler's thread
    // start serial communication. Its wait follows the platform clock and ends at once when it is told to quit.
    class PollingThead : public WV9WorkerThread {
    public:
        explicit PollingThead(CTarnWV9Transporter* owner) : m_owner(owner) {}
        ~PollingThead() override { wait(); }
        void quit() override;

    protected:
        void run() override;

    private:
        CTarnWV9Transporter* m_owner;
        std::mutex m_wakeMutex;
        std::condition_variable m_wake;
    };
    // Handles each packet the write handler passed on, the latest one when several came while it was busy.
    class SerialRXThread : public WV9WorkerThread {
    public:
        SerialRXThread(CTarnWV9Transporter* owner, OneResourceSemaphore* semaphore)
            : m_owner(owner), m_semaphore(semaphore) {}
        ~SerialRXThread() override { wait(); }

    protected:
        void run() override;

    private:
        CTarnWV9Transporter* m_owner;
        OneResourceSemaphore* m_semaphore;
    };

    static const HALPropertyList::PROPERTYTABLE m_CTarnWV9PropertyTable[];
    static const UInt32 m_numCTarnWV9Properties;

    CTarnWV9Transporter(C1394Bus* bus, IEEE1394DeviceObject* deviceObject, VelmorTarn::Subject* subject,
                        VelmorTarn::IApplicationProperties* applicationProperties);
    ~CTarnWV9Transporter() override;

    // --- Claim: the polling thread runs while the host has not configured the board; a release also gives the
    // serial port back ---
    OSStatus SetEnablerAddress() override;
    // The threads read and write the board through the transporter's device: both end (and are joined) before
    // the claim is given up.
    OSStatus ClearEnablerAddress() override;
    // The last close closes the device the threads read through; they end first, whether or not the board is
    // still under control (a bus reset may have cut the claim short).
    OSStatus Close() override;
    // Port 1: the bytes for the host, in block writes of at most 4 bytes to the serial data-out register (-17
    // unless under control); port 0 the base's answer (-4); any other port -50.
    OSStatus OutputPortSend(UInt32 port, UInt32* count, const UInt8* data) override;

    // --- Family operations and custom-layer hooks with the WV9's answers. GetSFCList appends the rates of the
    // clock role: 44100 as word-clock master, the four rates as slave. The rate-aware GetMaxSequences answers the
    // board's fixed maxima, whatever the host reported. SetWordClockMaster's *result is 1 once the port byte is
    // written, else 0. GetSFCListByClockType reads its first flag as "by clock type": set, the rates of
    // GetSFCList that the host supports, in rate order; clear, an empty list ---
    HB7_MODEL_OPERATIONS;

    // --- The host instrument's reports ---
    // Takes the host's channel counts: the channel maps' maxima (selections stay), the audio sequences of
    // transmit stream 1, the family's receive-stream counts, and a device model already built is rebuilt for
    // them (its status is the result); then raises the subject so that the enabler refreshes the plugs. Counts
    // beyond the board's (wv9::kLargestCounts) answer -50 and change nothing. Runs on the thread that owns the
    // subject.
    OSStatus ApplyHostCounts(const wv9::HostCounts& counts);
    // Takes the host's rate mask (bit n: wv9::kRates[n]).
    void ApplyHostSFCMask(UInt8 mask);
    wv9::HostCounts GetHostCounts();

    // --- The serial link to the host instrument ---
    // Bit 1 of the host-reset monitor: -19 for a read of another size than one byte.
    virtual OSStatus IsSerialCommunicationEnabled(bool* enabled);
    // Claims the serial port and asks the host for its configuration (0xF8); a failed request gives the port back.
    virtual OSStatus StartSerialCommunication();
    // Takes one packet's fields in order until one is missing; after the rate mask, rewrites the configuration-ROM
    // image with the host's module id and name and resets the board when that wrote anything.
    virtual void SerialRxBody(UInt32 length, const UInt8* data);
    // The image at GetAddressBootParamCSRROMImage (CSRROMImage.h).
    virtual OSStatus CSRROMImageRead(UInt8* buffer, UInt32 length);
    virtual OSStatus CSRROMImageUpdate(UInt8* current, UInt8* changed, UInt32 length, bool* written);
    virtual UInt64 GetAddressHostResetMonitorCore() const;
    virtual UInt64 GetAddressBootParamCSRROMImage() const;
    virtual UInt64 GetAddressTARNSerialPort1DataAddress() const;
    virtual UInt64 GetAddressTARNSerialPort1DataOut() const;
    // Restarts the board through its setup program into its user program, so that it comes back with the
    // configuration ROM of its image. An error when the board or the computer cannot be found after the first
    // restart (kIOReturnNotFound); nothing then goes on without them.
    virtual OSStatus ResetBoard();
    // Points the board's serial port at a 160-byte space of this computer (-17 unless this transporter claimed
    // the board itself, or when another party holds the port); starts the receive thread in every case.
    virtual OSStatus SetSerialPortAddress();
    virtual OSStatus ClearSerialPortAddress();
    void tellThreadsToQuit();
    // Joins both threads; the wake that told the receive thread to quit is taken back, so that a receive thread
    // started again waits for the next packet.
    void waitForThreadsToQuit();
    // The serial space's write handler (context: the transporter): copies a packet written at the space's start
    // and wakes the receive thread; ignores any other write.
    static void SerialRx(IEEE1394AddressSpace* space, UInt16 busID, UInt16 nodeNumber, UInt64 address, UInt32 length,
                         const UInt8* data, void* context);
    bool IsSerialConfigured() const { return m_bSerialConfigured.load(); }
    wv9::SHostConfiguration GetHostConfiguration();

    // --- Board access while it restarts: plain quadlet accesses, every failure tried again ---
    void Wait(UInt32 milliseconds);
    OSStatus ReadQuadletWithRetryDirect(C1394Device* device, UInt64 address, UInt32* value);
    OSStatus WriteQuadletWithRetryDirect(C1394Device* device, UInt64 address, UInt32 value);
    OSStatus RebootSetupProgram(C1394Device* board);
    // -17 when another node holds the flash access.
    OSStatus SetFlashAccess(C1394Device* board, C1394Bus* bus, C1394Device* computer);
    // -18, with nothing written, for an entry address outside the user program's page.
    OSStatus RebootUserProgram(C1394Device* board);
    // A device object for the node of that GUID on this transporter's bus, or null after 6 searches.
    std::unique_ptr<C1394Device> FindAndNew1394Device(UInt64 guid);

    // Transmit stream 1 carries as many audio sequences as the output selection reaches.
    OSStatus SetOutputSequencesFromChanMask();
    static bool IsSupportSFC(UInt32 sfc);

protected:
    // With LQ6 chips, a board that stops following an SYT channel becomes word-clock master first.
    void BeforeSYTSynchChannelWrite(UInt32 channel) override;

private:
    // The answer of the stream layout for audio counts `audioIn` / `audioOut`; the family answers other types.
    bool LayoutMaxSequences(bool input, UInt32 id, UInt32 seqType, UInt32 audioIn, UInt32 audioOut,
                            UInt32* max) const;
    bool IsHB7Input(UInt32 id) const { return id < m_counts.midiIn; }
    void SetReceiveStreamCounts();
    void setupPlugHALIDMaps();

    // The configuration-ROM image through the family's retried accesses.
    class ROMImageIO : public wv9::IROMImageIO {
    public:
        explicit ROMImageIO(CTarnWV9Transporter& owner) : m_owner(owner) {}
        OSStatus ReadImage(UInt32 offset, UInt32* size, UInt8* buffer) override;
        OSStatus WriteImageQuadlet(UInt32 offset, UInt32 value) override;
        UInt32 MaxBytesPerRead() const override;
        bool IsUnderControl() const override;

    private:
        CTarnWV9Transporter& m_owner;
    };

    // Runs work on the run loop of the thread that created the transporter, in the order it was handed over, and
    // not while a worker has the enabler's objects (EnablerLoan.h): it then waits for the loan's end.
    void PostToEnablerThread(std::function<void()> work);
    // On the enabler's thread: the oldest work handed over, when the enabler's objects are this thread's.
    void RunEnablerWork();
    // The fields a packet gave, under the model mutex: the host's identity and rate mask here, the counts on the
    // enabler's thread.
    void TakeHostFields(const wv9::SHostConfiguration& host, wv9::EHostFields taken);

protected:
    wv9::SHostConfiguration m_host;  // version, module id and name as the host reported them
    std::atomic<bool> m_bSerialConfigured{false};
    IEEE1394AddressSpace* m_serialAddressSpace = nullptr;
    UInt64 m_serialAddress = wv9::board::kFreeSerialAddress;
    wv9::SSerialRxPacket m_serialRxPacket;  // the write handler's copy of the latest packet
    OneResourceSemaphore m_serialRxSemaphore;
    CFRunLoopRef m_enablerRunLoop = nullptr;
    CFRunLoopSourceRef m_enablerWork = nullptr;  // each post runs the oldest of m_enablerQueue
    std::mutex m_enablerQueueMutex;
    std::deque<std::function<void()>> m_enablerQueue;
    std::unique_ptr<PollingThead> m_pollingThread;
    std::unique_ptr<SerialRXThread> m_serialRxThread;
    // Set while SetEnablerAddress holds the model mutex (the enabler's thread only).
    bool m_claiming = false;

private:
    wv9::HostCounts m_counts = wv9::kDefaultCounts;
    UInt8 m_motherSFCMask = 0;
    bool m_bForceMaxDeviceOutputChannels = false;
    ChannelMap m_inputChannelMap{"A"};
    ChannelMap m_outputChannelMap{"A"};
    PlugHALIDMaps m_plugHALIDMaps;
    CTarnWV9TransporterPropertyDispatch m_wv9PropertyDispatch{this};
};
