// The device interface's isochronous-stream operations and the stream device's global settings.
#include "IVelmor1394StreamDeviceClass.h"
#include "StreamDeviceCalls.h"

using namespace Velmor1394StreamIF;
using namespace streamdevicecalls;

// A null isochStream is refused by handleGet before anything is sent. The four inputs go in the
// order channel, direction, audio count, MIDI count: channel 5, input, 8 audio and 1 MIDI travel
// as 5, 1, 8, 1. Since they are all plain scalars, no record is needed, and the new handle comes
// back as a scalar output instead of through createCall.
IOReturn IVelmor1394StreamDeviceClass::createIsochStream(UInt32 channel, bool input, UInt32 audioCount,
                                                         UInt32 midiCount, OpaqueV1394IsochStreamRef** isochStream) {
    return handleGet(m_connection, kCreateIsochStream, isochStream, channel, flag(input), audioCount, midiCount);
}

// The reference is passed by value, so the caller's variable still holds the old handle afterwards
// and must not be used again once this succeeds.
IOReturn IVelmor1394StreamDeviceClass::disposeIsochStream(OpaqueV1394IsochStreamRef* isochStream) {
    return scalarCall(m_connection, kDisposeIsochStream, handleOf(isochStream));
}

IOReturn IVelmor1394StreamDeviceClass::getNumIsochStreams(bool input, UInt32* count) {
    return scalarGet(m_connection, kGetNumIsochStreams, count, flag(input));
}

// Here the direction precedes the index, so (true, 2) is sent as 1, 2. Every scalar is cast to
// UInt32, so swapped arguments would still compile.
IOReturn IVelmor1394StreamDeviceClass::getIsochStream(bool input, UInt32 index,
                                                      OpaqueV1394IsochStreamRef** isochStream) {
    return handleGet(m_connection, kGetIsochStream, isochStream, flag(input), index);
}

// Unlike the other getters, every requested output is written, with 0 when the call fails.
IOReturn IVelmor1394StreamDeviceClass::getIsochStreamInfo(OpaqueV1394IsochStreamRef* isochStream, UInt8* input,
                                                          UInt32* audioCount, UInt32* midiCount) {
    // These initial zeros are what the caller receives if the call fails without writing its
    // outputs.
    UInt32 direction = 0, audio = 0, midi = 0;
    // Three outputs come back, which scalarGet cannot handle, so the IOKit call is made directly.
    // The counts 1 and 3 must match the variadic arguments that follow, because the compiler
    // cannot check them.
    const IOReturn status = IOConnectMethodScalarIScalarO(m_connection, kGetIsochStreamInfo, 1, 3,
                                                          handleOf(isochStream), &direction, &audio, &midi);
    // Each output may be null and is then skipped, whereas scalarGet refuses a null one. The
    // direction arrives as a 32-bit scalar and keeps only its low byte.
    if (input) *input = static_cast<UInt8>(direction);
    if (audioCount) *audioCount = audio;
    if (midiCount) *midiCount = midi;
    return status;
}

// Both counts are sent each time, so to change one, read the other first with getIsochStreamInfo.
// The direction is not among the arguments.
IOReturn IVelmor1394StreamDeviceClass::setIsochStreamInfo(OpaqueV1394IsochStreamRef* isochStream, UInt32 audioCount,
                                                          UInt32 midiCount) {
    return scalarCall(m_connection, kSetIsochStreamInfo, handleOf(isochStream), audioCount, midiCount);
}

// The template takes IOFWSpeed from the pointer and casts the received word to it. On failure the
// caller's speed keeps its previous value.
IOReturn IVelmor1394StreamDeviceClass::getIsochStreamOutputSpeed(OpaqueV1394IsochStreamRef* isochStream,
                                                                 IOFWSpeed* speed) {
    return scalarGet(m_connection, kGetIsochStreamOutputSpeed, speed, handleOf(isochStream));
}

IOReturn IVelmor1394StreamDeviceClass::setIsochStreamOutputSpeed(OpaqueV1394IsochStreamRef* isochStream,
                                                                 IOFWSpeed speed) {
    return scalarCall(m_connection, kSetIsochStreamOutputSpeed, handleOf(isochStream), speed);
}

// No stream handle is sent, since this setting belongs to the device as a whole. The input count
// is 0 and the local result is the only variadic argument.
IOReturn IVelmor1394StreamDeviceClass::getSYTSynchChannel(UInt32* channel) {
    return scalarGet(m_connection, kGetSYTSynchChannel, channel);
}

// The channel is passed on unchecked, so any refusal of a value comes from the status of the call.
IOReturn IVelmor1394StreamDeviceClass::setSYTSynchChannel(UInt32 channel) {
    return scalarCall(m_connection, kSetSYTSynchChannel, channel);
}

IOReturn IVelmor1394StreamDeviceClass::getMaxSpeed(IOFWSpeed* speed) {
    return scalarGet(m_connection, kGetMaxSpeed, speed);
}

// The stream's channel is first given to createIsochStream; this sends a new one for an existing
// handle.
IOReturn IVelmor1394StreamDeviceClass::setIsochStreamChannel(OpaqueV1394IsochStreamRef* isochStream, UInt32 channel) {
    return scalarCall(m_connection, kSetIsochStreamChannel, handleOf(isochStream), channel);
}

// The helper takes its output ahead of the inputs, the reverse of this method's own parameter
// order.
IOReturn IVelmor1394StreamDeviceClass::getIsochStreamChannel(OpaqueV1394IsochStreamRef* isochStream,
                                                             UInt32* channel) {
    return scalarGet(m_connection, kGetIsochStreamChannel, channel, handleOf(isochStream));
}

IOReturn IVelmor1394StreamDeviceClass::setIsochStreamSampleRate(OpaqueV1394IsochStreamRef* isochStream,
                                                                UInt32 sampleRate) {
    return scalarCall(m_connection, kSetIsochStreamSampleRate, handleOf(isochStream), sampleRate);
}

IOReturn IVelmor1394StreamDeviceClass::getIsochStreamSampleRate(OpaqueV1394IsochStreamRef* isochStream,
                                                                UInt32* sampleRate) {
    return scalarGet(m_connection, kGetIsochStreamSampleRate, sampleRate, handleOf(isochStream));
}

IOReturn IVelmor1394StreamDeviceClass::getIsochStreamOutputTransferDelay(OpaqueV1394IsochStreamRef* isochStream,
                                                                         UInt32* delay) {
    return scalarGet(m_connection, kGetIsochStreamOutputTransferDelay, delay, handleOf(isochStream));
}

IOReturn IVelmor1394StreamDeviceClass::setIsochStreamOutputTransferDelay(OpaqueV1394IsochStreamRef* isochStream,
                                                                         UInt32 delay) {
    return scalarCall(m_connection, kSetIsochStreamOutputTransferDelay, handleOf(isochStream), delay);
}

// This delay has a getter only, unlike the transfer delay above and the overhead below.
IOReturn IVelmor1394StreamDeviceClass::getIsochStreamOutputSYTDelay(OpaqueV1394IsochStreamRef* isochStream,
                                                                    UInt32* delay) {
    return scalarGet(m_connection, kGetIsochStreamOutputSYTDelay, delay, handleOf(isochStream));
}

IOReturn IVelmor1394StreamDeviceClass::getIsochStreamOutputOverhead(OpaqueV1394IsochStreamRef* isochStream,
                                                                    UInt32* overhead) {
    return scalarGet(m_connection, kGetIsochStreamOutputOverhead, overhead, handleOf(isochStream));
}

IOReturn IVelmor1394StreamDeviceClass::setIsochStreamOutputOverhead(OpaqueV1394IsochStreamRef* isochStream,
                                                                    UInt32 overhead) {
    return scalarCall(m_connection, kSetIsochStreamOutputOverhead, handleOf(isochStream), overhead);
}

// The block count and the frames per block are separate device-wide values, each with its own
// getter and setter, so changing both takes two calls.
IOReturn IVelmor1394StreamDeviceClass::getNumBlocks(UInt32* count) {
    return scalarGet(m_connection, kGetNumBlocks, count);
}

IOReturn IVelmor1394StreamDeviceClass::setNumBlocks(UInt32 count) {
    return scalarCall(m_connection, kSetNumBlocks, count);
}

IOReturn IVelmor1394StreamDeviceClass::getBlockFrames(UInt32* frames) {
    return scalarGet(m_connection, kGetBlockFrames, frames);
}

// The device table takes this method's address by name, so a rename must be made there too.
IOReturn IVelmor1394StreamDeviceClass::setBlcokFrames(UInt32 frames) {
    return scalarCall(m_connection, kSetBlockFrames, frames);
}
