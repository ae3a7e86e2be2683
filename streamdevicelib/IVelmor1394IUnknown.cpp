/*
 * Counts the references to each object and keeps the plug-in factory registered while any object
 * lives. The static generic functions turn an interface pointer into its object and call the
 * virtual method there, so a derived class can override the behavior. Constructor and destructor
 * drive a second, bundle-wide count, whose steps from 0 to 1 and from 1 to 0 register and
 * unregister the factory.
 */
#include "IVelmor1394IUnknown.h"

#include "CFPlugIn.h"
#include "Velmor1394StreamDeviceInterface.h"

SInt32 IVelmor1394IUnknown::s_factoryRefCount = 0;

namespace {
// The factory id that the first live object registers an instance for; held while any object lives.
CFUUIDRef g_factoryID = nullptr;
}  // namespace

IVelmor1394IUnknown::IVelmor1394IUnknown(const void* primaryTable) : m_interfaceMap{primaryTable, this} {
    factoryAddRef();
}

IVelmor1394IUnknown::~IVelmor1394IUnknown() { factoryRelease(); }

ULONG IVelmor1394IUnknown::addRef() { return ++m_refCount; }

ULONG IVelmor1394IUnknown::release() {
    // The new count is kept in a local because m_refCount no longer exists after the delete.
    const ULONG count = --m_refCount;
    if (count == 0) delete this;
    return count;
}

HRESULT IVelmor1394IUnknown::genericQueryInterface(void* self, REFIID iid, LPVOID* out) {
    return objectOf(self)->queryInterface(iid, out);
}

ULONG IVelmor1394IUnknown::genericAddRef(void* self) { return objectOf(self)->addRef(); }

ULONG IVelmor1394IUnknown::genericRelease(void* self) { return objectOf(self)->release(); }

void IVelmor1394IUnknown::factoryAddRef() {
    if (s_factoryRefCount++ == 0) {
        g_factoryID = static_cast<CFUUIDRef>(CFRetain(kVelmor1394StreamDeviceFactoryID));
        CFPlugInAddInstanceForFactory(g_factoryID);
    }
}

void IVelmor1394IUnknown::factoryRelease() {
    // A release without a matching add leaves the count at 0 and the factory untouched.
    if (s_factoryRefCount <= 0) {
        s_factoryRefCount = 0;
        return;
    }
    if (--s_factoryRefCount == 0) {
        CFPlugInRemoveInstanceForFactory(g_factoryID);
        CFRelease(g_factoryID);
        g_factoryID = nullptr;
    }
}
