// The stream device's selector table: the call shape each selector takes and the handler that serves it.
#include "fwsim/kernel/StreamDeviceClient.h"
#include "fwsim/kernel/StreamDeviceRecords.h"

namespace fwsim {

namespace {

using namespace streamdevice;
using Handler = IOReturn (StreamDeviceClient::*)(KernelCall&, UserMemory&);

// The three call shapes the table uses, shortened so that a row fits on one line: SS passes
// numbers both ways, SR takes numbers and returns a structure, RR passes a structure each way.
constexpr CallKind SS = CallKind::ScalarIScalarO;
constexpr CallKind SR = CallKind::ScalarIStructureO;
constexpr CallKind RR = CallKind::StructureIStructureO;

// One selector's contract. The kind decides which of the four sizes are compared with the call;
// sizes that have no meaning for a kind are left at 0 in its rows.
struct SelectorRow {
    UInt32 selector;
    CallKind kind;
    // Compared for every kind, so an RR row, which has 0 here, also refuses a call that brings
    // scalars along with its structure.
    UInt32 scalarsIn;
    // Exact count, compared for SS rows alone.
    UInt32 scalarsOut;
    // Exact size in bytes, compared for RR rows alone: a structure that is longer or shorter than
    // the record is refused.
    UInt32 structIn;
    // Bytes the caller must have room for. This is a lower bound, unlike the other sizes;
    // kSetMIDIPlugInfo has 0 and therefore accepts any output capacity.
    UInt32 structOut;
    // False for kOpen, kClose and kReportStatus, which a client may call without being the
    // device's opener. Every other row demands it.
    bool needsOpen;
    // Called on the client that received the call, and from the table only after the shape check,
    // so a handler reached this way finds exactly the scalar inputs its row promises.
    Handler handler;
};

// The values of a row follow the field order of SelectorRow: kGetAudioStream, for example, is SS
// with 3 scalars in, 1 scalar out, no structures, and needs the device open. Lookup compares the
// selector value, so the order of the rows does not matter, but if a selector were listed twice
// only its first row would be used. A size changed here must be changed in the handler too, since
// the handler sees a call only after these numbers have matched.
constexpr SelectorRow kSelectors[] = {
    {kOpen, SS, 0, 0, 0, 0, false, &StreamDeviceClient::open},
    {kClose, SS, 0, 0, 0, 0, false, &StreamDeviceClient::close},
    {kGetMacGuid, SR, 0, 0, 0, kGuidSize, true, &StreamDeviceClient::getMacGuid},
    {kCreateAudioDevice, RR, 0, 0, kCreateAudioDeviceSize, kHandleSize, true, &StreamDeviceClient::createAudioDevice},
    {kDisposeAudioDevice, SS, 1, 0, 0, 0, true, &StreamDeviceClient::disposeAudioDevice},
    {kGetNumAudioDevices, SS, 0, 1, 0, 0, true, &StreamDeviceClient::getNumAudioDevices},
    {kGetAudioDevice, SR, 1, 0, 0, kDeviceInfoSize, true, &StreamDeviceClient::getAudioDevice},
    {kGetAudioDeviceName, SS, 3, 1, 0, 0, true, &StreamDeviceClient::getAudioDeviceName},
    {kGetAudioDeviceVendorName, SS, 3, 1, 0, 0, true, &StreamDeviceClient::getAudioDeviceVendorName},
    {kStartAudioDevice, SS, 1, 0, 0, 0, true, &StreamDeviceClient::startAudioDevice},
    {kStopAudioDevice, SS, 1, 0, 0, 0, true, &StreamDeviceClient::stopAudioDevice},
    {kCreateAudioStream, RR, 0, 0, kCreateAudioStreamSize, kHandleSize, true, &StreamDeviceClient::createAudioStream},
    {kDisposeAudioStream, SS, 1, 0, 0, 0, true, &StreamDeviceClient::disposeAudioStream},
    {kGetNumAudioStreams, SS, 2, 1, 0, 0, true, &StreamDeviceClient::getNumAudioStreams},
    {kGetAudioStream, SS, 3, 1, 0, 0, true, &StreamDeviceClient::getAudioStream},
    {kGetAudioStreamInfo, SR, 1, 0, 0, kAudioStreamInfoSize, true, &StreamDeviceClient::getAudioStreamInfo},
    {kGetAudioStreamName, SS, 3, 1, 0, 0, true, &StreamDeviceClient::getAudioStreamName},
    {kSetAudioStreamInfo, SS, 4, 0, 0, 0, true, &StreamDeviceClient::setAudioStreamInfo},
    {kCreateMIDIDevice, RR, 0, 0, kCreateMIDIDeviceSize, kHandleSize, true, &StreamDeviceClient::createMIDIDevice},
    {kDisposeMIDIDevice, SS, 1, 0, 0, 0, true, &StreamDeviceClient::disposeMIDIDevice},
    {kGetNumMIDIDevices, SS, 0, 1, 0, 0, true, &StreamDeviceClient::getNumMIDIDevices},
    {kGetMIDIDevice, SR, 1, 0, 0, kDeviceInfoSize, true, &StreamDeviceClient::getMIDIDevice},
    {kGetMIDIDeviceName1, SS, 3, 1, 0, 0, true, &StreamDeviceClient::getMIDIDeviceName1},
    {kGetMIDIDeviceName2, SS, 3, 1, 0, 0, true, &StreamDeviceClient::getMIDIDeviceName2},
    {kGetMIDIDeviceName3, SS, 3, 1, 0, 0, true, &StreamDeviceClient::getMIDIDeviceName3},
    {kStartMIDIDevice, SS, 1, 0, 0, 0, true, &StreamDeviceClient::startMIDIDevice},
    {kStopMIDIDevice, SS, 1, 0, 0, 0, true, &StreamDeviceClient::stopMIDIDevice},
    {kCreateMIDIPlug, RR, 0, 0, kCreateMIDIPlugSize, kHandleSize, true, &StreamDeviceClient::createMIDIPlug},
    {kDisposeMIDIPlug, SS, 1, 0, 0, 0, true, &StreamDeviceClient::disposeMIDIPlug},
    {kGetNumMIDIPlugs, SS, 2, 1, 0, 0, true, &StreamDeviceClient::getNumMIDIPlugs},
    {kGetMIDIPlug, SS, 3, 1, 0, 0, true, &StreamDeviceClient::getMIDIPlug},
    {kGetMIDIPlugInfo, SR, 1, 0, 0, kMIDIPlugInfoSize, true, &StreamDeviceClient::getMIDIPlugInfo},
    {kGetMIDIPlugName, SS, 3, 1, 0, 0, true, &StreamDeviceClient::getMIDIPlugName},
    {kSetMIDIPlugInfo, RR, 0, 0, kSetMIDIPlugInfoSize, 0, true, &StreamDeviceClient::setMIDIPlugInfo},
    {kCreateIsochStream, SS, 4, 1, 0, 0, true, &StreamDeviceClient::createIsochStream},
    {kDisposeIsochStream, SS, 1, 0, 0, 0, true, &StreamDeviceClient::disposeIsochStream},
    {kGetNumIsochStreams, SS, 1, 1, 0, 0, true, &StreamDeviceClient::getNumIsochStreams},
    {kGetIsochStream, SS, 2, 1, 0, 0, true, &StreamDeviceClient::getIsochStream},
    {kGetIsochStreamInfo, SS, 1, 3, 0, 0, true, &StreamDeviceClient::getIsochStreamInfo},
    {kSetIsochStreamInfo, SS, 3, 0, 0, 0, true, &StreamDeviceClient::setIsochStreamInfo},
    {kGetIsochStreamOutputSpeed, SS, 1, 1, 0, 0, true, &StreamDeviceClient::getIsochStreamOutputSpeed},
    {kSetIsochStreamOutputSpeed, SS, 2, 0, 0, 0, true, &StreamDeviceClient::setIsochStreamOutputSpeed},
    {kGetSYTSynchChannel, SS, 0, 1, 0, 0, true, &StreamDeviceClient::getSYTSynchChannel},
    {kSetSYTSynchChannel, SS, 1, 0, 0, 0, true, &StreamDeviceClient::setSYTSynchChannel},
    {kGetMaxSpeed, SS, 0, 1, 0, 0, true, &StreamDeviceClient::getMaxSpeed},
    {kSetIsochStreamChannel, SS, 2, 0, 0, 0, true, &StreamDeviceClient::setIsochStreamChannel},
    {kGetIsochStreamChannel, SS, 1, 1, 0, 0, true, &StreamDeviceClient::getIsochStreamChannel},
    {kSetIsochStreamSampleRate, SS, 2, 0, 0, 0, true, &StreamDeviceClient::setIsochStreamSampleRate},
    {kGetIsochStreamSampleRate, SS, 1, 1, 0, 0, true, &StreamDeviceClient::getIsochStreamSampleRate},
    {kGetIsochStreamOutputTransferDelay, SS, 1, 1, 0, 0, true, &StreamDeviceClient::getIsochStreamOutputTransferDelay},
    {kSetIsochStreamOutputTransferDelay, SS, 2, 0, 0, 0, true, &StreamDeviceClient::setIsochStreamOutputTransferDelay},
    {kGetIsochStreamOutputSYTDelay, SS, 1, 1, 0, 0, true, &StreamDeviceClient::getIsochStreamOutputSYTDelay},
    {kGetIsochStreamOutputOverhead, SS, 1, 1, 0, 0, true, &StreamDeviceClient::getIsochStreamOutputOverhead},
    {kSetIsochStreamOutputOverhead, SS, 2, 0, 0, 0, true, &StreamDeviceClient::setIsochStreamOutputOverhead},
    {kGetNumBlocks, SS, 0, 1, 0, 0, true, &StreamDeviceClient::getNumBlocks},
    {kSetNumBlocks, SS, 1, 0, 0, 0, true, &StreamDeviceClient::setNumBlocks},
    {kGetBlockFrames, SS, 0, 1, 0, 0, true, &StreamDeviceClient::getBlockFrames},
    {kSetBlockFrames, SS, 1, 0, 0, 0, true, &StreamDeviceClient::setBlockFrames},
    {kReportStatus, SS, 0, 0, 0, 0, false, &StreamDeviceClient::reportStatus},
};

// A call whose shape differs from the selector's method is refused, as IOKit refuses it against the method table.
bool shapeMatches(const SelectorRow& row, const KernelCall& call) {
    // The kind has to match before the sizes mean anything, because the same field can be relevant
    // for one kind and unused for another.
    if (row.kind != call.kind || row.scalarsIn != call.scalarsIn.size()) return false;
    switch (row.kind) {
        // A caller that asks for 2 results from a selector that gives 1 is refused, as is one that
        // asks for none.
        case CallKind::ScalarIScalarO: return row.scalarsOut == call.scalarsOutCount;
        // A buffer larger than the result passes; one that is a single byte short fails.
        case CallKind::ScalarIStructureO: return row.structOut <= call.structOutCapacity;
        // Input must fit exactly, because it is read as a fixed record, while output again only
        // needs enough room.
        case CallKind::StructureIStructureO:
            return row.structIn == call.structIn.size() && row.structOut <= call.structOutCapacity;
        case CallKind::ScalarIStructureI: return false;  // no selector of the stream device takes this shape
    }
    // Not reached for the rows above, whose kinds all have a case; any other value of the kind is
    // refused.
    return false;
}

}  // namespace

// Finds the row, checks the call against it and forwards to the handler. The order of the checks
// fixes which error a caller sees: for kGetNumBlocks (0 in, 1 out), a client that is not the
// opener gets kIOReturnNotOpen for a well-formed call, but kIOReturnBadArgument if it passes a
// scalar.
IOReturn StreamDeviceClient::externalMethod(KernelCall& call, UserMemory& memory) {
    for (const SelectorRow& row : kSelectors) {
        if (row.selector != call.selector) continue;
        if (!shapeMatches(row, call)) return kIOReturnBadArgument;
        // The opener is a property of the device, not of the connection, so a client is refused
        // here even while another client has the device open.
        if (row.needsOpen && m_device.m_opener != this) return kIOReturnNotOpen;
        // The handler's result goes back to the caller unchanged.
        return (this->*row.handler)(call, memory);
    }
    // No row has this selector, so there is no shape to judge the call by.
    return kIOReturnUnsupported;
}

}  // namespace fwsim
