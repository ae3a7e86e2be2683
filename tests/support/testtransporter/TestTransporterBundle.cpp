// The test transporter bundle: a factory whose MakeHAL makes a CTestTransporter for the node (see
// TestTransporters.h for how tests script it).
#include "CFPlugIn.h"
#include "HALFactoryWrapper.h"
#include "TestTransporters.h"

#define TEST_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

class TestTransporterFactory : public CHALFactoryWrapper {
public:
    HRESULT MakeHAL(CTransporter** out, C1394Bus* bus, IEEE1394DeviceObject* device, TransporterModelID model,
                    VelmorTarn::Subject* subject, VelmorTarn::IApplicationProperties* properties) override {
        return tarn_test::TestTransporters::make(out, bus, device, model, subject, properties);
    }
};

}  // namespace

TEST_BUNDLE_EXPORT void* MyFactoryFunction(CFAllocatorRef, CFUUIDRef type) {
    if (type == nullptr || CFUUIDGetUUIDBytes(type) != IID_IHALFactoryBytes) return nullptr;
    return static_cast<IUnknown*>(new TestTransporterFactory());
}
