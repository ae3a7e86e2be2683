/*
 * Counts references to a factory object and answers its interface queries. With an outer object
 * set, queries and AddRef go to it; without one, the wrapper's own count starts at 1 and the
 * Release that brings it to 0 deletes the object.
 */
#include "HALFactoryWrapper.h"

#include "MacErrors.h"

SInt32 InterlockedIncrement(SInt32* value) { return ++*value; }

SInt32 InterlockedDecrement(SInt32* value) { return --*value; }

SInt32 usageCounter(IUnknown* object) {
    if (object == nullptr) return 0;
    const auto* wrapper = dynamic_cast<const CHALFactoryWrapper*>(object);
    return wrapper != nullptr ? wrapper->usageCount() : 1;
}

HRESULT CHALFactoryWrapper::QueryInterface(CFUUIDBytes iid, void** out) {
    if (m_outer != nullptr) return m_outer->QueryInterface(iid, out);
    return NonDelegatingQueryInterface(this, iid, out);
}

HRESULT CHALFactoryWrapper::NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out) {
    if (out == nullptr) return E_NOINTERFACE;
    if (iid == IID_IUnknown || iid == IID_IHALFactoryBytes) {
        // Counted through the virtual call on self, so the caller must balance each successful
        // query with a Release.
        self->AddRef();
        *out = self;
        return S_OK;
    }
    if (AggrQueryInterface(iid, out) != S_OK) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

HRESULT CHALFactoryWrapper::AggrQueryInterface(CFUUIDBytes /*iid*/, void** /*out*/) { return E_NOINTERFACE; }

ULONG CHALFactoryWrapper::AddRef() {
    if (m_outer != nullptr) return m_outer->AddRef();
    return static_cast<ULONG>(InterlockedIncrement(&m_refCount));
}

ULONG CHALFactoryWrapper::Release() {
    // A null outer counts as 0 and falls through to the wrapper's own count; an outer that is no
    // CHALFactoryWrapper counts as 1 and receives the release.
    if (usageCounter(m_outer) != 0) return m_outer->Release();
    const SInt32 count = InterlockedDecrement(&m_refCount);
    if (count == 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(count);
}
