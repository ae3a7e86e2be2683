/*
 * Runs the simulated streaming device: a client creates audio devices, MIDI devices and
 * isochronous streams, then attaches audio streams and MIDI plugs to them. Objects live in maps of
 * the shared StreamDevice and refer to each other by handle, not by pointer. Creation therefore
 * checks that the named parents exist, and disposal of a parent is refused while a child still
 * names it. That gives the order of calls: parents first on the way up, children first on the way
 * down. Handlers check their arguments before they change an object, so a refused call leaves it
 * as it was.
 */
#include "fwsim/kernel/StreamDevice.h"

#include "fwsim/kernel/StreamDeviceClient.h"
#include "fwsim/kernel/StreamDeviceCodec.h"
#include "fwsim/kernel/StreamDeviceRecords.h"

namespace fwsim {

using namespace streamdevice;

namespace {

// The rates of IEC 61883-6 that the device runs its streams at, in Hz.
constexpr UInt32 kSampleRates[] = {32000, 44100, 48000, 88200, 96000, 176400, 192000};

// The rate has to match exactly: 44100 passes, 44101 does not.
bool isSampleRate(UInt32 rate) {
    for (UInt32 r : kSampleRates)
        if (r == rate) return true;
    return false;
}

}  // namespace

// The speed code serves twice, as the starting speed of each new isochronous stream and as the
// ceiling when a client sets another.
StreamDevice::StreamDevice(UInt64 computerGuid, UInt32 maxSpeedCode) : m_guid(computerGuid), m_maxSpeed(maxSpeedCode) {}

IOReturn StreamDevice::newUserClient(UInt32 type, std::unique_ptr<UserClient>& client) {
    if (type != 0) return kIOReturnBadArgument;
    // The client keeps working on this device's maps, so objects made through one client are
    // visible to the others.
    client = std::make_unique<StreamDeviceClient>(*this);
    return kIOReturnSuccess;
}

// Audio streams and MIDI plugs can share one isochronous stream, so both maps have to be searched
// before it may be disposed of.
bool StreamDevice::isochStreamInUse(UInt32 handle) const {
    for (const auto& [h, s] : m_audioStreams)
        if (s.isochStream == handle) return true;
    for (const auto& [h, p] : m_midiPlugs)
        if (p.isochStream == handle) return true;
    return false;
}

// Ensures that m_opener does not keep pointing at a destroyed client.
StreamDeviceClient::~StreamDeviceClient() { clientClose(); }

void StreamDeviceClient::clientClose() {
    // Another client's hold is left alone. Devices, streams and plugs are not disposed of here;
    // they stay in the device's maps.
    if (m_device.m_opener == this) m_device.m_opener = nullptr;
}

// --- Connection and identity.

IOReturn StreamDeviceClient::open(KernelCall&, UserMemory&) {
    // The current opener may open again. There is no count, so one close ends the hold however
    // often it was opened.
    if (m_device.m_opener != nullptr && m_device.m_opener != this) return kIOReturnExclusiveAccess;
    m_device.m_opener = this;
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::close(KernelCall&, UserMemory&) {
    if (m_device.m_opener != this) return kIOReturnNotOpen;
    m_device.m_opener = nullptr;
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getMacGuid(KernelCall& call, UserMemory&) {
    call.structOut.assign(kGuidSize, 0);
    putRecordU64(call.structOut, 0, m_device.m_guid);
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::reportStatus(KernelCall&, UserMemory&) {
    ++m_device.m_statusReports;
    return kIOReturnSuccess;
}

// --- Audio devices and streams.

IOReturn StreamDeviceClient::createAudioDevice(KernelCall& call, UserMemory& memory) {
    // Built as a local and stored only after both strings were read, so an unreadable name leaves
    // no half-made device behind and uses up no handle.
    StreamDevice::AudioDevice d;
    d.vendorId = recordU32(call.structIn, kCreateAudioDeviceVendorId);
    d.guid = recordU64(call.structIn, kCreateAudioDeviceGuid);
    d.value = recordU32(call.structIn, kCreateAudioDeviceValue);
    IOReturn status = readString(call.structIn, kCreateAudioDeviceName, memory, d.name);
    if (status == kIOReturnSuccess)
        status = readString(call.structIn, kCreateAudioDeviceVendorName, memory, d.vendorName);
    if (status != kIOReturnSuccess) return status;
    const UInt32 handle = m_device.newHandle();
    m_device.m_audioDevices[handle] = d;
    call.structOut = handleRecord(handle);
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::disposeAudioDevice(KernelCall& call, UserMemory&) {
    const UInt32 handle = call.scalarsIn[0];
    if (!lookup(m_device.m_audioDevices, handle)) return kIOReturnBadArgument;
    // An audio stream keeps its device's handle, which would lead nowhere if the device went
    // first. The client has to dispose of the streams before the device.
    for (const auto& [h, s] : m_device.m_audioStreams)
        if (s.device == handle) return kIOReturnBusy;
    m_device.m_audioDevices.erase(handle);
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::startAudioDevice(KernelCall& call, UserMemory&) {
    auto* d = lookup(m_device.m_audioDevices, call.scalarsIn[0]);
    if (!d) return kIOReturnBadArgument;
    // Starting a running device succeeds and changes nothing, and stopping a stopped one does the
    // same.
    d->running = true;
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::stopAudioDevice(KernelCall& call, UserMemory&) {
    auto* d = lookup(m_device.m_audioDevices, call.scalarsIn[0]);
    if (!d) return kIOReturnBadArgument;
    d->running = false;
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::createAudioStream(KernelCall& call, UserMemory& memory) {
    StreamDevice::AudioStream s;
    s.device = recordU32(call.structIn, kCreateAudioStreamDevice);
    // A single byte in the record, where any value but 0 means input.
    s.input = call.structIn[kCreateAudioStreamInput] != 0;
    s.isochStream = recordU32(call.structIn, kCreateAudioStreamIsoch);
    s.sequenceId = recordU32(call.structIn, kCreateAudioStreamFirst);
    s.second = recordU32(call.structIn, kCreateAudioStreamSecond);
    const auto* isoch = lookup(m_device.m_isochStreams, s.isochStream);
    // An audio stream travels in an isochronous stream of its own direction.
    if (!lookup(m_device.m_audioDevices, s.device) || !isoch || isoch->input != s.input) return kIOReturnBadArgument;
    // Read after the handles are checked, so bad handles are reported as a bad argument before the
    // client's memory is touched for the name.
    const IOReturn status = readString(call.structIn, kCreateAudioStreamName, memory, s.name);
    if (status != kIOReturnSuccess) return status;
    const UInt32 handle = m_device.newHandle();
    m_device.m_audioStreams[handle] = s;
    call.structOut = handleRecord(handle);
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::disposeAudioStream(KernelCall& call, UserMemory&) {
    // Map erase returns how many entries it removed, 1 or 0, so an unknown handle becomes the
    // error without a separate lookup.
    return m_device.m_audioStreams.erase(call.scalarsIn[0]) ? kIOReturnSuccess : kIOReturnBadArgument;
}

IOReturn StreamDeviceClient::setAudioStreamInfo(KernelCall& call, UserMemory&) {
    auto* s = lookup(m_device.m_audioStreams, call.scalarsIn[0]);
    const auto* isoch = lookup(m_device.m_isochStreams, call.scalarsIn[1]);
    // The stream may move to another isochronous stream, but only to one of its own direction. The
    // direction itself and the owning device stay as they were created.
    if (!s || !isoch || isoch->input != s->input) return kIOReturnBadArgument;
    s->isochStream = call.scalarsIn[1];
    s->sequenceId = call.scalarsIn[2];
    s->second = call.scalarsIn[3];
    return kIOReturnSuccess;
}

// --- MIDI devices and plugs.

IOReturn StreamDeviceClient::createMIDIDevice(KernelCall& call, UserMemory& memory) {
    StreamDevice::MIDIDevice d;
    d.vendorId = recordU32(call.structIn, kCreateMIDIDeviceVendorId);
    d.guid = recordU64(call.structIn, kCreateMIDIDeviceGuid);
    d.value = recordU32(call.structIn, kCreateMIDIDeviceValue);
    // The record's three name fields fill names[0] to names[2] in this order. The first one that
    // cannot be read ends the call before a device is stored.
    const UInt32 nameFields[] = {kCreateMIDIDeviceName1, kCreateMIDIDeviceName2, kCreateMIDIDeviceName3};
    for (int i = 0; i < 3; ++i) {
        const IOReturn status = readString(call.structIn, nameFields[i], memory, d.names[i]);
        if (status != kIOReturnSuccess) return status;
    }
    const UInt32 handle = m_device.newHandle();
    m_device.m_midiDevices[handle] = d;
    call.structOut = handleRecord(handle);
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::disposeMIDIDevice(KernelCall& call, UserMemory&) {
    const UInt32 handle = call.scalarsIn[0];
    if (!lookup(m_device.m_midiDevices, handle)) return kIOReturnBadArgument;
    // The same rule as for audio devices: plugs hold the device's handle and have to be disposed
    // of first.
    for (const auto& [h, p] : m_device.m_midiPlugs)
        if (p.device == handle) return kIOReturnBusy;
    m_device.m_midiDevices.erase(handle);
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::startMIDIDevice(KernelCall& call, UserMemory&) {
    auto* d = lookup(m_device.m_midiDevices, call.scalarsIn[0]);
    if (!d) return kIOReturnBadArgument;
    d->running = true;
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::stopMIDIDevice(KernelCall& call, UserMemory&) {
    auto* d = lookup(m_device.m_midiDevices, call.scalarsIn[0]);
    if (!d) return kIOReturnBadArgument;
    d->running = false;
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::createMIDIPlug(KernelCall& call, UserMemory& memory) {
    StreamDevice::MIDIPlug p;
    p.device = recordU32(call.structIn, kCreateMIDIPlugDevice);
    p.isochStream = recordU32(call.structIn, kCreateMIDIPlugIsoch);
    p.sequence = recordU32(call.structIn, kCreateMIDIPlugSequence);
    // One byte wide in the record, unlike the 32-bit sequence before it.
    p.subSequence = call.structIn[kCreateMIDIPlugSubSequence];
    p.input = call.structIn[kCreateMIDIPlugInput] != 0;
    const auto* isoch = lookup(m_device.m_isochStreams, p.isochStream);
    // The plug needs an existing MIDI device and an isochronous stream that runs in the plug's own
    // direction.
    if (!lookup(m_device.m_midiDevices, p.device) || !isoch || isoch->input != p.input) return kIOReturnBadArgument;
    const IOReturn status = readString(call.structIn, kCreateMIDIPlugName, memory, p.name);
    if (status != kIOReturnSuccess) return status;
    const UInt32 handle = m_device.newHandle();
    m_device.m_midiPlugs[handle] = p;
    call.structOut = handleRecord(handle);
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::disposeMIDIPlug(KernelCall& call, UserMemory&) {
    return m_device.m_midiPlugs.erase(call.scalarsIn[0]) ? kIOReturnSuccess : kIOReturnBadArgument;
}

IOReturn StreamDeviceClient::setMIDIPlugInfo(KernelCall& call, UserMemory& memory) {
    auto* p = lookup(m_device.m_midiPlugs, recordU32(call.structIn, kSetMIDIPlugInfoPlug));
    const UInt32 isochHandle = recordU32(call.structIn, kSetMIDIPlugInfoIsoch);
    const auto* isoch = lookup(m_device.m_isochStreams, isochHandle);
    if (!p || !isoch || isoch->input != p->input) return kIOReturnBadArgument;
    // Read into a local before the plug is touched, so a failed read changes neither its name nor
    // its stream and sequence.
    std::string name;
    const IOReturn status = readString(call.structIn, kSetMIDIPlugInfoName, memory, name);
    if (status != kIOReturnSuccess) return status;
    p->isochStream = isochHandle;
    p->sequence = recordU32(call.structIn, kSetMIDIPlugInfoSequence);
    p->subSequence = call.structIn[kSetMIDIPlugInfoSubSequence];
    // An empty name leaves the plug's name as it was.
    if (!name.empty()) p->name = name;
    return kIOReturnSuccess;
}

// --- Isochronous streams and device-wide settings.

IOReturn StreamDeviceClient::createIsochStream(KernelCall& call, UserMemory&) {
    StreamDevice::IsochStream s;
    s.channel = call.scalarsIn[0];
    // Only the low byte of the scalar counts as the flag: 0x101 means input, while 0x100 means
    // output.
    s.input = (call.scalarsIn[1] & 0xFF) != 0;
    s.audioCount = call.scalarsIn[2];
    s.midiCount = call.scalarsIn[3];
    // A new stream starts at the fastest speed the link allows; setIsochStreamOutputSpeed can
    // lower it afterwards.
    s.speed = m_device.m_maxSpeed;
    // Checked before newHandle, so a refused channel uses up no handle.
    if (s.channel > StreamDevice::kMaxChannel) return kIOReturnBadArgument;
    const UInt32 handle = m_device.newHandle();
    m_device.m_isochStreams[handle] = s;
    // The handle goes back as a scalar here, where the other create calls return it in a record.
    call.scalarsOut = {handle};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::disposeIsochStream(KernelCall& call, UserMemory&) {
    const UInt32 handle = call.scalarsIn[0];
    if (!lookup(m_device.m_isochStreams, handle)) return kIOReturnBadArgument;
    // An unknown handle is a bad argument and a known one still carrying audio streams or MIDI
    // plugs is busy, so the caller can tell the two apart. Disposing of those children, or moving
    // them to another stream, frees it.
    if (m_device.isochStreamInUse(handle)) return kIOReturnBusy;
    m_device.m_isochStreams.erase(handle);
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setIsochStreamInfo(KernelCall& call, UserMemory&) {
    auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    // The counts are stored as given and are not compared with the audio streams and plugs
    // attached to the stream.
    s->audioCount = call.scalarsIn[1];
    s->midiCount = call.scalarsIn[2];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setIsochStreamOutputSpeed(KernelCall& call, UserMemory&) {
    auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    // A stream cannot go faster than the computer's link.
    if (!s || call.scalarsIn[1] > m_device.m_maxSpeed) return kIOReturnBadArgument;
    s->speed = call.scalarsIn[1];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setSYTSynchChannel(KernelCall& call, UserMemory&) {
    const UInt32 channel = call.scalarsIn[0];
    // Besides the real channels, the value kNoSYTChannel is accepted, which lets a client clear
    // the setting.
    if (channel > StreamDevice::kMaxChannel && channel != StreamDevice::kNoSYTChannel) return kIOReturnBadArgument;
    m_device.m_sytChannel = channel;
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setIsochStreamChannel(KernelCall& call, UserMemory&) {
    auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    // The same limit as at creation, so a stored channel does not exceed kMaxChannel by either
    // way.
    if (!s || call.scalarsIn[1] > StreamDevice::kMaxChannel) return kIOReturnBadArgument;
    s->channel = call.scalarsIn[1];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setIsochStreamSampleRate(KernelCall& call, UserMemory&) {
    auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    // The handle is tested first, then the rate against the fixed list. A refused rate leaves the
    // stream's earlier one in place.
    if (!s || !isSampleRate(call.scalarsIn[1])) return kIOReturnBadArgument;
    s->sampleRate = call.scalarsIn[1];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setIsochStreamOutputTransferDelay(KernelCall& call, UserMemory&) {
    auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    // Stored as given, with no range check; the overhead below is treated the same way.
    s->transferDelay = call.scalarsIn[1];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setIsochStreamOutputOverhead(KernelCall& call, UserMemory&) {
    auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    s->overhead = call.scalarsIn[1];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setNumBlocks(KernelCall& call, UserMemory&) {
    // Zero is refused and the earlier setting stays. Both this and the frames per block belong to
    // the whole device, not to one stream.
    if (call.scalarsIn[0] == 0) return kIOReturnBadArgument;
    m_device.m_numBlocks = call.scalarsIn[0];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setBlockFrames(KernelCall& call, UserMemory&) {
    if (call.scalarsIn[0] == 0) return kIOReturnBadArgument;
    m_device.m_blockFrames = call.scalarsIn[0];
    return kIOReturnSuccess;
}

}  // namespace fwsim
