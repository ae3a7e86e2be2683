// Start, endpoints, change-of-entity notices and teardown of a running MIDI device.
#include "Velmor1394MIDIDevice.h"

#include <cstdint>
#include <new>

#include "CoreMIDIServer.h"
#include "MIDIDriverProperties.h"
#include "PlatformClock.h"
#include "Velmor1394MIDIDriver.h"

using namespace Velmor1394MIDIIF;

namespace {

// Limits on what the kernel's Open reports, which is outside input: larger answers are refused rather than
// allocated. A MIDI port carries 3,125 bytes a second, so these leave vast room.
constexpr UInt32 kMaxBufferSize = 1u << 20;
// Reads and writes are checked against this separately, so one device may hold up to 512 buffers
// in all.
constexpr UInt32 kMaxBuffers = 256;

// Teardown waits this long in all for the kernel to give the buffers back (10 ms steps, 199 of them).
constexpr std::uint64_t kTeardownWaitUs = 199ull * 10'000ull;

// Carries a 32-bit plug reference number in a pointer-sized endpoint constant. The driver's Send
// casts it back to the same number; the result must not be dereferenced.
void* pointerOf(UInt32 value) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value)); }

}  // namespace

void Velmor1394MIDIDevice::InputParser::EmitPacketList(Byte, const MIDIPacketList& list) {
    MIDIReceived(m_source, &list);
}

// Only stores its arguments; nothing is opened before Initialize. Once construction succeeds the
// destructor deletes the local device, so the caller must not.
Velmor1394MIDIDevice::Velmor1394MIDIDevice(Velmor1394MIDIDriver* driver, Velmor1394LocalDevice* local,
                                           MIDIDeviceRef device)
    : MIDIDriverDevice(device), m_driver(driver), m_local(local) {}

// All or nothing: when memory runs out both arrays go and both counts return to 0, so the loops
// over buffers in the teardown have nothing to visit.
bool Velmor1394MIDIDevice::AllocateBuffers() {
    try {
        m_readBuffers.reset(new IOBuffer[m_numReadBuffers]);
        m_writeBuffers.reset(new IOBuffer[m_numWriteBuffers]);
        for (UInt32 i = 0; i < m_numReadBuffers; ++i) m_readBuffers[i].Allocate(this, m_bufferSize);
        for (UInt32 i = 0; i < m_numWriteBuffers; ++i) m_writeBuffers[i].Allocate(this, m_bufferSize);
    } catch (const std::bad_alloc&) {
        m_readBuffers.reset();
        m_writeBuffers.reset();
        m_numReadBuffers = m_numWriteBuffers = 0;
        return false;
    }
    CAMutex::Locker hold(m_writeLock);
    // The free list holds pointers into the array, so the array must stay in place for as long as
    // the list is used.
    for (UInt32 i = 0; i < m_numWriteBuffers; ++i) m_freeWriteBuffers.push_back(&m_writeBuffers[i]);
    return true;
}

bool Velmor1394MIDIDevice::Initialize() {
    // Set before SetUpEndpoints, because a Send can arrive as soon as a destination carries this
    // object, and Send drops its packets while the flag is false.
    m_running = true;
    if (m_local->GetGuid(&m_guid) != kIOReturnSuccess || m_local->GetType(&m_type) != kIOReturnSuccess) return false;
    UInt32 size = 0, reads = 0, writes = 0;
    if (m_local->Open(&size, &reads, &writes) != kIOReturnSuccess) return false;
    // Checked before the members are set, so after a refusal the counts are still 0. A size of
    // 1,048,576 passes, 1,048,577 does not.
    if (size > kMaxBufferSize || reads > kMaxBuffers || writes > kMaxBuffers) return false;
    m_bufferSize = size;
    m_numReadBuffers = reads;
    m_numWriteBuffers = writes;
    if (!AllocateBuffers()) return false;

    // The parsers must exist before the first read is queued: HandleInput skips a record whose
    // plug has no parser.
    SetUpEndpoints(true);
    // Data completions run on the driver I/O loop, entity notices on the loop of the calling
    // thread. The destructor removes the second source from its own current loop, so it must run
    // on the thread that ran Initialize.
    if (m_local->AddSourceToRunLoop(kDataPort, MIDIGetDriverIORunLoop()) != kIOReturnSuccess ||
        m_local->AddSourceToRunLoop(kEntityPort, CFRunLoopGetCurrent()) != kIOReturnSuccess)
        return false;
    for (UInt32 i = 0; i < m_numReadBuffers; ++i) PrepareReadBuffer(m_readBuffers[i]);
    for (UInt32 i = 0; i < m_numWriteBuffers; ++i) PrepareWriteBuffer(m_writeBuffers[i]);
    for (UInt32 i = 0; i < m_numReadBuffers; ++i) {
        if (DoRead(m_readBuffers[i]) != kIOReturnSuccess) {
            // DoRead marked the buffer busy before asking the kernel. Left that way after a
            // refusal, it would hold up the teardown for the whole 1.99 seconds.
            MarkIdle(m_readBuffers[i]);
            return false;
        }
    }
    // Registered before Start, so the callback is in place for whatever the started device
    // reports.
    m_local->RegisterChangeOfEntity(ChangeOfEntityCallback, this);
    return m_local->Start() == kIOReturnSuccess;
}

// Call with the input lock held. A position past the end leaves null slots between: position 2 in
// a vector of one gives three slots with slot 1 null, which is why users of the vector test the
// pointer first.
void Velmor1394MIDIDevice::CreateParser(std::size_t position, MIDIEndpointRef source, UInt32 refNumber) {
    if (m_parsers.size() <= position) m_parsers.resize(position + 1);
    m_parsers[position] = std::make_unique<InputParser>(source, refNumber);
}

// Pairs plugs with entities by order, counting each direction separately: with entities in, out,
// out, in, the second and third get output plugs 0 and 1, the first and fourth input plugs 0 and
// 1. Switching off only clears the destinations' constants, after which the driver's Send answers
// kMIDIUnknownEndpoint.
void Velmor1394MIDIDevice::SetUpEndpoints(bool on) {
    m_numEntities = MIDIDeviceGetNumberOfEntities(m_device);
    UInt32 outputIndex = 0;
    UInt32 sourceEntities = 0;
    for (ItemCount i = 0; i < m_numEntities; ++i) {
        const MIDIEntityRef entity = MIDIDeviceGetEntity(m_device, i);
        if (MIDIEntityGetNumberOfDestinations(entity) > 0) {
            const MIDIEndpointRef destination = MIDIEntityGetDestination(entity, 0);
            if (on) {
                UInt32 refNumber = 0;
                if (m_local->GetMIDIOutputPlug(outputIndex, &refNumber) == kIOReturnSuccess)
                    MIDIEndpointSetRefCons(destination, this, pointerOf(refNumber));
                else
                    MIDIEndpointSetRefCons(destination, nullptr, nullptr);
                MIDIObjectSetIntegerProperty(destination, k1394RefNumberProperty, static_cast<SInt32>(refNumber));
            } else {
                MIDIEndpointSetRefCons(destination, nullptr, nullptr);
            }
            // Counts on even when the plug could not be read, so the destinations after it still
            // meet their own plugs.
            ++outputIndex;
        }
        if (on && MIDIEntityGetNumberOfSources(entity) > 0) ++sourceEntities;
    }
    // Switching off leaves the parsers alone, as a read completion may still be feeding one; the
    // destructor clears them after its wait.
    if (!on) return;

    CAMutex::Locker hold(m_inputLock);
    m_numParsers = 0;
    m_parsers.clear();
    UInt32 inputIndex = 0;
    for (ItemCount i = 0; i < m_numEntities; ++i) {
        const MIDIEntityRef entity = MIDIDeviceGetEntity(m_device, i);
        if (MIDIEntityGetNumberOfSources(entity) == 0) continue;
        const MIDIEndpointRef source = MIDIEntityGetSource(entity, 0);
        UInt32 refNumber = 0;
        // An unreadable plug still gets a parser, under number 0, which keeps parser positions in
        // step with the source entities.
        if (m_local->GetMIDIInputPlug(inputIndex, &refNumber) != kIOReturnSuccess) refNumber = 0;
        MIDIObjectSetIntegerProperty(source, k1394RefNumberProperty, static_cast<SInt32>(refNumber));
        CreateParser(inputIndex, source, refNumber);
        ++inputIndex;
    }
    // Also the position at which a plug added later puts its parser.
    m_numParsers = sourceEntities;
}

void Velmor1394MIDIDevice::ChangeOfEntityCallback(void* refcon, IOReturn status, void** args, UInt32 numArgs) {
    auto* device = static_cast<Velmor1394MIDIDevice*>(refcon);
    if (status == kIOReturnSuccess && device != nullptr) device->ChangeOfEntity(args, static_cast<int>(numArgs));
}

void Velmor1394MIDIDevice::ChangeOfEntity(void** args, int count) {
    if (m_driver == nullptr || count != static_cast<int>(kNoticeArgs) || args == nullptr) return;
    const UInt32 kind = CompletionWord(args[0]);
    const bool isInput = CompletionWord(args[1]) != 0;
    const UInt32 refNumber = CompletionWord(args[2]);
    switch (kind) {
        case kNameChanged: m_driver->RenameEntity(m_local, m_device, isInput, refNumber); break;
        case kPlugRemoved: {
            CAMutex::Locker hold(m_inputLock);
            // A parser goes only after its entity was removed; an output plug has none to drop.
            if (m_driver->RemoveEntity(m_local, m_device, isInput, refNumber) != noErr || !isInput) break;
            for (auto it = m_parsers.begin(); it != m_parsers.end(); ++it)
                if (*it && (*it)->GetRefNumber() == refNumber) {
                    // Later parsers move down one place and the count follows: removing 6 from
                    // plugs 5, 6, 7 leaves 5 and 7 at positions 0 and 1, and the next parser goes
                    // to 2. The iterator is invalid from here, hence the break.
                    m_parsers.erase(it);
                    --m_numParsers;
                    break;
                }
            break;
        }
        case kPlugAdded: {
            CAMutex::Locker hold(m_inputLock);
            if (m_driver->AddEntity(m_local, m_device, isInput, refNumber) != noErr) break;
            const ItemCount entities = MIDIDeviceGetNumberOfEntities(m_device);
            UInt32 index = 0;
            for (ItemCount i = 0; i < entities; ++i) {
                const MIDIEntityRef entity = MIDIDeviceGetEntity(m_device, i);
                if (isInput) {
                    if (MIDIEntityGetNumberOfSources(entity) == 0) continue;
                    // Skips the sources that already have parsers: with two of them, the third
                    // source entity is taken as the new one. This relies on the new entity coming
                    // after the existing ones.
                    if (index++ != m_numParsers) continue;
                    CreateParser(m_numParsers, MIDIEntityGetSource(entity, 0), refNumber);
                    ++m_numParsers;
                    break;
                }
                if (MIDIEntityGetNumberOfDestinations(entity) == 0) continue;
                const MIDIEndpointRef destination = MIDIEntityGetDestination(entity, 0);
                UInt32 outputRef = 0;
                // The index moves on for every destination, known or not, to stay in step with the
                // output plugs.
                const bool known = m_local->GetMIDIOutputPlug(index++, &outputRef) == kIOReturnSuccess;
                void* owner = nullptr;
                MIDIEndpointGetRefCons(destination, &owner, nullptr);
                // Destinations that already carry this object are left as they are, so only new
                // ones, or ones whose plug could not be read before, are connected.
                if (known && owner != this) MIDIEndpointSetRefCons(destination, this, pointerOf(outputRef));
            }
            break;
        }
        case kDeviceStopping: {
            // Under the write lock no Send can be between its check of m_running and its write.
            // Afterwards Send returns at once and completions start no further reads or writes;
            // the buffers stay until the destructor runs.
            CAMutex::Locker hold(m_writeLock);
            m_stopping = true;
            m_running = false;
            break;
        }
        default: break;
    }
}

bool Velmor1394MIDIDevice::AnyBusy() const {
    for (UInt32 i = 0; i < m_numReadBuffers; ++i)
        if (m_readBuffers[i].busy) return true;
    for (UInt32 i = 0; i < m_numWriteBuffers; ++i)
        if (m_writeBuffers[i].busy) return true;
    return false;
}

void Velmor1394MIDIDevice::MarkIdle(IOBuffer& buffer) {
    // Clearing the flag and notifying under the mutex means the teardown can neither miss the
    // wake-up nor destroy the condition variable while it is being notified.
    std::lock_guard lock(m_idleMutex);
    buffer.busy = false;
    m_idleCondition.notify_all();
}

// Teardown. The kernel device stops and closes, which ends its queued reads; the completions run on the driver
// I/O loop and give the buffers back. Only then do the notification sources leave their loops, so no completion
// can arrive later, and the buffers are freed once the connection is closed: a buffer the kernel never gave back
// is not freed while the kernel or a completion could still reach it.
Velmor1394MIDIDevice::~Velmor1394MIDIDevice() {
    m_local->Stop();
    SetUpEndpoints(false);
    // Must precede Close: a completion that still saw false could queue its read again and keep
    // the buffer busy.
    m_stopping = true;
    m_local->Close();
    {
        std::unique_lock lock(m_idleMutex);
        // The limit is a fixed point in time, so wake-ups for single buffers do not extend the
        // wait.
        platform::Clock::waitUntilUs(lock, m_idleCondition, platform::Clock::nowUs() + kTeardownWaitUs,
                                     [this] { return !AnyBusy(); });
    }
    // A completion that gave its buffer back may still be inside a lock; let it leave.
    { CAMutex::Locker hold(m_writeLock); }
    { CAMutex::Locker hold(m_inputLock); }
    m_local->RemoveSourceFromRunLoop(kDataPort, MIDIGetDriverIORunLoop());
    m_local->RemoveSourceFromRunLoop(kEntityPort, CFRunLoopGetCurrent());
    // Unpreparing goes through the local device and needs the buffers, so it comes before both are
    // deleted.
    for (UInt32 i = 0; i < m_numReadBuffers; ++i) UnPrepareReadBuffer(m_readBuffers[i]);
    for (UInt32 i = 0; i < m_numWriteBuffers; ++i) UnPrepareWriteBuffer(m_writeBuffers[i]);
    m_parsers.clear();
    delete m_local;
    m_local = nullptr;
    m_readBuffers.reset();
    m_writeBuffers.reset();
}
