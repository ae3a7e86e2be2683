// The stream device's read-back selectors: counts, objects by position, infos, names and settings. Objects are
// listed in handle order, which is the order they were created in.
#include "fwsim/kernel/StreamDeviceClient.h"
#include "fwsim/kernel/StreamDeviceCodec.h"
#include "fwsim/kernel/StreamDeviceRecords.h"

namespace fwsim {

using namespace streamdevice;

namespace {

// Answers the read-back selectors from the device's tables without changing them. Callers
// enumerate by asking for a count and then for positions from 0 up to it; devices answer a whole
// record, while streams and plugs answer a handle that the info, name and setting selectors take.
// Device names are the exception and go by position. A position or handle that matches nothing
// gives kIOReturnBadArgument, with no result filled in. Positions are worked out afresh on each
// call, so disposing an object between two calls moves the later ones down by one. The filter here
// accepts every entry, for tables listed whole.
constexpr auto kAny = [](const auto&) { return true; };

// Serves both AudioDevice and MIDIDevice, which share the vendorId, guid and value fields. The
// handle is passed separately because an entry does not hold its own key.
template <class Device>
std::vector<UInt8> deviceInfo(UInt32 handle, const Device& d) {
    std::vector<UInt8> r(kDeviceInfoSize, 0);
    putRecordU32(r, kDeviceInfoHandle, handle);
    putRecordU32(r, kDeviceInfoVendorId, d.vendorId);
    // The GUID takes bytes 8 to 15, which puts the value at 16 and ends the record at 20.
    putRecordU64(r, kDeviceInfoGuid, d.guid);
    putRecordU32(r, kDeviceInfoValue, d.value);
    return r;
}

// The index-th entry of a table, or null.
template <class Table>
auto* byIndex(Table& table, UInt32 index) {
    // Zero can mean "none" because handles start at 0x1001. The at() below cannot throw, since the
    // handle was just found in the same table.
    const UInt32 handle = nthHandle(table, index, kAny);
    return handle == 0 ? nullptr : &table.at(handle);
}

}  // namespace

// --- Audio devices and streams.

IOReturn StreamDeviceClient::getNumAudioDevices(KernelCall& call, UserMemory&) {
    call.scalarsOut = {static_cast<UInt32>(m_device.m_audioDevices.size())};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getAudioDevice(KernelCall& call, UserMemory&) {
    // With devices 0x1001 and 0x1004, index 0 gives 0x1001, index 1 gives 0x1004 and index 2 runs
    // off the end and gives 0.
    const UInt32 handle = nthHandle(m_device.m_audioDevices, call.scalarsIn[0], kAny);
    if (handle == 0) return kIOReturnBadArgument;
    call.structOut = deviceInfo(handle, m_device.m_audioDevices.at(handle));
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getAudioDeviceName(KernelCall& call, UserMemory& memory) {
    // The first scalar is the position; answerString takes the buffer size and address from the
    // second and third. A name of 4 bytes answers 5, counting its NUL.
    const auto* d = byIndex(m_device.m_audioDevices, call.scalarsIn[0]);
    return d ? answerString(call, memory, d->name) : kIOReturnBadArgument;
}

IOReturn StreamDeviceClient::getAudioDeviceVendorName(KernelCall& call, UserMemory& memory) {
    const auto* d = byIndex(m_device.m_audioDevices, call.scalarsIn[0]);
    return d ? answerString(call, memory, d->vendorName) : kIOReturnBadArgument;
}

IOReturn StreamDeviceClient::getNumAudioStreams(KernelCall& call, UserMemory&) {
    const UInt32 device = call.scalarsIn[0];
    const bool input = call.scalarsIn[1] != 0;
    // Tells an unknown device, which is an error, from a known one without streams in this
    // direction, which answers 0.
    if (!lookup(m_device.m_audioDevices, device)) return kIOReturnBadArgument;
    call.scalarsOut = {
        countOf(m_device.m_audioStreams, [&](const auto& s) { return s.device == device && s.input == input; })};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getAudioStream(KernelCall& call, UserMemory&) {
    const UInt32 device = call.scalarsIn[0];
    const bool input = call.scalarsIn[1] != 0;
    // The index counts just the streams of this device and direction, skipping others in between.
    // The device is not looked up first: an unknown one matches no stream and ends in the same
    // error as an index past the end.
    const UInt32 handle = nthHandle(m_device.m_audioStreams, call.scalarsIn[2],
                                    [&](const auto& s) { return s.device == device && s.input == input; });
    if (handle == 0) return kIOReturnBadArgument;
    call.scalarsOut = {handle};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getAudioStreamInfo(KernelCall& call, UserMemory&) {
    const auto* s = lookup(m_device.m_audioStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    // Sizes the record before the writes by offset below, and leaves bytes 1 to 3 after the input
    // flag zero.
    call.structOut.assign(kAudioStreamInfoSize, 0);
    call.structOut[0] = s->input ? 1 : 0;
    putRecordU32(call.structOut, 4, s->isochStream);
    putRecordU32(call.structOut, 8, s->sequenceId);
    putRecordU32(call.structOut, 12, s->second);
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getAudioStreamName(KernelCall& call, UserMemory& memory) {
    // The key here is the stream's handle, as from getAudioStream, not a position as for device
    // names.
    const auto* s = lookup(m_device.m_audioStreams, call.scalarsIn[0]);
    return s ? answerString(call, memory, s->name) : kIOReturnBadArgument;
}

// --- MIDI devices and plugs.

IOReturn StreamDeviceClient::getNumMIDIDevices(KernelCall& call, UserMemory&) {
    call.scalarsOut = {static_cast<UInt32>(m_device.m_midiDevices.size())};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getMIDIDevice(KernelCall& call, UserMemory&) {
    // MIDI devices have their own positions, counted apart from the audio devices although handles
    // come from one shared counter.
    const UInt32 handle = nthHandle(m_device.m_midiDevices, call.scalarsIn[0], kAny);
    if (handle == 0) return kIOReturnBadArgument;
    call.structOut = deviceInfo(handle, m_device.m_midiDevices.at(handle));
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getMIDIDeviceName1(KernelCall& call, UserMemory& memory) {
    const auto* d = byIndex(m_device.m_midiDevices, call.scalarsIn[0]);
    // An unset name is an empty string, not an error: it answers size 1 for the NUL alone.
    return d ? answerString(call, memory, d->names[0]) : kIOReturnBadArgument;
}

IOReturn StreamDeviceClient::getMIDIDeviceName2(KernelCall& call, UserMemory& memory) {
    const auto* d = byIndex(m_device.m_midiDevices, call.scalarsIn[0]);
    return d ? answerString(call, memory, d->names[1]) : kIOReturnBadArgument;
}

IOReturn StreamDeviceClient::getMIDIDeviceName3(KernelCall& call, UserMemory& memory) {
    const auto* d = byIndex(m_device.m_midiDevices, call.scalarsIn[0]);
    return d ? answerString(call, memory, d->names[2]) : kIOReturnBadArgument;
}

IOReturn StreamDeviceClient::getNumMIDIPlugs(KernelCall& call, UserMemory&) {
    const UInt32 device = call.scalarsIn[0];
    const bool input = call.scalarsIn[1] != 0;
    // As for audio streams, an unknown device is an error rather than a count of 0.
    if (!lookup(m_device.m_midiDevices, device)) return kIOReturnBadArgument;
    call.scalarsOut = {
        countOf(m_device.m_midiPlugs, [&](const auto& p) { return p.device == device && p.input == input; })};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getMIDIPlug(KernelCall& call, UserMemory&) {
    const UInt32 device = call.scalarsIn[0];
    const bool input = call.scalarsIn[1] != 0;
    // Position among the plugs of this device and direction, in the order they were created.
    const UInt32 handle = nthHandle(m_device.m_midiPlugs, call.scalarsIn[2],
                                    [&](const auto& p) { return p.device == device && p.input == input; });
    if (handle == 0) return kIOReturnBadArgument;
    call.scalarsOut = {handle};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getMIDIPlugInfo(KernelCall& call, UserMemory&) {
    const auto* p = lookup(m_device.m_midiPlugs, call.scalarsIn[0]);
    if (!p) return kIOReturnBadArgument;
    // Bytes 10 and 11 are not written below and stay zero.
    call.structOut.assign(kMIDIPlugInfoSize, 0);
    putRecordU32(call.structOut, 0, p->isochStream);
    putRecordU32(call.structOut, 4, p->sequence);
    // Two single bytes, the sub-sequence and then the direction, so unlike in the audio stream
    // record the flag comes after the numbers.
    call.structOut[8] = p->subSequence;
    call.structOut[9] = p->input ? 1 : 0;
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getMIDIPlugName(KernelCall& call, UserMemory& memory) {
    const auto* p = lookup(m_device.m_midiPlugs, call.scalarsIn[0]);
    return p ? answerString(call, memory, p->name) : kIOReturnBadArgument;
}

// --- Isochronous streams and device-wide settings.

IOReturn StreamDeviceClient::getNumIsochStreams(KernelCall& call, UserMemory&) {
    // Isochronous streams belong to no device, so direction is the sole filter; any nonzero scalar
    // means input.
    const bool input = call.scalarsIn[0] != 0;
    call.scalarsOut = {countOf(m_device.m_isochStreams, [&](const auto& s) { return s.input == input; })};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getIsochStream(KernelCall& call, UserMemory&) {
    const bool input = call.scalarsIn[0] != 0;
    // With an input stream 0x1001, an output 0x1002 and an input 0x1003, asking for input at index
    // 1 gives 0x1003.
    const UInt32 handle =
        nthHandle(m_device.m_isochStreams, call.scalarsIn[1], [&](const auto& s) { return s.input == input; });
    if (handle == 0) return kIOReturnBadArgument;
    call.scalarsOut = {handle};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getIsochStreamInfo(KernelCall& call, UserMemory&) {
    const auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    // The two counts are the values stored in the stream, not a tally of the audio streams and
    // MIDI plugs that refer to it.
    call.scalarsOut = {s->input ? 1u : 0u, s->audioCount, s->midiCount};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getIsochStreamOutputSpeed(KernelCall& call, UserMemory&) {
    const auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    // The direction is not checked, so an input stream answers its stored speed code too.
    call.scalarsOut = {s->speed};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getSYTSynchChannel(KernelCall& call, UserMemory&) {
    // With no channel set this still succeeds and answers kNoSYTChannel, so callers must test for
    // that before using the result as a channel.
    call.scalarsOut = {m_device.m_sytChannel};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getMaxSpeed(KernelCall& call, UserMemory&) {
    // The link's speed code, on the same scale as a stream's output speed, which may not exceed
    // it.
    call.scalarsOut = {m_device.m_maxSpeed};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getIsochStreamChannel(KernelCall& call, UserMemory&) {
    const auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    // A new stream's channel field starts at 0, which is also a valid channel, so 0 does not mean
    // "unset".
    call.scalarsOut = {s->channel};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getIsochStreamSampleRate(KernelCall& call, UserMemory&) {
    const auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    call.scalarsOut = {s->sampleRate};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getIsochStreamOutputTransferDelay(KernelCall& call, UserMemory&) {
    const auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    // In ticks of the 24.576 MHz clock: the default 9830 divided by 24.576 is about 400
    // microseconds.
    call.scalarsOut = {s->transferDelay};
    return kIOReturnSuccess;
}

// The SYT time stamps of an output stream lead its packets by the transfer delay.
IOReturn StreamDeviceClient::getIsochStreamOutputSYTDelay(KernelCall& call, UserMemory&) {
    const auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    // Reads the same field as the transfer delay selector, so the two answers cannot drift apart.
    call.scalarsOut = {s->transferDelay};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getIsochStreamOutputOverhead(KernelCall& call, UserMemory&) {
    const auto* s = lookup(m_device.m_isochStreams, call.scalarsIn[0]);
    if (!s) return kIOReturnBadArgument;
    // Counted in bandwidth allocation units, not in clock ticks like the delays above.
    call.scalarsOut = {s->overhead};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getNumBlocks(KernelCall& call, UserMemory&) {
    // Device-wide, so no handle is taken and there is no lookup to fail.
    call.scalarsOut = {m_device.m_numBlocks};
    return kIOReturnSuccess;
}

IOReturn StreamDeviceClient::getBlockFrames(KernelCall& call, UserMemory&) {
    // Frames in one block; multiply by the block count for the whole ring, 8 * 512 = 4096 by
    // default.
    call.scalarsOut = {m_device.m_blockFrames};
    return kIOReturnSuccess;
}

}  // namespace fwsim
