/*
 * Implements reference counting and interface lookup for objects that may be contained in another.
 * QueryInterface and AddRef pass to the outer object when there is one, and Release does so while
 * that object is still counted. Otherwise they work on the object's own count, which starts at 1,
 * and the release that takes it to 0 runs the class's Destroy.
 */
#include "CComObject.h"

#include <cstring>

#include "CFPlugIn.h"
#include "Interlocked.h"

namespace tarnasync {

bool SameUUID(const CFUUIDBytes& a, const CFUUIDBytes& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

template <class Interface>
CComObject<Interface>::CComObject(IUnknown* outer, const V_GUID& factoryId, bool registerWithFactory,
                                  const CFUUIDBytes& ownId)
    : m_outer(outer), m_ownId(ownId) {
    if (registerWithFactory) {
        m_factoryId = CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, factoryId.Bytes());
        CFPlugInAddInstanceForFactory(m_factoryId);
    }
}

template <class Interface>
TAResult CComObject<Interface>::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out) {
    if (out == nullptr) return E_INVALIDARG;
    if (SameUUID(iid, kIUnknownID) || SameUUID(iid, m_ownId)) {
        // Goes through the virtual AddRef, so for a contained object the new reference counts on
        // the outer object.
        self->AddRef();
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

template <class Interface>
TAResult CComObject<Interface>::QueryInterface(CFUUIDBytes iid, void** out) {
    if (m_outer != nullptr) return m_outer->QueryInterface(iid, out);
    return NonDelegatingQueryInterface(this, iid, out);
}

template <class Interface>
UInt32 CComObject<Interface>::AddRef() {
    if (m_outer != nullptr) return m_outer->AddRef();
    return static_cast<UInt32>(InterlockedIncrement(&m_refCount));
}

template <class Interface>
UInt32 CComObject<Interface>::Release() {
    if (m_outer != nullptr) {
        // An outer object whose count is already 0 is being destroyed, so the release falls on
        // this object's own count instead.
        const auto* counted = dynamic_cast<const CComRefCount*>(m_outer);
        if (counted == nullptr || counted->ReferenceCount() != 0) return m_outer->Release();
    }
    return NonDelegatingRelease();
}

template <class Interface>
UInt32 CComObject<Interface>::NonDelegatingRelease() {
    const SInt32 count = InterlockedDecrement(&m_refCount);
    if (count == 0) {
        // Copied first, because Destroy deletes this object and m_factoryId with it.
        CFUUIDRef factoryId = m_factoryId;
        Destroy();  // deletes this
        if (factoryId != nullptr) {
            CFPlugInRemoveInstanceForFactory(factoryId);
            CFRelease(factoryId);
        }
    }
    return static_cast<UInt32>(count);
}

// The member definitions live here and not in the header, so a further interface needs its own
// line or it fails to link.
template class CComObject<ITarnAsync>;
template class CComObject<ITarnAsyncDev>;
template class CComObject<ITarnAsyncPort>;

}  // namespace tarnasync
