// CGenericTransporter: back to the factory settings. The node-application space holds the factory-set
// register: 1 ready, 2 busy, 0 not possible. The request is written, the register polled until the device is
// done, then the device reboots, leaves the bus and comes back without a controlling computer.
#include "ByteOrder.h"
#include "C1394Bus.h"
#include "CGenericTransporter.h"
#include "CNodeControllerSpace.h"
#include "CPrivateSpace.h"
#include "KSVStatus.h"
#include "MacErrors.h"
#include "TarnStatus.h"
#include "UTimer.h"

namespace {

// Offsets in the node-application space: where the factory-set register is, and its area's size.
constexpr UInt32 kFactorySetOffset = 0x0C;
constexpr UInt32 kFactorySetSize = 0x10;
// The device firmware's request code; written as it is.
constexpr UInt32 kFactorySetRequest = 0x00000001;
constexpr UInt32 kFactoryNotPossible = 0;
constexpr UInt32 kFactoryReady = 1;
constexpr UInt32 kFactoryBusy = 2;
constexpr OSStatus kFactoryBusyStatus = -9074;
constexpr OSStatus kFactoryNotPossibleStatus = -9103;
constexpr OSStatus kFactoryUnknownStatus = -9072;
// A device busy for longer than this many polls (one a second) is given up on.
constexpr UInt32 kMaxBusyPolls = 30;
// After the reboot: this many seconds for the device to come back on the bus.
constexpr UInt32 kMaxRebootWaits = 11;
constexpr UInt32 kWaitMs = 1000;

OSStatus FactoryState(UInt32 state) {
    if (state == kFactoryReady) return noErr;
    if (state == kFactoryBusy) return kFactoryBusyStatus;
    return state == kFactoryNotPossible ? kFactoryNotPossibleStatus : kFactoryUnknownStatus;
}

}  // namespace

OSStatus CGenericTransporter::RecoverDefaultParameters() {
    if (!IsUnderControl()) return kTarnDeviceNotOurs;
    UpdateParameterGeneration();
    constexpr UInt64 kWindow = CPrivateSpace::PRIVATE_SPACE_START_ABS_ADDRESS;
    UInt32 value = 0;
    if (OSStatus status = ReadLiveQuadlet(CPrivateSpace::PRIVATE_SPACE_NODE_APP_SPACE_OFFSET_ABS_ADDRESS, value);
        status != noErr) {
        return status;
    }
    const UInt64 base = kWindow + value;
    UInt32 factoryOffset = 0;
    UInt32 areaSize = 0;
    if (OSStatus status = ReadLiveQuadlet(base + kFactorySetOffset, factoryOffset); status != noErr) return status;
    if (OSStatus status = ReadLiveQuadlet(base + kFactorySetSize, areaSize); status != noErr) return status;
    const UInt64 factorySet = base + factoryOffset;
    UInt32 state = 0;
    if (OSStatus status = ReadLiveQuadlet(factorySet, state); status != noErr) return status;
    if (OSStatus status = FactoryState(state); status != noErr) return status;

    UInt8 request[4] = {};
    QuadletToBusBytes(kFactorySetRequest, request);
    UInt32 size = sizeof request;
    if (OSStatus status = WriteBlockWithRetry(factorySet, &size, request); status != noErr) return status;
    if (size != sizeof request) return ksvhal::kWriteCountError;
    for (UInt32 poll = 0;; ++poll) {
        if (OSStatus status = ReadLiveQuadlet(factorySet, state); status != noErr) return status;
        if (state != kFactoryBusy) break;
        if (poll == kMaxBusyPolls) return kFactoryBusyStatus;
        UTimer::Wait(kWaitMs);
    }
    if (OSStatus status = FactoryState(state); status != noErr) return status;

    if (OSStatus status = ReadLiveQuadlet(CPrivateSpace::PRIVATE_SPACE_NODE_CNT_SPACE_OFFSET_ABS_ADDRESS, value);
        status != noErr) {
        return status;
    }
    const UInt64 nodeController = kWindow + value;
    UInt32 generation = 0;
    const bool known = m_bus->GetBusGeneration(&generation) == noErr;
    const OSStatus status = WriteQuadletWithRetry(
        nodeController + CNodeControllerSpace::NODE_CONTROLLER_SPACE_REBOOT_OFFSET,
        CNodeControllerSpace::NODE_CONTROLLER_SPACE_REBOOT_KEY);
    if (known) {
        for (UInt32 wait = 0; wait < kMaxRebootWaits; ++wait) {
            UTimer::Wait(kWaitMs);
            UInt32 now = generation;
            if (m_bus->GetBusGeneration(&now) == noErr && now != generation) break;
        }
    }
    // The device has restarted and forgotten its enabler.
    CTransporter::ClearEnablerAddress();
    return status;
}
