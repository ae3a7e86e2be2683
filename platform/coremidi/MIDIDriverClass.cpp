/*
 * Bridges the C-style driver interface to the virtual methods of a C++ object. A call enters
 * through g_table with the interface pointer, FromRef recovers the driver from it, and the method
 * of the same name runs. The object counts its own references and stays registered with its
 * plug-in factory from construction until the last Release destroys it.
 */
#include "MIDIDriverClass.h"

#include <atomic>

#include "CFPlugIn.h"

namespace {

// COM results of QueryInterface.
constexpr HRESULT kS_OK = 0;
constexpr HRESULT kE_NOINTERFACE = static_cast<HRESULT>(0x80000004);

// IUnknown: 00000000-0000-0000-C000-000000000046.
constexpr CFUUIDBytes kIUnknownBytes = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                        0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

MIDIDriver* self(void* ref) { return MIDIDriver::FromRef(static_cast<MIDIDriverRef>(ref)); }

// One table serves all instances, since the driver is found through the pointer passed in. The
// entries are positional and must keep the slot order of MIDIDriverInterface; the leading null
// fills the reserved slot before QueryInterface.
MIDIDriverInterface g_table = {
    nullptr,
    [](void* ref, REFIID iid, LPVOID* ppv) { return self(ref)->QueryInterface(iid, ppv); },
    [](void* ref) { return self(ref)->AddRef(); },
    [](void* ref) { return self(ref)->Release(); },
    [](MIDIDriverRef ref, MIDIDeviceListRef list) { return MIDIDriver::FromRef(ref)->FindDevices(list); },
    [](MIDIDriverRef ref, MIDIDeviceListRef list) { return MIDIDriver::FromRef(ref)->Start(list); },
    [](MIDIDriverRef ref) { return MIDIDriver::FromRef(ref)->Stop(); },
    [](MIDIDriverRef ref, MIDIDeviceRef device) { return MIDIDriver::FromRef(ref)->Configure(device); },
    [](MIDIDriverRef ref, const MIDIPacketList* list, void* ref1, void* ref2) {
        return MIDIDriver::FromRef(ref)->Send(list, ref1, ref2);
    },
    [](MIDIDriverRef ref, MIDIEndpointRef src, Boolean on) { return MIDIDriver::FromRef(ref)->EnableSource(src, on); },
    [](MIDIDriverRef ref, MIDIEndpointRef dest, void* ref1, void* ref2) {
        return MIDIDriver::FromRef(ref)->Flush(dest, ref1, ref2);
    },
    [](MIDIDriverRef ref, MIDIEndpointRef dest, const MIDIPacketList* list) {
        return MIDIDriver::FromRef(ref)->Monitor(dest, list);
    },
};

}  // namespace

MIDIDriver::MIDIDriver(CFUUIDRef factoryID) : m_ref{&g_table, this}, m_factoryID(factoryID) {
    // Held for the object's lifetime because the destructor needs the id again to unregister.
    CFRetain(m_factoryID);
    CFPlugInAddInstanceForFactory(m_factoryID);
}

MIDIDriver::~MIDIDriver() {
    CFPlugInRemoveInstanceForFactory(m_factoryID);
    CFRelease(m_factoryID);
}

MIDIDriver* MIDIDriver::FromRef(MIDIDriverRef ref) {
    // Self() points at the first member of Ref, so the pointer is the Ref's own address.
    return reinterpret_cast<Ref*>(ref)->owner;
}

OSStatus MIDIDriver::FindDevices(MIDIDeviceListRef) { return noErr; }
OSStatus MIDIDriver::Start(MIDIDeviceListRef) { return noErr; }
OSStatus MIDIDriver::Stop() { return noErr; }
OSStatus MIDIDriver::Configure(MIDIDeviceRef) { return noErr; }
OSStatus MIDIDriver::Send(const MIDIPacketList*, void*, void*) { return noErr; }
OSStatus MIDIDriver::EnableSource(MIDIEndpointRef, bool) { return noErr; }
OSStatus MIDIDriver::Flush(MIDIEndpointRef, void*, void*) { return noErr; }
OSStatus MIDIDriver::Monitor(MIDIEndpointRef, const MIDIPacketList*) { return noErr; }

ULONG MIDIDriver::AddRef() { return ++m_refCount; }

ULONG MIDIDriver::Release() {
    const ULONG left = --m_refCount;
    // The count was copied to left first, as no member may be read after this delete.
    if (left == 0) delete this;
    return left;
}

HRESULT MIDIDriver::QueryInterface(REFIID iid, LPVOID* ppv) {
    if (ppv == nullptr) return kE_NOINTERFACE;
    *ppv = nullptr;
    if (iid == CFUUIDGetUUIDBytes(kMIDIDriverInterface2ID)) {
        // Asking for IUnknown succeeds too but leaves the version as it was, and both ids get the
        // same pointer.
        m_version = 2;
    } else if (!(iid == kIUnknownBytes)) {
        return kE_NOINTERFACE;
    }
    // The caller owns this reference: a new driver goes from 1 to 2, so two Release calls are
    // needed to destroy it.
    AddRef();
    *ppv = Self();
    return kS_OK;
}
