// The driver base class of the CoreMIDI driver SDK: it carries the IOKit-style driver interface that the MIDI
// server calls (CoreMIDIServer.h) and forwards each call to a virtual operation, keeps the reference count,
// registers the factory's instance while it lives and remembers which interface version the server asked for.
// A driver derives from it, overrides what it needs (every default answers 0) and hands the server Self().
#pragma once

#include "CFUUID.h"
#include "CoreMIDIServer.h"

class MIDIDriver {
public:
    // Registers an instance of the factory; the reference count starts at 1.
    explicit MIDIDriver(CFUUIDRef factoryID);
    virtual ~MIDIDriver();
    MIDIDriver(const MIDIDriver&) = delete;
    MIDIDriver& operator=(const MIDIDriver&) = delete;

    virtual OSStatus FindDevices(MIDIDeviceListRef devList);
    virtual OSStatus Start(MIDIDeviceListRef devList);
    virtual OSStatus Stop();
    virtual OSStatus Configure(MIDIDeviceRef device);
    virtual OSStatus Send(const MIDIPacketList* pktlist, void* destRefCon1, void* destRefCon2);
    virtual OSStatus EnableSource(MIDIEndpointRef src, bool enabled);
    virtual OSStatus Flush(MIDIEndpointRef dest, void* destRefCon1, void* destRefCon2);
    virtual OSStatus Monitor(MIDIEndpointRef dest, const MIDIPacketList* pktlist);

    // The interface pointer the server holds; also the owner of the devices the driver creates.
    MIDIDriverRef Self() { return &m_ref.table; }
    // The driver behind an interface pointer made by Self().
    static MIDIDriver* FromRef(MIDIDriverRef ref);
    // The version of the driver interface the server asked for: 2 once it asked for kMIDIDriverInterface2ID.
    UInt32 Version() const { return m_version; }

    ULONG AddRef();
    ULONG Release();
    HRESULT QueryInterface(REFIID iid, LPVOID* ppv);

private:
    struct Ref {
        MIDIDriverInterface* table;  // first: the server calls (*ref)->Call(ref, ...)
        MIDIDriver* owner;
    };
    Ref m_ref;
    CFUUIDRef m_factoryID;
    ULONG m_refCount = 1;
    UInt32 m_version = 0;
};
