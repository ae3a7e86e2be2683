// Enabler codes raised as their classes, and the text a warning window shows for any failure.
#include <stdexcept>
#include <typeindex>
#include <typeinfo>

#include <gtest/gtest.h>

#include "CouplaFakes.h"
#include "ETarnException.h"
#include "ErrorTexts.h"

namespace tarn_test {
namespace {

using namespace VelmorTarn;

// Holds the class as a std::type_index because a std::type_info can't be copied; the index can be
// stored in the table and compared with ==.
struct CodeCase {
    ETarnCode code;
    std::type_index type;
};

// The codes run from 1002 to 1022 without a gap. 1001 and 1023, just outside, are expected to have
// no class in ACodeWithoutAClassComesBackAsTheSameLong, so a class for either means changing both
// places.
const CodeCase kCodes[] = {
    {1002, typeid(ETarnCommsException)},          {1003, typeid(ETarnPluginException)},
    {1004, typeid(ETarnDeviceException)},         {1005, typeid(ETarnDeviceNoResources)},
    {1006, typeid(ETarnDeviceInvalidPlug)},       {1007, typeid(ETarnNoPlugInFound)},
    {1008, typeid(ETarnPlugInParamError)},        {1009, typeid(ETarnCantOpen)},
    {1010, typeid(ETarnNotOpen)},                 {1011, typeid(ETarnParamError)},
    {1012, typeid(ETarnNoIsochChannels)},         {1013, typeid(ETarnNotImplemented)},
    {1014, typeid(ETarnNoTransporter)},           {1015, typeid(ETarnStreamingDriverError)},
    {1016, typeid(ETarnUnknownHALProperty)},      {1017, typeid(ETarnIllegalHALPropertyOp)},
    {1018, typeid(ETarnUnsupportedSampleRate)},   {1019, typeid(ETarnRestoreNotAllDevicesFound)},
    {1020, typeid(ETarnRestoreDeviceClockStateWrong)}, {1021, typeid(ETarnFileOperationException)},
    {1022, typeid(ETarnDeviceSampleRateMismatch)},
};

TEST(CouplaErrorTexts, EveryEnablerCodeRaisesItsClassWhoseTextIsShownUnframed) {
    CallLog log;
    FakeDevice device(log, "VTR-08", 1);
    for (const CodeCase& c : kCodes) {
        try {
            throwETarnExceptionByOSStatus(c.code, &device);
        } catch (std::exception& e) {
            // The exception is caught by reference, so typeid gives the class that was thrown;
            // caught by value it would be cut down to std::exception and match no row.
            EXPECT_EQ(std::type_index(typeid(e)), c.type) << c.code;
            const std::string text = translateException(e);
            // A cast to a reference throws std::bad_cast when the object is no ETarnException, so
            // there is no null to check.
            EXPECT_EQ(text, dynamic_cast<ETarnException&>(e).getDescription()) << c.code;
            // rfind from position 0 can match only at the start: 0 means the text begins with the
            // frame, npos that it doesn't.
            EXPECT_NE(text.rfind("Unknown error (", 0), 0u) << c.code;
        }
    }
}

// A connection refused for want of channels or bandwidth names the device that cannot join; other failures keep
// their own texts.
TEST(CouplaErrorTexts, AConnectionWithoutChannelOrBandwidthNamesTheDevice) {
    ETarnDeviceNoResources noBandwidth;
    EXPECT_EQ(translateFailureOf(noBandwidth, "RJ6 (Stage Left)"),
              "Device 'RJ6 (Stage Left)'\n Insufficient isochronous channels or bus bandwidth.");
    ETarnNoIsochChannels noChannel;
    EXPECT_EQ(translateFailureOf(noChannel, "VTR08"),
              "Device 'VTR08'\n Exceeded the number of isochronous channels available on FireWire interface or bus.");
    // The name passed in is dropped here: "VTR08" appears nowhere in the expected text.
    ETarnParamError other;
    EXPECT_EQ(translateFailureOf(other, "VTR08"), "Internal Error: Parameter Error.");
    std::runtime_error plain("boom");
    EXPECT_EQ(translateFailureOf(plain, "VTR08"), "Unknown error (boom).");
}

TEST(CouplaErrorTexts, TheClockAndRateCodesNameTheDevice) {
    CallLog log;
    FakeDevice device(log, "VTR-08", 1);
    for (ETarnCode code : {1020L, 1022L}) {
        try {
            throwETarnExceptionByOSStatus(code, &device);
        } catch (std::exception& e) {
            // The name comes from the device given when the code was raised, as translateException
            // gets only the exception. Only the first line is compared.
            EXPECT_EQ(translateException(e).rfind("Device 'VTR-08'\n", 0), 0u) << code;
        }
    }
    try {
        // Raised without a device, 1018 still gives a full sentence.
        throwETarnExceptionByOSStatus(1018, nullptr);
    } catch (std::exception& e) {
        EXPECT_EQ(translateException(e), "Unsupported sample rate.");
    }
}

TEST(CouplaErrorTexts, ACodeWithoutAClassComesBackAsTheSameLong) {
    for (ETarnCode code : {1001L, 1023L, -4162L}) {
        try {
            try {
                throw code;
            } catch (ETarnCode caught) {
                // What this throws leaves the inner handler and reaches the outer ones.
                throwETarnExceptionByOSStatus(caught, nullptr);
            }
        } catch (ETarnCode again) {
            // Handlers match integers by exact type, without conversion, so the same number thrown
            // as another integer type would land in the catch-all below.
            EXPECT_EQ(again, code);
        } catch (...) {
            ADD_FAILURE() << code << " came back as something else";
        }
    }
}

TEST(CouplaErrorTexts, AnyOtherExceptionIsFramedAsUnknown) {
    std::runtime_error failure("x");
    EXPECT_EQ(translateException(failure), "Unknown error (x).");
}

}  // namespace
}  // namespace tarn_test
