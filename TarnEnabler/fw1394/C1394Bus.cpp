/*
 * Represents one FireWire bus and holds the topology map and generation cache that describe it
 * between resets. refreshBusParameters replaces the map and empties the cache together; it runs at
 * construction, on resume and topology messages from I/O Kit, and when RefreshIfMovedOn finds the
 * map out of date. RecacheBusParameters also raises the interface's reset-done event, once the new
 * map is in place. Opening and closing only change a flag, while ResetBus opens a device interface
 * on the local node for the length of one call.
 */
#include "C1394Bus.h"

#include "BusGenerationCache.h"
#include "BusyRetry.h"
#include "C1394Interface.h"
#include "ETarnException.h"
#include "FireWireIdentifiers.h"
#include "IEEE1394Handles.h"
#include "IOFireWireLib.h"
#include "IOKitLib.h"
#include "TarnTrace.h"

namespace {

// The id every bus of this layer reports: the local bus.
constexpr UInt16 kLocalBusID = 0x3FF;

}  // namespace

C1394Bus::C1394Bus(C1394Interface* interface, IEEE1394BusObject* bus)
    : m_interface(interface),
      m_busHandle(bus),
      m_localDeviceHandle(interface->GetLocalNodeOID()),
      m_localDevice(this, m_localDeviceHandle),
      m_localDeviceOpener(&m_localDevice),
      m_notificationSubject(fw1394::IOObjectOf(bus), kIOGeneralInterest),
      m_notificationObserver(&m_notificationSubject, this),
      m_busResetObserver(interface->GetBusResetDoneCallBackSubject(), this),
      m_generationCache(std::make_unique<fw1394::BusGenerationCache>()) {
    // Builds the first topology map, which the node id getters need, and then raises the
    // reset-done event. Observers on the interface's subject are thus notified during construction
    // too.
    RecacheBusParameters();
    GetBusGeneration(&m_generationWhenMade);
}

C1394Bus::~C1394Bus() noexcept {
    if (isOpen()) {
        const OSStatus status = fw1394::RetryWhileBusy([this] { return close(); });
        if (status != noErr) TarnTrace("C1394Bus::~C1394Bus close failed %d\n", static_cast<int>(status));
    }
    // The map was given pointers to this bus and its local device, so it is dropped here while
    // those members still exist.
    m_topologyMap.reset();
}

C1394Interface* C1394Bus::GetInterfacePtr() const { return m_interface; }

IEEE1394BusObject* C1394Bus::GetBusOID() const { return m_busHandle; }

bool C1394Bus::IsOnline() const { return true; }

bool C1394Bus::isOpen() const { return m_open != 0; }

OSStatus C1394Bus::open() {
    m_open = 1;
    return noErr;
}

OSStatus C1394Bus::close() {
    m_open = 0;
    return noErr;
}

OSStatus C1394Bus::GetLocalDeviceOID(IEEE1394DeviceObject** device) const {
    if (device != nullptr) *device = m_localDeviceHandle;
    return noErr;
}

OSStatus C1394Bus::GetBusID(UInt16* busID, UInt32* generation) const {
    if (busID != nullptr) *busID = kLocalBusID;
    // This generation is a constant 0 and says nothing about resets; GetBusGeneration asks the
    // local device for the real one.
    if (generation != nullptr) *generation = 0;
    return noErr;
}

OSStatus C1394Bus::GetBusGeneration(UInt32* generation) const {
    UInt16 node = 0;
    return m_localDevice.GetNodeID(&node, generation);
}

bool C1394Bus::NoResetSinceMade() const {
    // If the generation cannot be read, the answer is false, so a failure counts as a possible
    // reset.
    UInt32 now = VelmorTarn::kNoGeneration;
    return GetBusGeneration(&now) == noErr && now == m_generationWhenMade;
}

OSStatus C1394Bus::GetTopologyMap(TopologyMap** map) {
    // The bus keeps ownership. The pointer is valid only until the next refresh destroys the map,
    // and it is null when there is no map.
    if (map != nullptr) *map = m_topologyMap.get();
    return noErr;
}

OSStatus C1394Bus::GetResourceManagerNodeID(UInt16* node, UInt32* generation) const {
    // A missing map raises an exception instead of returning a status, so callers cannot rely on
    // the status alone.
    if (!m_topologyMap) VelmorTarn::raise<VelmorTarn::ETarnParamError>();
    if (node != nullptr) *node = m_topologyMap->getResourceManagerID();
    if (generation != nullptr) *generation = m_topologyMap->getGenerationCount();
    return noErr;
}

OSStatus C1394Bus::GetBusManagerNodeID(UInt16* node, UInt32* generation) const {
    if (!m_topologyMap) VelmorTarn::raise<VelmorTarn::ETarnParamError>();
    if (node != nullptr) *node = m_topologyMap->getBusManagerID();
    if (generation != nullptr) *generation = m_topologyMap->getGenerationCount();
    return noErr;
}

UInt32 C1394Bus::isChangedTopologyMap() {
    if (!m_topologyMap) VelmorTarn::raise<VelmorTarn::ETarnParamError>();
    return m_topologyMap->isChangedTopologyMap() ? 1 : 0;
}

void C1394Bus::refreshBusParameters() {
    m_generationCache->clear();
    // The old map goes before the new one is built. If building throws, there is no map left, the
    // getters raise, and the next RefreshIfMovedOn tries again.
    m_topologyMap.reset();
    m_topologyMap = std::make_unique<TopologyMap>(m_interface, this, &m_localDevice);
}

void C1394Bus::RecacheBusParameters() {
    refreshBusParameters();
    // Raised after the refresh, so an observer that asks for the map gets the new one.
    m_interface->GetBusResetDoneCallBackSubject()->raiseEvent();
}

// Answers whether a refresh took place; a missing map counts as moved on. Unlike
// RecacheBusParameters it raises no event, so the caller must tell others itself.
bool C1394Bus::RefreshIfMovedOn() {
    if (m_topologyMap && !m_topologyMap->isChangedTopologyMap()) return false;
    refreshBusParameters();
    return true;
}

OSStatus C1394Bus::ResetBus() const {
    SInt32 score = 0;
    IOCFPlugInInterface** plugIn = nullptr;
    const kern_return_t made = IOCreatePlugInInterfaceForService(
        fw1394::IOObjectOf(m_localDeviceHandle), fw1394::ConstantUUID(fw1394::kFireWireNodePlugInType),
        kIOCFPlugInInterfaceID, &plugIn, &score);
    if (made != KERN_SUCCESS) return made;
    if (plugIn == nullptr) return memFullErr;
    IOFireWireDeviceInterface_t** device = nullptr;
    const HRESULT queried = (*plugIn)->QueryInterface(plugIn, fw1394::kControllerDeviceInterfaceIID,
                                                      reinterpret_cast<LPVOID*>(&device));
    OSStatus status = queried;
    // A query that reports success but yields no interface is turned into memFullErr, as for the
    // plug-in above.
    if (queried == S_OK && device == nullptr) status = memFullErr;
    if (queried == S_OK && device != nullptr) {
        status = (*device)->Open(device);
        // Close is paired with a successful Open only, and the status returned is then that of
        // BusReset.
        if (status == kIOReturnSuccess) {
            status = (*device)->BusReset(device);
            (*device)->Close(device);
        }
    }
    // The device interface is released before the plug-in it was obtained from is destroyed.
    if (device != nullptr) (*device)->Release(device);
    IODestroyPlugInInterface(plugIn);
    return status;
}

// --- Notifications.

C1394Bus::IOKitNotificationCB::IOKitNotificationCB(CIOKitNotificationSubject* subject, C1394Bus* bus)
    : CIOKitNotificationObserver(subject, false), m_bus(bus) {}

void C1394Bus::IOKitNotificationCB::event() {
    switch (m_notificationSubject->getMessageType()) {
        case kIOMessageServiceIsResumed:
            TarnTrace("C1394Bus::IOKitNotificationCB resume event. Recaching bus data\n");
            m_bus->RecacheBusParameters();
            break;
        case kIOFWMessageTopologyChanged:
            TarnTrace("C1394Bus::kIOFWMessageTopologyChanged reset event. Recaching bus data\n");
            m_bus->RecacheBusParameters();
            break;
        default:
            break;
    }
}

C1394Bus::BusResetObserver::BusResetObserver(VelmorTarn::Subject* subject, C1394Bus* bus)
    : VelmorTarn::Observer(subject, false), m_bus(bus) {}
