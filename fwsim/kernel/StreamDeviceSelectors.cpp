// The stream device's selector table: the call shape each selector takes and the handler that serves it. A new
// selector is one row here and one handler in StreamDevice.cpp.
#include "fwsim/kernel/StreamDeviceClient.h"
#include "fwsim/kernel/StreamDeviceRecords.h"

namespace fwsim {

namespace {

using namespace streamdevice;
using Handler = IOReturn (StreamDeviceClient::*)(KernelCall&, UserMemory&);

constexpr CallKind SS = CallKind::ScalarIScalarO;
constexpr CallKind SR = CallKind::ScalarIStructureO;
constexpr CallKind RR = CallKind::StructureIStructureO;

struct SelectorRow {
    UInt32 selector;
    CallKind kind;
    UInt32 scalarsIn;
    UInt32 scalarsOut;
    UInt32 structIn;
    UInt32 structOut;
    bool needsOpen;
    Handler handler;
};

constexpr SelectorRow kSelectors[] = {
    {kOpen, SS, 0, 0, 0, 0, false, &StreamDeviceClient::open},
    {kClose, SS, 0, 0, 0, 0, false, &StreamDeviceClient::close},
    {kGetMacGuid, SR, 0, 0, 0, kGuidSize, true, &StreamDeviceClient::getMacGuid},
    {kCreateAudioDevice, RR, 0, 0, kCreateAudioDeviceSize, kHandleSize, true, &StreamDeviceClient::createAudioDevice},
    {kDisposeAudioDevice, SS, 1, 0, 0, 0, true, &StreamDeviceClient::disposeAudioDevice},
    {kStartAudioDevice, SS, 1, 0, 0, 0, true, &StreamDeviceClient::startAudioDevice},
    {kStopAudioDevice, SS, 1, 0, 0, 0, true, &StreamDeviceClient::stopAudioDevice},
    {kCreateAudioStream, RR, 0, 0, kCreateAudioStreamSize, kHandleSize, true, &StreamDeviceClient::createAudioStream},
    {kDisposeAudioStream, SS, 1, 0, 0, 0, true, &StreamDeviceClient::disposeAudioStream},
    {kSetAudioStreamInfo, SS, 4, 0, 0, 0, true, &StreamDeviceClient::setAudioStreamInfo},
    {kCreateMIDIDevice, RR, 0, 0, kCreateMIDIDeviceSize, kHandleSize, true, &StreamDeviceClient::createMIDIDevice},
    {kDisposeMIDIDevice, SS, 1, 0, 0, 0, true, &StreamDeviceClient::disposeMIDIDevice},
    {kStartMIDIDevice, SS, 1, 0, 0, 0, true, &StreamDeviceClient::startMIDIDevice},
    {kStopMIDIDevice, SS, 1, 0, 0, 0, true, &StreamDeviceClient::stopMIDIDevice},
    {kCreateMIDIPlug, RR, 0, 0, kCreateMIDIPlugSize, kHandleSize, true, &StreamDeviceClient::createMIDIPlug},
    {kDisposeMIDIPlug, SS, 1, 0, 0, 0, true, &StreamDeviceClient::disposeMIDIPlug},
    {kGetMIDIPlugInfo, SR, 1, 0, 0, kMIDIPlugInfoSize, true, &StreamDeviceClient::getMIDIPlugInfo},
    {kGetMIDIPlugName, SS, 3, 1, 0, 0, true, &StreamDeviceClient::getMIDIPlugName},
    {kSetMIDIPlugInfo, RR, 0, 0, kSetMIDIPlugInfoSize, 0, true, &StreamDeviceClient::setMIDIPlugInfo},
    {kCreateIsochStream, SS, 4, 1, 0, 0, true, &StreamDeviceClient::createIsochStream},
    {kDisposeIsochStream, SS, 1, 0, 0, 0, true, &StreamDeviceClient::disposeIsochStream},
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
    {kReportStatus, SS, 0, 0, 0, 0, false, &StreamDeviceClient::reportStatus},
};

// A call whose shape differs from the selector's method is refused, as IOKit refuses it against the method table.
bool shapeMatches(const SelectorRow& row, const KernelCall& call) {
    if (row.kind != call.kind || row.scalarsIn != call.scalarsIn.size()) return false;
    switch (row.kind) {
        case CallKind::ScalarIScalarO: return row.scalarsOut == call.scalarsOutCount;
        case CallKind::ScalarIStructureO: return row.structOut <= call.structOutCapacity;
        case CallKind::StructureIStructureO:
            return row.structIn == call.structIn.size() && row.structOut <= call.structOutCapacity;
    }
    return false;
}

}  // namespace

IOReturn StreamDeviceClient::externalMethod(KernelCall& call, UserMemory& memory) {
    for (const SelectorRow& row : kSelectors) {
        if (row.selector != call.selector) continue;
        if (!shapeMatches(row, call)) return kIOReturnBadArgument;
        if (row.needsOpen && m_device.m_opener != this) return kIOReturnNotOpen;
        return (this->*row.handler)(call, memory);
    }
    return kIOReturnUnsupported;
}

}  // namespace fwsim
