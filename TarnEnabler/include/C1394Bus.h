// The one bus of a FireWire interface: its nodes, the computer's own node (held open for the bus's life), a
// snapshot of the topology (self-IDs, isochronous resource manager, bus manager), bus resets, and isochronous
// channels and bandwidth taken by compare-and-swap on the resource manager's registers (IEEE 1394
// CHANNELS_AVAILABLE_HI/LO, BANDWIDTH_AVAILABLE). It follows the controller's interest notifications: on a resume
// or a topology change it recaches its parameters and raises the interface's bus-change subject.
#pragma once

#include <exception>
#include <memory>
#include <vector>

#include "C1394Device.h"
#include "CAutoOpener.h"
#include "CIOKitNotificationSubject.h"
#include "IEEE1394Objects.h"
#include "MacTypes.h"
#include "Subject.h"
#include "TarnSentinels.h"

class C1394Interface;
namespace fw1394 {
class BusGenerationCache;
}

class C1394Bus {
public:
    // A node of the self-ID tree. Nothing in the enabler builds the tree; the class is kept for its users.
    class TopologyMapNode {
    public:
        class TopologyMapNodeException : public std::exception {};
        using Iterator = std::vector<UInt32>::const_iterator;

        // Reads this node's self-ID packet (with up to three extended packets) from the iterator, then adds
        // and reads a child for every port connected to a child (status 3). A malformed or short list raises
        // TopologyMapNodeException.
        void populuteChildren(Iterator& it, Iterator end);
        void processPort(UInt32 status, Iterator& it, Iterator end);

        UInt16 physicalID() const { return m_physicalID; }
        UInt32 selfID() const { return m_selfID; }
        const std::vector<TopologyMapNode>& children() const { return m_children; }

    private:
        UInt16 m_physicalID = 0xFFFF;
        UInt32 m_selfID = 0;
        std::vector<TopologyMapNode> m_children;
    };

    // The topology at one bus generation. Building it raises 1002 when the generation or BUS_MANAGER_ID cannot
    // be read and 1011 when the self-ID property is missing, malformed or longer than 63 quadlets.
    class TopologyMap {
    public:
        TopologyMap(C1394Interface* interface, C1394Bus* bus, C1394Device* localDevice);

        UInt32 getGeneration() const { return m_generation; }
        const std::vector<UInt32>& getSelfIDs() const { return m_selfIDs; }
        UInt16 getResourceManagerID() const { return m_resourceManager; }
        UInt16 getBusManagerID() const { return m_busManager; }
        const std::vector<TopologyMapNode>& getNodes() const { return m_nodes; }

        // The bus generation now (raises 1002 when it cannot be read).
        UInt32 getGenerationCount() const;
        bool isChangedTopologyMap() const;

    private:
        void readSelfIDs();
        void readBusManager(UInt16 rootID);

        UInt32 m_generation = VelmorTarn::kNoGeneration;
        std::vector<UInt32> m_selfIDs;
        UInt16 m_resourceManager = 0xFFFF;
        UInt16 m_busManager = 0xFFFF;
        C1394Interface* m_interface;
        C1394Device* m_localDevice;
        C1394Bus* m_bus;
        std::vector<TopologyMapNode> m_nodes;
    };

    // Opens the local node (1009 when it cannot), hooks the controller's notifications to the current run loop
    // (1005), registers at the front of the interface's bus-change subject and builds the first topology map.
    C1394Bus(C1394Interface* interface, IEEE1394BusObject* bus);
    virtual ~C1394Bus() noexcept;
    C1394Bus(const C1394Bus&) = delete;
    C1394Bus& operator=(const C1394Bus&) = delete;

    virtual C1394Interface* GetInterfacePtr() const;
    virtual IEEE1394BusObject* GetBusOID() const;
    virtual bool IsOnline() const;
    virtual bool isOpen() const;
    virtual OSStatus open();
    virtual OSStatus close();
    virtual bool SearchDeviceByGUID(UInt64 guid, IEEE1394DeviceObject** device) const;
    // With a generation pointer the node's live id must match too; the search gives up (false) when the
    // registry keeps disagreeing with the bus.
    virtual bool SearchDeviceByNodeID(UInt16 node, IEEE1394DeviceObject** device, UInt32* generation) const;
    virtual OSStatus GetLocalDeviceOID(IEEE1394DeviceObject** device) const;
    virtual OSStatus GetBusID(UInt16* busID, UInt32* generation) const;
    // The snapshot's ids with the current generation; raise 1011 while there is no snapshot.
    virtual OSStatus GetResourceManagerNodeID(UInt16* node, UInt32* generation) const;
    virtual OSStatus GetBusManagerNodeID(UInt16* node, UInt32* generation) const;
    virtual OSStatus GetTopologyMap(TopologyMap** map);
    virtual OSStatus ResetBus() const;

    // Isochronous resources. Channels: -4163 for a generation that has passed, -4184 channel taken, -4183 no
    // channel free. Bandwidth: 4611 for a generation that has passed, 0xE00002EC not enough. A swap lost to
    // another bus client is retried with the new value; after five lost swaps the call gives up with
    // 0xE00002D5 (busy).
    virtual OSStatus GetChannelsAvailable(UInt64* channels, UInt32* generation) const;
    virtual OSStatus AllocateChannel(UInt32 channel, UInt32 generation);
    // Any free channel, the lowest first.
    virtual OSStatus AllocateChannel(UInt32* channel, UInt32 generation);
    virtual OSStatus ReleaseChannel(UInt32 channel, UInt32 generation);
    virtual OSStatus GetBandwidthAvailable(UInt32* units, UInt32* generation) const;
    virtual OSStatus AllocateBandwidth(UInt32 units, UInt32 generation);
    // Never raises BANDWIDTH_AVAILABLE above its value after a bus reset (4915 units).
    virtual OSStatus ReleaseBandwidth(UInt32 units, UInt32 generation);
    virtual OSStatus GetBusGeneration(UInt32* generation) const;

    // Appends the bus's nodes (the computer's first) to the list.
    OSStatus GetDeviceOIDList(std::vector<IEEE1394DeviceObject*>& list) const;
    // CHANNELS_AVAILABLE_LO into *low, _HI into *high.
    OSStatus GetChannelsAvailableRegister(UInt32* low, UInt32* high, UInt32 generation);
    C1394Device* GetLocalDevice() const { return &m_localDevice; }
    // Raised for the IOKit messages of the bus's controller; held by the bus.
    CIOKitNotificationSubject* getIOKitNotificationSubject() { return &m_notificationSubject; }
    // Rebuilds the topology snapshot and raises the interface's bus-change subject.
    void RecacheBusParameters();
    // Where the bus has moved on to a generation the snapshot is not of, rebuilds the snapshot without raising the
    // subject: the notification of the change still comes, and raises it. Whether it had moved on.
    bool RefreshIfMovedOn();
    UInt32 isChangedTopologyMap();
    OSStatus ChangeBandwidthAvailable(SInt32 delta, UInt32 generation) const;
    // What the bus told this computer in the current generation (ROM images, resource-register values);
    // emptied whenever the bus parameters are recached.
    fw1394::BusGenerationCache& GenerationCache() const { return *m_generationCache; }
    // No bus reset since this object was made. Channels and bandwidth carry no holder's name at the resource
    // manager: a stream that a program which has ended left running holds what it was given only until the next
    // reset, so only while this holds may this computer take such a stream's resources over (and give them back).
    bool NoResetSinceMade() const;

private:
    class IOKitNotificationCB : public CIOKitNotificationObserver {
    public:
        IOKitNotificationCB(CIOKitNotificationSubject* subject, C1394Bus* bus);
        void event() override;

    private:
        C1394Bus* m_bus;
    };

    class BusResetObserver : public VelmorTarn::Observer {
    public:
        BusResetObserver(VelmorTarn::Subject* subject, C1394Bus* bus);
        void event() override {}

    private:
        [[maybe_unused]] C1394Bus* m_bus;
    };

    // Forgets what the bus told in the generation that has passed and takes the topology snapshot again.
    void refreshBusParameters();

    struct ResourceRegister;
    // The resource manager's node id and the current generation.
    OSStatus resourceManager(ResourceRegister& reg) const;
    // Clears (allocate) or sets (release) one channel's bit in CHANNELS_AVAILABLE by compare-and-swap.
    OSStatus changeChannelBit(UInt32 channel, UInt32 generation, bool allocate);
    // The compare-and-swap loop of one resource register, answering reads from the generation cache where it
    // can; decide(UInt32 value) -> fw1394::CasStep<UInt32>.
    template <class Decide>
    OSStatus swapResourceRegister(UInt64 address, UInt32 generation, Decide&& decide) const;

    C1394Interface* m_interface;
    IEEE1394BusObject* m_busHandle;
    UInt32 m_open = 0;
    IEEE1394DeviceObject* m_localDeviceHandle;
    mutable C1394Device m_localDevice;
    CAutoOpener<C1394Device> m_localDeviceOpener;
    std::unique_ptr<TopologyMap> m_topologyMap;
    CIOKitNotificationSubject m_notificationSubject;
    IOKitNotificationCB m_notificationObserver;
    BusResetObserver m_busResetObserver;
    std::unique_ptr<fw1394::BusGenerationCache> m_generationCache;
    UInt32 m_generationWhenMade = VelmorTarn::kNoGeneration;
};
