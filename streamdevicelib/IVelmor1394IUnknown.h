// The COM-style base of the user client's objects. An object hands out interface maps: pairs of words whose
// first is a C function table and whose second is the object, so a client holding the map's address calls
// (*intf)->op(intf, ...) and the table's functions find the object in the map's second word. All maps of an
// object share its one reference count.
//
// While any object lives, the bundle's factory has an instance registered with CFPlugIn.
#pragma once

#include "IOCFPlugIn.h"

class IVelmor1394IUnknown {
public:
    struct InterfaceMap {
        const void* table;
        IVelmor1394IUnknown* object;
    };

    virtual ~IVelmor1394IUnknown();
    IVelmor1394IUnknown(const IVelmor1394IUnknown&) = delete;
    IVelmor1394IUnknown& operator=(const IVelmor1394IUnknown&) = delete;

    // S_OK with one reference added, or E_NOINTERFACE with *out null.
    virtual HRESULT queryInterface(REFIID iid, LPVOID* out) = 0;
    virtual ULONG addRef();
    // At 0 the object deletes itself.
    virtual ULONG release();

    // The IUnknown words of every table; they forward to the object without testing the interface pointer.
    static HRESULT genericQueryInterface(void* self, REFIID iid, LPVOID* out);
    static ULONG genericAddRef(void* self);
    static ULONG genericRelease(void* self);

    static IVelmor1394IUnknown* objectOf(void* interface) { return static_cast<InterfaceMap*>(interface)->object; }

    // Live objects of the bundle.
    static SInt32 s_factoryRefCount;

protected:
    explicit IVelmor1394IUnknown(const void* primaryTable);

    static void factoryAddRef();
    static void factoryRelease();

    UInt32 m_refCount = 1;
    InterfaceMap m_interfaceMap;
};
