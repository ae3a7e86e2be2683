#include "fwsim/kernel/StreamDevice.h"

#include <algorithm>

#include "fwsim/kernel/RecordCodec.h"
#include "fwsim/kernel/StreamDeviceClient.h"
#include "fwsim/kernel/StreamDeviceRecords.h"

namespace fwsim {

using namespace streamdevice;

namespace {

// Reads a StringParam of a record: size 0 is no string; otherwise the UTF-8 bytes up to the first NUL.
IOReturn readString(const std::vector<UInt8>& record, std::size_t at, const UserMemory& memory, std::string& out) {
    const UInt32 size = recordU32(record, at);
    const UInt32 address = recordU32(record, at + 4);
    out.clear();
    if (size == 0) return kIOReturnSuccess;
    std::vector<UInt8> bytes;
    if (address == 0 || !memory.read(address, size, bytes)) return kIOReturnBadArgument;
    auto end = std::find(bytes.begin(), bytes.end(), UInt8{0});
    out.assign(bytes.begin(), end);
    return kIOReturnSuccess;
}

std::vector<UInt8> handleRecord(UInt32 handle) {
    std::vector<UInt8> r(kHandleSize);
    putRecordU32(r, 0, handle);
    return r;
}

template <class Table>
auto* lookup(Table& table, UInt32 handle) {
    auto it = table.find(handle);
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace

StreamDevice::StreamDevice(UInt64 computerGuid, UInt32 maxSpeedCode) : m_guid(computerGuid), m_maxSpeed(maxSpeedCode) {}

IOReturn StreamDevice::newUserClient(UInt32 type, std::unique_ptr<UserClient>& client) {
    if (type != 0) return kIOReturnBadArgument;
    client = std::make_unique<StreamDeviceClient>(*this);
    return kIOReturnSuccess;
}

StreamDeviceClient::~StreamDeviceClient() { clientClose(); }

void StreamDeviceClient::clientClose() {
    if (m_device.m_opener == this) m_device.m_opener = nullptr;
}

IOReturn StreamDeviceClient::open(KernelCall&, UserMemory&) {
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

IOReturn StreamDeviceClient::createAudioDevice(KernelCall& call, UserMemory& memory) {
    StreamDevice::AudioDevice d;
    d.vendorId = recordU32(call.structIn, kCreateAudioDeviceVendorId);
    d.guid = recordU64(call.structIn, kCreateAudioDeviceGuid);
    d.value = recordU32(call.structIn, kCreateAudioDeviceValue);
    IOReturn status = readString(call.structIn, kCreateAudioDeviceName, memory, d.name);
    if (status == kIOReturnSuccess) status = readString(call.structIn, kCreateAudioDeviceVendorName, memory, d.vendorName);
    if (status != kIOReturnSuccess) return status;
    const UInt32 handle = m_device.newHandle();
    m_device.m_audioDevices[handle] = d;
    call.structOut = handleRecord(handle);
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::disposeAudioDevice(KernelCall& call, UserMemory&) {
    return m_device.m_audioDevices.erase(call.scalarsIn[0]) ? kIOReturnSuccess : kIOReturnBadArgument;
}

IOReturn StreamDeviceClient::startAudioDevice(KernelCall& call, UserMemory&) {
    auto* d = lookup(m_device.m_audioDevices, call.scalarsIn[0]);
    if (!d) return kIOReturnBadArgument;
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
    s.input = call.structIn[kCreateAudioStreamInput] != 0;
    s.isochStream = recordU32(call.structIn, kCreateAudioStreamIsoch);
    s.sequenceId = recordU32(call.structIn, kCreateAudioStreamFirst);
    s.second = recordU32(call.structIn, kCreateAudioStreamSecond);
    if (!lookup(m_device.m_audioDevices, s.device) || !lookup(m_device.m_isochStreams, s.isochStream))
        return kIOReturnBadArgument;
    const IOReturn status = readString(call.structIn, kCreateAudioStreamName, memory, s.name);
    if (status != kIOReturnSuccess) return status;
    const UInt32 handle = m_device.newHandle();
    m_device.m_audioStreams[handle] = s;
    call.structOut = handleRecord(handle);
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::disposeAudioStream(KernelCall& call, UserMemory&) {
    return m_device.m_audioStreams.erase(call.scalarsIn[0]) ? kIOReturnSuccess : kIOReturnBadArgument;
}

IOReturn StreamDeviceClient::setAudioStreamInfo(KernelCall& call, UserMemory&) {
    auto* s = lookup(m_device.m_audioStreams, call.scalarsIn[0]);
    if (!s || !lookup(m_device.m_isochStreams, call.scalarsIn[1])) return kIOReturnBadArgument;
    s->isochStream = call.scalarsIn[1];
    s->sequenceId = call.scalarsIn[2];
    s->second = call.scalarsIn[3];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::createMIDIDevice(KernelCall& call, UserMemory& memory) {
    StreamDevice::MIDIDevice d;
    d.vendorId = recordU32(call.structIn, kCreateMIDIDeviceVendorId);
    d.guid = recordU64(call.structIn, kCreateMIDIDeviceGuid);
    d.value = recordU32(call.structIn, kCreateMIDIDeviceValue);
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
    return m_device.m_midiDevices.erase(call.scalarsIn[0]) ? kIOReturnSuccess : kIOReturnBadArgument;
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
    p.subSequence = call.structIn[kCreateMIDIPlugSubSequence];
    p.input = call.structIn[kCreateMIDIPlugInput] != 0;
    if (!lookup(m_device.m_midiDevices, p.device) || !lookup(m_device.m_isochStreams, p.isochStream))
        return kIOReturnBadArgument;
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

IOReturn StreamDeviceClient::getMIDIPlugInfo(KernelCall& call, UserMemory&) {
    const auto* p = lookup(m_device.m_midiPlugs, call.scalarsIn[0]);
    if (!p) return kIOReturnBadArgument;
    call.structOut.assign(kMIDIPlugInfoSize, 0);
    putRecordU32(call.structOut, 0, p->isochStream);
    putRecordU32(call.structOut, 4, p->sequence);
    call.structOut[8] = p->subSequence;
    call.structOut[9] = p->input ? 1 : 0;
    return kIOReturnSuccess;
}

// Two-step string result: (plug, 0, 0) answers the size with the NUL; (plug, size, buffer) fills the buffer.
IOReturn StreamDeviceClient::getMIDIPlugName(KernelCall& call, UserMemory& memory) {
    const auto* p = lookup(m_device.m_midiPlugs, call.scalarsIn[0]);
    if (!p) return kIOReturnBadArgument;
    const UInt32 needed = static_cast<UInt32>(p->name.size() + 1);
    const UInt32 size = call.scalarsIn[1];
    const UInt32 address = call.scalarsIn[2];
    if (size != 0 || address != 0) {
        if (size < needed) return kIOReturnNoSpace;
        const std::string text = p->name;
        if (!memory.write(address, reinterpret_cast<const UInt8*>(text.c_str()), needed)) return kIOReturnBadArgument;
    }
    call.scalarsOut = {needed};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setMIDIPlugInfo(KernelCall& call, UserMemory& memory) {
    auto* p = lookup(m_device.m_midiPlugs, recordU32(call.structIn, kSetMIDIPlugInfoPlug));
    const UInt32 isoch = recordU32(call.structIn, kSetMIDIPlugInfoIsoch);
    if (!p || !lookup(m_device.m_isochStreams, isoch)) return kIOReturnBadArgument;
    std::string name;
    const IOReturn status = readString(call.structIn, kSetMIDIPlugInfoName, memory, name);
    if (status != kIOReturnSuccess) return status;
    p->isochStream = isoch;
    p->sequence = recordU32(call.structIn, kSetMIDIPlugInfoSequence);
    p->subSequence = call.structIn[kSetMIDIPlugInfoSubSequence];
    // An empty name leaves the plug's name as it was.
    if (!name.empty()) p->name = name;
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::createIsochStream(KernelCall& call, UserMemory&) {
    StreamDevice::IsochStream s;
    s.channel = call.scalarsIn[0];
    s.input = (call.scalarsIn[1] & 0xFF) != 0;
    s.audioCount = call.scalarsIn[2];
    s.midiCount = call.scalarsIn[3];
    s.speed = m_device.m_maxSpeed;
    const UInt32 handle = m_device.newHandle();
    m_device.m_isochStreams[handle] = s;
    call.scalarsOut = {handle};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::disposeIsochStream(KernelCall& call, UserMemory&) {
    return m_device.m_isochStreams.erase(call.scalarsIn[0]) ? kIOReturnSuccess : kIOReturnBadArgument;
}

IOReturn StreamDeviceClient::getIsochStreamInfo(KernelCall& call, UserMemory&) {
    const auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    call.scalarsOut = {s->input ? 1u : 0u, s->audioCount, s->midiCount};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setIsochStreamInfo(KernelCall& call, UserMemory&) {
    auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    s->audioCount = call.scalarsIn[1];
    s->midiCount = call.scalarsIn[2];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getIsochStreamOutputSpeed(KernelCall& call, UserMemory&) {
    const auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    call.scalarsOut = {s->speed};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setIsochStreamOutputSpeed(KernelCall& call, UserMemory&) {
    auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    // A stream cannot go faster than the computer's link.
    if (!s || call.scalarsIn[1] > m_device.m_maxSpeed) return kIOReturnBadArgument;
    s->speed = call.scalarsIn[1];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getSYTSynchChannel(KernelCall& call, UserMemory&) {
    call.scalarsOut = {m_device.m_sytChannel};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setSYTSynchChannel(KernelCall& call, UserMemory&) {
    m_device.m_sytChannel = call.scalarsIn[0];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getMaxSpeed(KernelCall& call, UserMemory&) {
    call.scalarsOut = {m_device.m_maxSpeed};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setIsochStreamChannel(KernelCall& call, UserMemory&) {
    auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    s->channel = call.scalarsIn[1];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getIsochStreamChannel(KernelCall& call, UserMemory&) {
    const auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    call.scalarsOut = {s->channel};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::setIsochStreamSampleRate(KernelCall& call, UserMemory&) {
    auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s || call.scalarsIn[1] == 0) return kIOReturnBadArgument;
    s->sampleRate = call.scalarsIn[1];
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getIsochStreamSampleRate(KernelCall& call, UserMemory&) {
    const auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    call.scalarsOut = {s->sampleRate};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::reportStatus(KernelCall&, UserMemory&) { return kIOReturnSuccess; }

}  // namespace fwsim
