// The plug-in's entry: the factory function's lines on standard output, the factory object, and the bundle
// that the enabler loads for a KSV device.
#include <string>

#include <gtest/gtest.h>

#include "CGenericTransporterWrapper.h"
#include "MacErrors.h"
#include "TestTransporterFixture.h"
#include "fwsim/devices/ksv/KsvDevice.h"

namespace {

// A constant CFUUID is not released by its caller, so the result can go straight into a call.
CFUUIDRef uuidOf(const CFUUIDBytes& b) {
    return CFUUIDGetConstantUUIDWithBytes(nullptr, b.byte0, b.byte1, b.byte2, b.byte3, b.byte4, b.byte5, b.byte6,
                                          b.byte7, b.byte8, b.byte9, b.byte10, b.byte11, b.byte12, b.byte13,
                                          b.byte14, b.byte15);
}

}  // namespace

TEST(GenericFactory, WritesItsLinesAndMakesTheWrapperOnlyForTheTransporterType) {
    testing::internal::CaptureStdout();
    void* made = MyFactoryFunction(nullptr, uuidOf(IID_IHALFactoryBytes));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "MyFactory Function (GenericTransporter) called\n"
              "MyFactory Function (GenericTransporter) Interface found - object created\n");
    ASSERT_NE(made, nullptr);
    // The void pointer is taken as an IUnknown first, so that the second cast can adjust it to the
    // wrapper if that base does not lie at its start.
    auto* factory = static_cast<CGenericTransporterWrapper*>(static_cast<IUnknown*>(made));
    EXPECT_EQ(factory->MakeHAL(nullptr, nullptr, nullptr, TransporterModelID{0x4C7E15, 0xF00007}, nullptr, nullptr),
              E_NOTIMPL);
    // Zero references left shows that the factory function handed over just one and that the
    // refused MakeHAL kept none.
    EXPECT_EQ(factory->Release(), 0u);

    // GetCapturedStdout ended the first capture, so the second call needs its own.
    testing::internal::CaptureStdout();
    // The argument is matched as a plug-in type, not as an interface: IUnknown's id gets null
    // although the object made above is an IUnknown.
    EXPECT_EQ(MyFactoryFunction(nullptr, uuidOf(IID_IUnknown)), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "MyFactory Function (GenericTransporter) called\n"
              "MyFactory Function (GenericTransporter No match found\n");
}

class GenericBundle : public TestTransporterFixture {};

TEST_F(GenericBundle, AKsvDeviceLoadsTheGenericTransporterBundle) {
    start(fwsim::KsvDevice{});
    std::string trace;
    // Starts as a failure, so a create that never sets it cannot pass the check for noErr.
    OSStatus status = -1;
    TransporterPtr transporter = create(1, &status, &trace);
    ASSERT_EQ(status, noErr) << trace;
    // The bundle's name carries the same two numbers as the TransporterModelID in the test above,
    // in lower-case hex: 0x4C7E15 and 0xF00007.
    EXPECT_NE(trace.find("HAL-4c7e15-f00007.bundle\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("MyFactory Function (GenericTransporter) Interface found - object created\n"),
              std::string::npos)
        << trace;
    EXPECT_TRUE(tarn_test::TestTransporters::calls().empty());
    EXPECT_TRUE(transporter->IsOnline());
    UInt32 speed = 0;
    EXPECT_EQ(transporter->GetMaxSpeed(&speed), noErr);
    EXPECT_EQ(speed, 400u);
}
