// The factory object every transporter bundle hands to the enabler, and the reference-counting glue of the
// plug-ins' COM objects. A plug-in derives its wrapper from CHALFactoryWrapper and supplies MakeHAL.
//
// The count is changed without atomics or locks: a wrapper and the transporters it makes are used by one thread
// at a time.
#pragma once

#include "HALPlugInInterfaces.h"
#include "MacTypes.h"

// Adds or subtracts one and returns the new value (a plain read-modify-write).
SInt32 InterlockedIncrement(SInt32* value);
SInt32 InterlockedDecrement(SInt32* value);

// The trace hook of the COM glue; prints nothing.
inline void COMPRINTF(const char* /*format*/, ...) {}

class CHALFactoryWrapper : public IHALFactory {
public:
    CHALFactoryWrapper(const CHALFactoryWrapper&) = delete;
    CHALFactoryWrapper& operator=(const CHALFactoryWrapper&) = delete;

    // With an outer (aggregating) object, its QueryInterface; otherwise NonDelegatingQueryInterface.
    HRESULT QueryInterface(CFUUIDBytes iid, void** out) override;
    ULONG AddRef() override;
    // At 0 the wrapper deletes itself and answers 0.
    ULONG Release() override;

    // Answers IID_IUnknown and IID_IHALFactoryBytes with self and one more reference; anything else with null and
    // E_NOINTERFACE (also for a null out, which receives nothing).
    HRESULT NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);
    // The wrapper aggregates no interfaces: always E_NOINTERFACE.
    HRESULT AggrQueryInterface(CFUUIDBytes iid, void** out);

    SInt32 usageCount() const { return m_refCount; }

protected:
    // Count 1, owned by the caller of the bundle's factory function. outer is null unless aggregated.
    explicit CHALFactoryWrapper(IUnknown* outer = nullptr) : m_outer(outer) {}
    ~CHALFactoryWrapper() override = default;

private:
    SInt32 m_refCount = 1;
    IUnknown* m_outer;
};

// The reference count of a wrapper; 0 for null. An object of another shape has no count to read and is taken
// as live.
SInt32 usageCounter(IUnknown* object);
