// The CoreMIDI driver plug-in: one CoreMIDI device per kernel MIDI service of the FireWire network, whose entities
// are the network's MIDI plugs (an input plug an entity with one source, an output plug one with one destination).
// The device manager watches the kernel services while the driver runs; this class builds and keeps the CoreMIDI
// devices and entities up to date from what the kernel device reports.
#pragma once

#include <memory>

#include "MIDIDriverClass.h"
#include "Velmor1394LocalDevice.h"

class Velmor1394MIDIDevice;
class Velmor1394MIDIDeviceManager;

// 1050F760-3686-11DB-854D-000D93356148: the factory of this driver.
#define kVelmor1394MIDIDriverFactoryID                                                                           \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0x10, 0x50, 0xF7, 0x60, 0x36, 0x86, 0x11, 0xDB, 0x85, 0x4D, 0x00, \
                                   0x0D, 0x93, 0x35, 0x61, 0x48)

class Velmor1394MIDIDriver : public MIDIDriver {
public:
    Velmor1394MIDIDriver();
    ~Velmor1394MIDIDriver() override;

    // The device manager for "Velmor1394MIDIDevice" with the offline marking on; -108 when it cannot be built.
    OSStatus Start(MIDIDeviceListRef devList) override;
    // Deletes the device manager and every running device object with it.
    OSStatus Stop() override;
    // Hands the list to the device object of the destination's first constant with its second constant (the
    // output plug's reference number); kMIDIUnknownEndpoint when the first constant is null.
    OSStatus Send(const MIDIPacketList* pktlist, void* destRefCon1, void* destRefCon2) override;

    virtual bool MatchDevice(Velmor1394LocalDevice* local);
    // A new CoreMIDI device named as the kernel device, with an entity per plug; 0 when a name cannot be read or
    // the device cannot be made.
    virtual MIDIDeviceRef CreateDevice(Velmor1394LocalDevice* local);
    virtual Velmor1394MIDIDevice* CreateVelmor1394MIDIDevice(Velmor1394LocalDevice* local, MIDIDeviceRef device);

    // Entity upkeep; each answers 0 or the first failing status.
    OSStatus UpdateDevice(Velmor1394LocalDevice* local, MIDIDeviceRef device);
    OSStatus UpdateAllEntities(Velmor1394LocalDevice* local, MIDIDeviceRef device);
    OSStatus AddEntities(Velmor1394LocalDevice* local, MIDIDeviceRef device, bool embedded, UInt32 inputs,
                         UInt32 outputs);
    OSStatus AddOneEntitiy(Velmor1394LocalDevice* local, MIDIDeviceRef device, bool isInput, UInt32 refNumber,
                           bool embedded);
    OSStatus RenameEntity(Velmor1394LocalDevice* local, MIDIDeviceRef device, bool isInput, UInt32 refNumber);
    OSStatus RemoveEntity(Velmor1394LocalDevice* local, MIDIDeviceRef device, bool isInput, UInt32 refNumber);
    OSStatus AddEntity(Velmor1394LocalDevice* local, MIDIDeviceRef device, bool isInput, UInt32 refNumber);
    // "1394RefNumberProperty" of the entity's first source (isInput) or destination; 0 when it has none.
    static UInt32 GetReferenceNumber(MIDIEntityRef entity, bool isInput);

private:
    std::unique_ptr<Velmor1394MIDIDeviceManager> m_manager;
};
