// The factory object and the factory function of a bundle that drives one transporter class. A bundle names its
// wrapper class and its trace text and keeps its exported function to one line:
//
//   class CMyTransporterWrapper : public CTransporterFactoryWrapper<CMyTransporter> {
//   public:
//       CMyTransporterWrapper() : CTransporterFactoryWrapper("CMyTransporterWrapper") {}
//   };
//   BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef type) {
//       return MakeFactoryForType<CMyTransporterWrapper>(type, "MyTransporter");
//   }
#pragma once

#include "CFPlugIn.h"
#include "HALFactoryWrapper.h"
#include "MacErrors.h"
#include "TarnTrace.h"

// MakeHAL makes a Transporter for the node; the model id is not used, since the bundle drives one class. Without
// a place to put it nothing is made (a transporter nobody holds would never be given back). The COM glue traces
// under the wrapper's own class name.
template <class Transporter>
class CTransporterFactoryWrapper : public CHALFactoryWrapper {
public:
    ULONG AddRef() override {
        const ULONG count = CHALFactoryWrapper::AddRef();
        COMPRINTF("%s:: AddRef() yields:%d\n", m_className, count);
        return count;
    }
    ULONG Release() override {
        COMPRINTF("%s::Release() yields:%d\n", m_className, usageCount() - 1);
        return CHALFactoryWrapper::Release();
    }
    HRESULT MakeHAL(CTransporter** out, C1394Bus* bus, IEEE1394DeviceObject* device, TransporterModelID,
                    VelmorTarn::Subject* subject, VelmorTarn::IApplicationProperties* properties) override {
        if (out == nullptr) return E_NOTIMPL;
        *out = new Transporter(bus, device, subject, properties);
        return S_OK;
    }

protected:
    explicit CTransporterFactoryWrapper(const char* className) : m_className(className) {
        COMPRINTF("%s::%s() Constructor called - useCount: %d\n", className, className, usageCount());
    }

private:
    const char* m_className;
};

// The body of a bundle's factory function: a new Wrapper for the IHALFactory type, null for any other type, each
// traced as "MyFactory Function (<traceName>) ...".
template <class Wrapper>
void* MakeFactoryForType(CFUUIDRef typeID, const char* traceName) {
    TarnTrace("MyFactory Function (%s) called\n", traceName);
    if (typeID != nullptr && CFUUIDGetUUIDBytes(typeID) == IID_IHALFactoryBytes) {
        TarnTrace("MyFactory Function (%s) Interface found - object created\n", traceName);
        return static_cast<IUnknown*>(new Wrapper());
    }
    TarnTrace("MyFactory Function (%s No match found\n", traceName);
    return nullptr;
}
