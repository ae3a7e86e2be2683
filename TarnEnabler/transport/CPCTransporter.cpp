// The computer-side transporter: the stream device's user client, the audio and MIDI devices on it, streaming,
// bandwidth, and the sequence-number settings that reach the stream device.
#include "CPCTransporter.h"

#include "C1394Bus.h"
#include "C1394Device.h"
#include "CFString.h"
#include "CIdGenerator.h"
#include "CPCBusResources.h"
#include "CPCStreamTree.h"
#include "ETarnException.h"
#include "IOKitLib.h"
#include "RideOutResets.h"
#include "StreamDeviceFailure.h"
#include "TarnSentinels.h"
#include "TarnTrace.h"

using VelmorTarn::raise;
using VelmorTarn::ETarnParamError;
using VelmorTarn::ETarnStreamingDriverError;
using VelmorTarn::raiseStreamDeviceFailure;
using VelmorTarn::StreamDeviceFailure;

namespace {

// The maker's vendor id, under which the computer's audio and MIDI devices appear to the operating system.
constexpr UInt32 kVelmorVendorID = 0x4C7E15;
// Bandwidth of the computer's output streams: the overhead in allocation units and the data blocks per packet
// (8 at base rates, 16 at double rates).
constexpr UInt32 kOutputOverhead = 135;
constexpr UInt32 kBaseRateBlocks = 8;
constexpr UInt32 kDoubleRateBlocks = 16;

bool isAudio(UInt32 type) { return type == 0 || type == 0x40; }
bool isMIDI(UInt32 type) { return type == 0x80; }
const char* direction(bool input) { return input ? "input" : "output"; }
unsigned hex(IOReturn status) { return static_cast<unsigned>(status); }

}  // namespace

// Unknown codes, the invalid one included, become 0, so a caller can tell an unread speed from a
// real one.
UInt32 fromFWspeed(IOFWSpeed speed) {
    switch (speed) {
        case kFWSpeed100MBit: return 100;
        case kFWSpeed200MBit: return 200;
        case kFWSpeed400MBit: return 400;
        case kFWSpeed800MBit: return 800;
        default: return 0;
    }
}

// Not an exact inverse of fromFWspeed(): anything outside 100, 200 and 800 becomes the 400 Mbit
// code, so 300 goes in and 400 would be read back.
IOFWSpeed toFWSpeed(UInt32 megabits) {
    switch (megabits) {
        case 100: return kFWSpeed100MBit;
        case 200: return kFWSpeed200MBit;
        case 800: return kFWSpeed800MBit;
        default: return kFWSpeed400MBit;
    }
}

// --- Construction and destruction.

CPCTransporter::CPCTransporter(C1394Bus* bus, UInt16)
    : m_resourceTrackers(std::make_unique<BusResourceTrackerContainer>()), m_bus(bus) {
    TarnTrace("CPCTransporter::CPCTransporter\n");
    UInt64 guid = 0;
    // A missing bus is turned into an error status here, so the constructor refuses it and the
    // other methods can use m_bus without a null check.
    const OSStatus read = bus != nullptr ? bus->GetLocalDevice()->GetGUID(&guid) : kIOReturnNoDevice;
    if (read != 0) {
        // The exception itself carries no detail, so the failed call and its status are noted
        // before it is thrown.
        VelmorTarn::noteStreamDeviceFailure("the computer's GUID", read);
        throw ETarnStreamingDriverError();
    }
    // Must be set before the user client is opened: FWARefOpen() compares it with each stream
    // device's GUID to find the right one. It is also passed on when the audio and MIDI devices
    // are created.
    m_guid = guid;
    FWARefOpen();
}

CPCTransporter::~CPCTransporter() {
    // Bandwidth still held for output streaming goes back with the streams.
    ReleaseBandwidth();
    // Teardown has to reach the steps below even if a prune fails, and no exception may leave a
    // destructor.
    try {
        pruneIsochMapStructure(false, true);
        pruneIsochMapStructure(true, true);
    } catch (ETarnCode code) {
        TarnTrace("CPCTransporter::~CPCTransporter - stream teardown failed: %ld\n", code);
    }
    // Whatever a failed prune left goes too, while the user client and the trackers are still there.
    m_isochMap[0].clear();
    m_isochMap[1].clear();
    // The order matters. Stream objects dispose of themselves through the user client, and their
    // sequences give their ids back to the trackers, so the maps are emptied first, then the
    // trackers go, and the client closes last.
    m_resourceTrackers.reset();
    FWARefClose();
    // The devices themselves are disposed of when the last object counting on them goes; these
    // lines only clear the pointers.
    m_audioDevice = nullptr;
    m_midiDevice = nullptr;
}

// --- The user client.

void CPCTransporter::FWARefOpen() {
    // Goes through the stream devices the system lists and keeps the first whose GUID equals
    // m_guid. On return both interface pointers are set and the client is started; if none
    // matches, both are null and the call raises.
    mach_port_t masterPort = MACH_PORT_NULL;
    if (const kern_return_t got = IOMasterPort(MACH_PORT_NULL, &masterPort); got != KERN_SUCCESS)
        raiseStreamDeviceFailure("IOMasterPort", got);
    CFMutableDictionaryRef matching = IOServiceMatching("Velmor1394StreamDevice");
    if (matching == nullptr) raiseStreamDeviceFailure("IOServiceMatching", kIOReturnNoMemory);
    io_iterator_t iterator = IO_OBJECT_NULL;
    // The matching dictionary is consumed by the call, whatever its result.
    if (const kern_return_t listed = IOServiceGetMatchingServices(masterPort, matching, &iterator);
        listed != KERN_SUCCESS)
        raiseStreamDeviceFailure("IOServiceGetMatchingServices", listed);
    // Both pointers start at null because the test after the loop uses m_streamDevice to decide
    // whether a device was found.
    m_plugInInterface = nullptr;
    m_streamDevice = nullptr;

    // Why no stream device could be kept, should none be: a device that would not open because another client has
    // it open (another program holds the network) counts before any other failure.
    StreamDeviceFailure refusal{"no stream device serves its FireWire interface", kIOReturnSuccess};
    const auto refused = [&refusal](const char* call, IOReturn status) {
        // Until a device held by another client is seen, each new failure replaces the one before.
        // Once one is seen it stays, so a later getMacGuid failure does not hide that the network
        // is in use elsewhere.
        if (!refusal.heldElsewhere()) refusal = StreamDeviceFailure{call, status};
    };
    // IOIteratorNext() returns 0 at the end of the list. Each service comes with a reference, so
    // every path through the loop releases it once.
    while (io_service_t service = IOIteratorNext(iterator)) {
        SInt32 score = 0;
        const kern_return_t made = IOCreatePlugInInterfaceForService(
            service, kVelmor1394StreamDeviceUserClientTypeID, kIOCFPlugInInterfaceID, &m_plugInInterface, &score);
        // A success without an interface is also a failure. It is recorded as kIOReturnError,
        // because the success code would say nothing about why the device was passed over.
        if (made != KERN_SUCCESS || m_plugInInterface == nullptr) {
            refused("IOCreatePlugInInterfaceForService", made != KERN_SUCCESS ? made : kIOReturnError);
            m_plugInInterface = nullptr;
            IOObjectRelease(service);
            continue;
        }
        // The device interface holds a reference of its own. The plug-in interface is kept as
        // well, since starting and stopping go through it, and so both have to be released when a
        // device is given up.
        const HRESULT queried = (*m_plugInInterface)->QueryInterface(
            m_plugInInterface, kVelmor1394StreamDeviceInterfaceBytes, reinterpret_cast<LPVOID*>(&m_streamDevice));
        if (queried != S_OK || m_streamDevice == nullptr) {
            refused("QueryInterface", queried != S_OK ? static_cast<IOReturn>(queried) : kIOReturnError);
            if (m_streamDevice != nullptr) (*m_streamDevice)->Release(m_streamDevice);
            m_streamDevice = nullptr;
            (*m_plugInInterface)->Release(m_plugInInterface);
            m_plugInInterface = nullptr;
            IOObjectRelease(service);
            continue;
        }
        // The start opens the device's user client.
        if (const IOReturn started = (*m_plugInInterface)->Start(m_plugInInterface, nullptr, service);
            started != kIOReturnSuccess) {
            // A start that failed needs no Stop, so this path only releases the two interfaces.
            // The path for a device with another GUID has started it and stops it first.
            refused("open", started);
            (*m_streamDevice)->Release(m_streamDevice);
            m_streamDevice = nullptr;
            (*m_plugInInterface)->Release(m_plugInInterface);
            m_plugInInterface = nullptr;
            IOObjectRelease(service);
            continue;
        }
        UInt64 guid = 0;
        const IOReturn status = (*m_streamDevice)->getMacGuid(m_streamDevice, &guid);
        // The service reference is not needed once the client has started, so it is released
        // before the comparison and both outcomes are covered.
        IOObjectRelease(service);
        // Leaves the loop with both interfaces held and the client running; FWARefClose() gives
        // them back.
        if (status == kIOReturnSuccess && guid == m_guid) break;
        // The stream device of another of the computer's FireWire interfaces, or one that cannot say whose it is.
        if (status != kIOReturnSuccess) refused("getMacGuid", status);
        (*m_plugInInterface)->Stop(m_plugInInterface);
        (*m_streamDevice)->Release(m_streamDevice);
        // Cleared so that, if this was the last service, the test after the loop sees that nothing
        // was kept.
        m_streamDevice = nullptr;
        (*m_plugInInterface)->Release(m_plugInInterface);
        m_plugInInterface = nullptr;
    }
    IOObjectRelease(iterator);
    // If there were no services, or each one answered with another GUID, no call failed and the
    // initial text of refusal is what gets reported.
    if (m_streamDevice == nullptr) raiseStreamDeviceFailure(refusal.call.c_str(), refusal.status);
}

// Undoes FWARefOpen() in reverse: stop the client, release the device interface, then the plug-in
// interface. The pointers are cleared, so a second call returns at once. Streams and devices must
// be gone by now, because disposing of them needs m_streamDevice.
void CPCTransporter::FWARefClose() {
    if (m_plugInInterface == nullptr) return;
    (*m_plugInInterface)->Stop(m_plugInInterface);
    if (m_streamDevice != nullptr) {
        (*m_streamDevice)->Release(m_streamDevice);
        m_streamDevice = nullptr;
    }
    (*m_plugInInterface)->Release(m_plugInInterface);
    m_plugInInterface = nullptr;
}

// --- Audio and MIDI devices on the stream device.

void CPCTransporter::incrementFWAAudioDeviceRefCount(UInt32 streamType) {
    TarnTrace("CPCTransporter::incrementFWAAudioDeviceRefCount() : streamType = %d\n", streamType);
    if (isAudio(streamType)) {
        // The first audio object creates the device, and later ones only add to the count. The
        // count goes up after the creation succeeded, so a failure leaves it at 0 and the next
        // object tries again.
        if (m_audioDeviceRefCount == 0) {
            const IOReturn status = (*m_streamDevice)->createAudioDevice(
                m_streamDevice, CFSTR("Tarn Network"), CFSTR("Velmor"), kVelmorVendorID, m_guid, 0, &m_audioDevice);
            TarnTrace("incrementFWAAudioDeviceRefCount() ::CreateAudioDevice() : status = %x\n", hex(status));
            if (status != kIOReturnSuccess) raiseStreamDeviceFailure("createAudioDevice", status);
        }
        ++m_audioDeviceRefCount;
    } else if (isMIDI(streamType)) {
        // MIDI has its own device and count and follows the same rule. A type such as 0x1000
        // matches neither branch and counts on no device.
        if (m_midiDeviceRefCount == 0) {
            const IOReturn status =
                (*m_streamDevice)->createMIDIDevice(m_streamDevice, CFSTR("Tarn Network"), CFSTR("Velmor"),
                                                    CFSTR("Tarn Network"), kVelmorVendorID, m_guid, 0, &m_midiDevice);
            TarnTrace("incrementFWAAudioDeviceRefCount() ::CreateMIDIDevice() : status = %x\n", hex(status));
            if (status != kIOReturnSuccess) raiseStreamDeviceFailure("createMIDIDevice", status);
        }
        ++m_midiDeviceRefCount;
    }
}

void CPCTransporter::decrementFWAAudioDeviceRefCount(UInt32 streamType) {
    TarnTrace("CPCTransporter::decrementFWAAudioDeviceRefCount() : streamType = %d\n", streamType);
    if (isAudio(streamType)) {
        // The count is unsigned; going below 0 would wrap to a huge number and the device would
        // never be disposed of.
        if (m_audioDeviceRefCount == 0) raise<ETarnParamError>();
        if (--m_audioDeviceRefCount == 0) {
            const IOReturn status = (*m_streamDevice)->disposeAudioDevice(m_streamDevice, m_audioDevice);
            TarnTrace("decrementFWAAudioDeviceRefCount() ::DisposeAudioDevice() : status = %x\n", hex(status));
            // The pointer and the running flag are cleared before a failed disposal raises.
            // Start() and Stop() then no longer use the old device, and a device created later is
            // started afresh.
            m_audioDevice = nullptr;
            m_audioRunning = false;
            if (status != kIOReturnSuccess) raiseStreamDeviceFailure("disposeAudioDevice", status);
        }
    } else if (isMIDI(streamType)) {
        if (m_midiDeviceRefCount == 0) raise<ETarnParamError>();
        // Works as for audio: the last MIDI object disposes of the device, and the state is reset
        // before any failure is raised.
        if (--m_midiDeviceRefCount == 0) {
            const IOReturn status = (*m_streamDevice)->disposeMIDIDevice(m_streamDevice, m_midiDevice);
            TarnTrace("decrementFWAAudioDeviceRefCount() ::DisposeMIDIDevice() : status = %x\n", hex(status));
            m_midiDevice = nullptr;
            m_midiRunning = false;
            if (status != kIOReturnSuccess) raiseStreamDeviceFailure("disposeMIDIDevice", status);
        }
    }
}

void CPCTransporter::incrementFWALocalRefCount() {
    TarnTrace("CPCTransporter::incrementFWALocalRefCount called () count = %u\n", m_localRefCount);
    ++m_localRefCount;
}

void CPCTransporter::decrementFWALocalRefCount() {
    TarnTrace("CPCTransporter::decrementFWALocalRefCount called () count = %u\n", m_localRefCount);
    // Stops at 0 without raising, since the call comes from the destructor of LocalRefGuard.
    if (m_localRefCount > 0) --m_localRefCount;
}

// --- Streaming.

OSStatus CPCTransporter::Start(bool input) {
    TarnTrace("CPCTransporter::Start(%s)\n", direction(input));
    // Without a device there is nothing to run, which counts as success; no channels or bandwidth
    // are taken for it.
    if (m_audioDevice == nullptr && m_midiDevice == nullptr) return 0;
    // The audio and MIDI devices carry both directions: running them for an input also transmits every output
    // stream. An output that could not take its channels back after a bus reset still has its streams on the
    // lost channels, which another client may hold now, so the input waits (stopped) for the output's next
    // start, which takes the channels again and starts both.
    if (input && !outputChannelsHeld()) {
        TarnTrace("Start() input waits: an output stream's channel is not held in this bus generation\n");
        // Stopping for the input halts both devices but keeps the bandwidth, which belongs to the
        // outputs.
        return Stop(true);
    }
    OSStatus status = 0;
    if (!input) {
        // Channels and bandwidth have to be held before a device runs, because running it
        // transmits the output streams.
        status = takeOutputResources();
        if (status != 0) {
            // Gives back any bandwidth already taken. The result of Stop() is dropped so that the
            // caller sees the first failure.
            Stop(false);
            TarnTrace("Start() Error! the output's channels or bandwidth : status = %x\n", hex(status));
            return status;
        }
    }
    // The devices serve both directions, so the flags keep a second start from starting them
    // twice: after Start(false), a Start(true) finds both running and returns 0.
    if (!m_audioRunning && m_audioDevice != nullptr) {
        status = (*m_streamDevice)->startAudioDevice(m_streamDevice, m_audioDevice);
        TarnTrace("Start() ::StartAudioDevice() : status = %x\n", hex(status));
        if (status != kIOReturnSuccess) {
            Stop(input);
            return status;
        }
        m_audioRunning = true;
    }
    if (!m_midiRunning && m_midiDevice != nullptr) {
        status = (*m_streamDevice)->startMIDIDevice(m_streamDevice, m_midiDevice);
        TarnTrace("Start() ::StartMIDIDevice() : status = %x\n", hex(status));
        if (status != kIOReturnSuccess) {
            // If audio started and MIDI did not, audio is stopped again; a start leaves both
            // devices running or neither. For an output the bandwidth goes back too.
            Stop(input);
            return status;
        }
        m_midiRunning = true;
    }
    return status;
}

// Takes the channels and then the bandwidth in one attempt, which RideOutResets() may run more
// than once. Repeating is harmless for the bandwidth, since AllocateBandwidth() returns early when
// it already holds it in the current generation. The status of the last attempt is returned.
OSStatus CPCTransporter::takeOutputResources() {
    OSStatus status = 0;
    VelmorTarn::RideOutResets(*m_bus, [&] {
        status = m_resourceTrackers->checkResource();
        if (status == 0) status = AllocateBandwidth();
        return status == 0;
    });
    return status;
}

// Channels count as held only if every output stream has a tracker that is allocated in the
// current bus generation. A channel taken in generation 7 does not count once the bus is at 8. A
// generation that cannot be read gives false; having no output streams gives true.
bool CPCTransporter::outputChannelsHeld() {
    UInt32 generation = 0;
    if (m_bus->GetBusGeneration(&generation) != 0) return false;
    for (const auto& [id, stream] : streams(false)) {
        const BusResourceTracker* tracker = stream->tracker();
        if (tracker == nullptr || !tracker->isAllocated() || tracker->generation() != generation) return false;
    }
    return true;
}

// Stops both devices whichever direction is named, because they carry both; the direction decides
// only whether the bandwidth is released. A failure does not end the work: the second device is
// still stopped, and if both fail, the MIDI status is returned.
OSStatus CPCTransporter::Stop(bool input) {
    TarnTrace("CPCTransporter::Stop(%s)\n", direction(input));
    if (m_audioDevice == nullptr && m_midiDevice == nullptr) return 0;
    OSStatus result = 0;
    if (m_audioRunning) {
        const IOReturn status = (*m_streamDevice)->stopAudioDevice(m_streamDevice, m_audioDevice);
        TarnTrace("Stop() ::StopAudioDevice() : status = %x\n", hex(status));
        if (status != kIOReturnSuccess) result = status;
        // Cleared even when the stop failed, so that the next Start() calls the device again and
        // does not take it for running.
        m_audioRunning = false;
    }
    if (m_midiRunning) {
        const IOReturn status = (*m_streamDevice)->stopMIDIDevice(m_streamDevice, m_midiDevice);
        TarnTrace("Stop() ::StopMIDIDevice() : status = %x\n", hex(status));
        if (status != kIOReturnSuccess) result = status;
        m_midiRunning = false;
    }
    if (!input) ReleaseBandwidth();
    return result;
}

// Adds up what the output streams need at their present speeds and sequence counts, without
// reserving anything. On an error the total may hold part of the sum, so it is valid only with
// status 0. No output streams give 0.
OSStatus CPCTransporter::outputBandwidthNeeded(UInt32* total) {
    *total = 0;
    for (const auto& [id, stream] : streams(false)) {
        UInt32 speed = 0;
        OSStatus status = stream->getStreamOutputSpeed(&speed);
        if (status != 0) return status;
        UInt32 audio = 0, midi = 0;
        status =
            (*m_streamDevice)->getIsochStreamInfo(m_streamDevice, stream->isochStreamRef(), nullptr, &audio, &midi);
        if (status != 0) return status;
        // 88200 and 96000 use 16 blocks per packet; every other rate uses 8, so 48000 gives 8.
        const UInt32 blocks = (m_sampleRate == 88200 || m_sampleRate == 96000) ? kDoubleRateBlocks : kBaseRateBlocks;
        // Audio and MIDI sequences take room in the same packet, so two audio and one MIDI
        // sequence are passed as 3.
        const UInt32 units = CalculateBandwidth(speed, kOutputOverhead, audio + midi, blocks);
        // A stream always needs some bandwidth, so 0 units is treated as a need that cannot be met
        // and not as a free stream.
        if (units == 0) return kIOReturnNoBandwidth;
        *total += units;
    }
    return 0;
}

// Reserves the outputs' whole need for the current bus generation, and does nothing if that
// generation's reservation is already held. RecountBandwidth() handles a need that changes while
// it is held.
OSStatus CPCTransporter::AllocateBandwidth() {
    UInt32 generation = 0;
    OSStatus status = m_bus->GetBusGeneration(&generation);
    if (status != 0) return status;
    if (m_bandwidthAllocated && m_bandwidthGeneration == generation) return 0;
    // A bus reset voids earlier reservations, so units from an older generation are forgotten, not
    // released. Clearing them first also means that a failure below leaves ReleaseBandwidth()
    // nothing to give back.
    m_bandwidthUnits = 0;
    UInt32 total = 0;
    status = outputBandwidthNeeded(&total);
    if (status != 0) return status;
    // No outputs means nothing to reserve, which is a success and is not recorded as an
    // allocation.
    if (total == 0) return 0;
    status = m_bus->AllocateBandwidth(total, generation);
    if (status != 0) return status;
    // Recorded only after the bus agreed, together with the generation the units were taken in,
    // because a release has to name that same generation.
    m_bandwidthUnits = total;
    m_bandwidthAllocated = true;
    m_bandwidthGeneration = generation;
    return 0;
}

// The bus is asked only if something was allocated. A generation that cannot be read, or one that
// has moved on since, counts as not holding.
bool CPCTransporter::holdsBandwidthNow() {
    UInt32 generation = 0;
    return m_bandwidthAllocated && m_bus->GetBusGeneration(&generation) == 0 && m_bandwidthGeneration == generation;
}

// Adjusts a held reservation to the present need by moving only the difference. Holding 600 units
// with 750 needed allocates 150 more; with 500 needed it releases 100. If nothing is held in this
// generation it returns 0, and the next output start reserves the full amount.
OSStatus CPCTransporter::RecountBandwidth() {
    if (!holdsBandwidthNow()) return 0;
    UInt32 needed = 0;
    if (const OSStatus status = outputBandwidthNeeded(&needed); status != 0) return status;
    // If the bus refuses the extra units, the call returns before m_bandwidthUnits changes, so the
    // old reservation stays correctly recorded.
    if (needed > m_bandwidthUnits) {
        if (const OSStatus status = m_bus->AllocateBandwidth(needed - m_bandwidthUnits, m_bandwidthGeneration);
            status != 0)
            return status;
    } else if (needed < m_bandwidthUnits) {
        try {
            m_bus->ReleaseBandwidth(m_bandwidthUnits - needed, m_bandwidthGeneration);
        } catch (ETarnCode code) {
            TarnTrace("CPCTransporter::RecountBandwidth - the bus could not take the bandwidth back: %ld\n", code);
        }
    }
    // Also reached when the release raised: those units are no longer counted here, so a later
    // release does not offer them a second time.
    m_bandwidthUnits = needed;
    return 0;
}

OSStatus CPCTransporter::ReleaseBandwidth() {
    if (m_bandwidthAllocated && m_bandwidthUnits != 0) {
        // Whatever the bus answers, the units are no longer this computer's to give: a bus that cannot be read any
        // more (its controller went away) raises, and the destructor, which releases too, must not.
        try {
            m_bus->ReleaseBandwidth(m_bandwidthUnits, m_bandwidthGeneration);
        } catch (ETarnCode code) {
            TarnTrace("CPCTransporter::ReleaseBandwidth - the bus could not take the bandwidth back: %ld\n", code);
        }
    }
    // Cleared whatever the bus answered. A second call then finds nothing to release, which lets
    // both Stop() and the destructor call this.
    m_bandwidthUnits = 0;
    m_bandwidthAllocated = false;
    return 0;
}

UInt32 CPCTransporter::allocateUnusedIsochId(bool input) {
    // Inputs and outputs have separate sets of ids, so the same number can be in use once in each
    // direction. The id is recorded at once and is taken from then on.
    const UInt32 id = CIdGenerator(isochIds(input), true);
    TarnTrace("CPCTransporter::allocateUnusedIsochId -  Direction : %d allocated ID :%u\n", input ? 1 : 0, id);
    return id;
}

// --- SYT sync.

OSStatus CPCTransporter::GetSYTSynchChannel(UInt32* channel) {
    const IOReturn status = (*m_streamDevice)->getSYTSynchChannel(m_streamDevice, channel);
    TarnTrace("GetSYTSynchChannel() ::GetSYTSynchChannel() : status = %x\n", hex(status));
    return status;
}

OSStatus CPCTransporter::SetSYTSynchChannel(UInt32 channel) {
    // Locking to a channel needs an input stream that listens to it and at least one output
    // stream; whichever is missing is added first. With kNoIsochChannel the lock is being removed,
    // so nothing is prepared.
    if (channel != VelmorTarn::kNoIsochChannel) {
        bool listening = false;
        for (const auto& [id, stream] : streams(true))
            if (stream->getIsochChannel() == channel) {
                listening = true;
                break;
            }
        // An existing input on the channel is enough. Otherwise a stream is made for the purpose
        // under a fresh input id.
        if (!listening) {
            const OSStatus status = AddDummyIsochStreamIn(allocateUnusedIsochId(true), channel);
            if (status != 0) {
                TarnTrace("SetSYTSynchChannel() ::AddDummyIsochStreamIn() : status = %x\n", hex(status));
                return status;
            }
        }
        // Any output stream will do, so the dummy is added only when there is none at all.
        if (streams(false).empty()) {
            const OSStatus status = AddDummyAudioStreamOut();
            if (status != 0) {
                TarnTrace("SetSYTSynchChannel() ::AddDummyAudioStreamOut() : status = %x\n", hex(status));
                return status;
            }
        }
    }
    // The lock is set after the streams it needs exist. If the device refuses, the timestamp-only
    // streams stay as they are, and the status goes to the caller.
    const IOReturn status = (*m_streamDevice)->setSYTSynchChannel(m_streamDevice, channel);
    TarnTrace("SetSYTSynchChannel() ::SetSYTSynchChannel() : isochChannel = %d status = %x\n", channel, hex(status));
    // The computer no longer locks to the channel it had a stream made for: that stream goes with the lock.
    if (status == kIOReturnSuccess) removeTimeStampOnlyStreamsIn(channel);
    return status;
}

// --- Sequence and sub-sequence numbers on the stream device.

OSStatus CPCTransporter::SetSequenceNumber(bool input, UInt32 isochID, UInt32 seqType, UInt32 seqID, UInt32 number) {
    // Only type 0 has a number to set here; other types succeed without a change.
    if (seqType != 0) return 0;
    SubSequence* sub = nullptr;
    OSStatus status = getSubSequence(input, isochID, 0, seqID, 0, &sub);
    if (status != 0) return status;
    UInt32 audio = 0, midi = 0;
    status = (*m_streamDevice)->getIsochStreamInfo(m_streamDevice, sub->isochStreamRef(), nullptr, &audio, &midi);
    if (status != 0) return status;
    // Numbers count from 0, so number 3 needs room for 4 audio sequences. The room is made before
    // the stream is moved there, and the MIDI count is passed back as read, because the device
    // sets both together.
    if (audio < number + 1) {
        status = (*m_streamDevice)->setIsochStreamInfo(m_streamDevice, sub->isochStreamRef(), number + 1, midi);
        TarnTrace("setIsochStreamInfo() ::SetIsochStreamInfo() : isochChanID = %d input = %d audio = %d midi = %d "
                  "status = %x\n",
                  isochID, input ? 1 : 0, number + 1, midi, hex(status));
        if (status != 0) return status;
    }
    // The stream was created with its sequence id as its number, so an equal number is taken as
    // already in place.
    if (number == seqID) return 0;
    // Only the number moves; the second value stays seqID + 1 as at creation. Moving sequence 1 to
    // number 3 passes 3 and 2.
    return (*m_streamDevice)->setAudioStreamInfo(m_streamDevice, sub->audioStream(), sub->isochStreamRef(), number,
                                                 seqID + 1);
}

OSStatus CPCTransporter::SetSubsequenceNumber(bool input, UInt32 isochID, UInt32 seqType, UInt32 seqID,
                                              UInt32 subSeqID, UInt32 number) {
    // The counterpart of SetSequenceNumber() for MIDI: type 1 is handled and other types succeed
    // untouched.
    if (seqType != 1) return 0;
    SubSequence* sub = nullptr;
    OSStatus status = getSubSequence(input, isochID, 1, seqID, subSeqID, &sub);
    if (status != 0) return status;
    UInt32 audio = 0, midi = 0;
    status = (*m_streamDevice)->getIsochStreamInfo(m_streamDevice, sub->isochStreamRef(), nullptr, &audio, &midi);
    if (status != 0) return status;
    // Sub-sequences share one MIDI sequence, so one is enough for any sub-sequence number. A count
    // that is already above 0 is left alone, and the audio count is passed back unchanged.
    if (midi == 0) {
        status = (*m_streamDevice)->setIsochStreamInfo(m_streamDevice, sub->isochStreamRef(), audio, 1);
        TarnTrace("SetSubsequenceNumber() ::SetIsochStreamInfo() : isochChanID = %d input = %d audio = %d midi = %d "
                  "status = %x\n",
                  isochID, input ? 1 : 0, audio, 1, hex(status));
        if (status != 0) return status;
    }
    // The plug was created with its sub-sequence id as its number, so an equal number needs no
    // call.
    if (number == subSeqID) return 0;
    OpaqueV1394IsochStreamRef* stream = nullptr;
    UInt32 seqNum = 0;
    // The call that changes the plug also takes its stream and sequence number, so both are read
    // first and handed back unchanged.
    status = (*m_streamDevice)->getMIDIPlugInfo(m_streamDevice, sub->midiPlug(), nullptr, &stream, &seqNum, nullptr,
                                                nullptr);
    if (status != 0) return status;
    // The sub-sequence number is passed in 8 bits, as when the plug was created, so it has to lie
    // between 0 and 255.
    status = (*m_streamDevice)->setMIDIPlugInfo(m_streamDevice, sub->midiPlug(), stream, seqNum,
                                                static_cast<UInt8>(number), nullptr);
    TarnTrace("SetSubsequenceNumber() ::SetMIDIPlugInfo() : input = %d seqNum = %d (seqID = %d) subSeqNum = %d "
              "(subSeqID = %d) status = %x\n",
              input ? 1 : 0, seqNum, seqID, number, subSeqID, hex(status));
    return status;
}
