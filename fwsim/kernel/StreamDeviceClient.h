// Internal to the stream device: one user-client connection and its selector handlers.
#pragma once

#include <string>

#include "fwsim/kernel/StreamDevice.h"

namespace fwsim {

// One connection's view of a StreamDevice: a call enters through externalMethod, reaches the
// handler for its selector, and that handler works on the device's tables through m_device. The
// handlers share one signature, taking their input from the KernelCall and leaving results in it,
// with UserMemory for strings that travel by address. Objects and settings live in the device
// rather than here, so what one connection creates is still there for the next one to list. The
// device records which client holds it open in m_opener, and being a friend lets this class reach
// its private members.
class StreamDeviceClient : public UserClient {
public:
    // Keeps a reference, so the device must outlive the client. Constructing a client does not
    // open the device.
    explicit StreamDeviceClient(StreamDevice& device) : m_device(device) {}
    // The device's m_opener is a raw pointer to a client, so it must not still point here once
    // this object is gone; isOpen() would go on answering true.
    ~StreamDeviceClient() override;
    // Handlers read scalarsIn by fixed position without looking at its length, so the shape check
    // has to come before the dispatch.
    IOReturn externalMethod(KernelCall& call, UserMemory& memory) override;
    void clientClose() override;

    // Selector handlers; the shape of the call has been checked against the selector table.
    // Connection and identity (StreamDevice.cpp).
    IOReturn open(KernelCall& call, UserMemory& memory);
    IOReturn close(KernelCall& call, UserMemory& memory);
    IOReturn getMacGuid(KernelCall& call, UserMemory& memory);
    IOReturn reportStatus(KernelCall& call, UserMemory& memory);
    // Creating, changing and disposing (StreamDevice.cpp).
    IOReturn createAudioDevice(KernelCall& call, UserMemory& memory);
    // Streams refer to their device by handle. One left behind would carry a handle that
    // getNumAudioStreams rejects.
    IOReturn disposeAudioDevice(KernelCall& call, UserMemory& memory);
    IOReturn startAudioDevice(KernelCall& call, UserMemory& memory);
    IOReturn stopAudioDevice(KernelCall& call, UserMemory& memory);
    IOReturn createAudioStream(KernelCall& call, UserMemory& memory);
    IOReturn disposeAudioStream(KernelCall& call, UserMemory& memory);
    IOReturn setAudioStreamInfo(KernelCall& call, UserMemory& memory);
    IOReturn createMIDIDevice(KernelCall& call, UserMemory& memory);
    IOReturn disposeMIDIDevice(KernelCall& call, UserMemory& memory);
    IOReturn startMIDIDevice(KernelCall& call, UserMemory& memory);
    IOReturn stopMIDIDevice(KernelCall& call, UserMemory& memory);
    IOReturn createMIDIPlug(KernelCall& call, UserMemory& memory);
    IOReturn disposeMIDIPlug(KernelCall& call, UserMemory& memory);
    IOReturn setMIDIPlugInfo(KernelCall& call, UserMemory& memory);
    IOReturn createIsochStream(KernelCall& call, UserMemory& memory);
    // Both AudioStream and MIDIPlug carry an isochStream handle, so users of a stream are found in
    // two tables.
    IOReturn disposeIsochStream(KernelCall& call, UserMemory& memory);
    IOReturn setIsochStreamInfo(KernelCall& call, UserMemory& memory);
    IOReturn setIsochStreamOutputSpeed(KernelCall& call, UserMemory& memory);
    // kNoSYTChannel lies outside the channel range 0 to 63, so it cannot be mistaken for a real
    // channel.
    IOReturn setSYTSynchChannel(KernelCall& call, UserMemory& memory);
    IOReturn setIsochStreamChannel(KernelCall& call, UserMemory& memory);
    IOReturn setIsochStreamSampleRate(KernelCall& call, UserMemory& memory);
    // The value set here is also what getIsochStreamOutputSYTDelay answers; there is no separate
    // SYT delay to set.
    IOReturn setIsochStreamOutputTransferDelay(KernelCall& call, UserMemory& memory);
    IOReturn setIsochStreamOutputOverhead(KernelCall& call, UserMemory& memory);
    // With the defaults, 8 blocks of 512 frames make 4096 frames, about 85 ms at 48000 Hz.
    IOReturn setNumBlocks(KernelCall& call, UserMemory& memory);
    IOReturn setBlockFrames(KernelCall& call, UserMemory& memory);
    // Counting, listing and reading back (StreamDeviceQueries.cpp).
    IOReturn getNumAudioDevices(KernelCall& call, UserMemory& memory);
    IOReturn getAudioDevice(KernelCall& call, UserMemory& memory);
    IOReturn getAudioDeviceName(KernelCall& call, UserMemory& memory);
    IOReturn getAudioDeviceVendorName(KernelCall& call, UserMemory& memory);
    IOReturn getNumAudioStreams(KernelCall& call, UserMemory& memory);
    IOReturn getAudioStream(KernelCall& call, UserMemory& memory);
    IOReturn getAudioStreamInfo(KernelCall& call, UserMemory& memory);
    IOReturn getAudioStreamName(KernelCall& call, UserMemory& memory);
    IOReturn getNumMIDIDevices(KernelCall& call, UserMemory& memory);
    IOReturn getMIDIDevice(KernelCall& call, UserMemory& memory);
    IOReturn getMIDIDeviceName1(KernelCall& call, UserMemory& memory);
    IOReturn getMIDIDeviceName2(KernelCall& call, UserMemory& memory);
    IOReturn getMIDIDeviceName3(KernelCall& call, UserMemory& memory);
    IOReturn getNumMIDIPlugs(KernelCall& call, UserMemory& memory);
    IOReturn getMIDIPlug(KernelCall& call, UserMemory& memory);
    IOReturn getMIDIPlugInfo(KernelCall& call, UserMemory& memory);
    IOReturn getMIDIPlugName(KernelCall& call, UserMemory& memory);
    IOReturn getNumIsochStreams(KernelCall& call, UserMemory& memory);
    IOReturn getIsochStream(KernelCall& call, UserMemory& memory);
    IOReturn getIsochStreamInfo(KernelCall& call, UserMemory& memory);
    IOReturn getIsochStreamOutputSpeed(KernelCall& call, UserMemory& memory);
    IOReturn getSYTSynchChannel(KernelCall& call, UserMemory& memory);
    IOReturn getMaxSpeed(KernelCall& call, UserMemory& memory);
    IOReturn getIsochStreamChannel(KernelCall& call, UserMemory& memory);
    IOReturn getIsochStreamSampleRate(KernelCall& call, UserMemory& memory);
    IOReturn getIsochStreamOutputTransferDelay(KernelCall& call, UserMemory& memory);
    IOReturn getIsochStreamOutputSYTDelay(KernelCall& call, UserMemory& memory);
    IOReturn getIsochStreamOutputOverhead(KernelCall& call, UserMemory& memory);
    IOReturn getNumBlocks(KernelCall& call, UserMemory& memory);
    IOReturn getBlockFrames(KernelCall& call, UserMemory& memory);

private:
    // Not owned, and shared with any other client of the same device.
    StreamDevice& m_device;
};

}  // namespace fwsim
