// What the library's three COM classes share: the reference count (1 after construction), the outer object that
// a contained object forwards to, and the optional registration with the plug-in factory. QueryInterface,
// AddRef and Release go to the outer object when there is one (Release only while the outer object still
// counts references), so references handed out for a contained object count on its outer object; otherwise they
// work on the object's own count, and the count reaching 0 destroys the object.
#pragma once

#include "CFUUID.h"
#include "TarnAsyncInterfaces.h"
#include "V_GUID.h"

namespace tarnasync {

// The count, reachable from a plain IUnknown pointer of any object of the library.
class CComRefCount {
public:
    SInt32 ReferenceCount() const { return __atomic_load_n(&m_refCount, __ATOMIC_SEQ_CST); }

protected:
    CComRefCount() = default;
    ~CComRefCount() = default;
    SInt32 m_refCount = 1;
};

template <class Interface>
class CComObject : public Interface, public CComRefCount {
public:
    TAResult QueryInterface(CFUUIDBytes iid, void** out) override;
    UInt32 AddRef() override;
    UInt32 Release() override;

    // The object's own answer: IUnknown and the class's interface id.
    TAResult NonDelegatingQueryInterface(IUnknown* self, CFUUIDBytes iid, void** out);
    // Releases the object's own count whatever its outer object does; 0 destroys the object. The outer object
    // gives back a contained object's creation reference with it.
    UInt32 NonDelegatingRelease();
    IUnknown* OuterObject() const { return m_outer; }

protected:
    // register: announce the instance to the plug-in factory named by factoryId.
    CComObject(IUnknown* outer, const V_GUID& factoryId, bool registerWithFactory, const CFUUIDBytes& ownId);
    virtual ~CComObject() = default;
    // The class's destroy step; it ends by deleting the object.
    virtual void Destroy() = 0;

private:
    IUnknown* m_outer;
    CFUUIDBytes m_ownId;
    CFUUIDRef m_factoryId = nullptr;
};

bool SameUUID(const CFUUIDBytes& a, const CFUUIDBytes& b);

}  // namespace tarnasync
