/*
 * Checks how exceptions and bare status codes become the number and the sentence a person is
 * shown. The first three tests hand exception objects to translateException, which returns the
 * code and writes the text through its second argument. The last one hands plain codes to
 * translateCode, with no exception object at hand. The enabler's classes are listed in a table
 * whose rows build their exceptions when the loop asks for them.
 */
#include <functional>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ETarnException.h"
#include "MacErrors.h"
#include "TarnCMExceptions.h"

namespace {

using namespace VelmorTarn;

struct Case {
    std::string name;
    // Returns a new object that the caller owns, typed as std::exception, so that classes with
    // different constructors fit in one table.
    std::function<std::unique_ptr<std::exception>()> make;
    int code;
};

// T is named at the call and Args are deduced, so a class built without arguments needs just a
// name and a code. The arguments are captured by copy, since the closure outlives this call.
template <class T, class... Args>
Case row(std::string name, int code, Args... args) {
    return Case{std::move(name), [args...] { return std::unique_ptr<std::exception>(new T(args...)); }, code};
}

TEST(TranslateException, EveryKnownClassGivesItsCodeAndDescription) {
    // The codes run from 1002 to 1023 and then 1025; 1024 has no row. The null devices are cast so
    // that Args is deduced as ITarnDevice* and not as std::nullptr_t.
    const std::vector<Case> cases = {
        row<ETarnCommsException>("Comms", 1002), row<ETarnPluginException>("Plugin", 1003),
        row<ETarnDeviceException>("Device", 1004), row<ETarnDeviceNoResources>("NoResources", 1005),
        row<ETarnDeviceInvalidPlug>("InvalidPlug", 1006), row<ETarnNoPlugInFound>("NoPlugIn", 1007),
        row<ETarnPlugInParamError>("PlugInParam", 1008), row<ETarnCantOpen>("CantOpen", 1009),
        row<ETarnNotOpen>("NotOpen", 1010), row<ETarnParamError>("Param", 1011),
        row<ETarnNoIsochChannels>("NoIsoch", 1012), row<ETarnNotImplemented>("NotImplemented", 1013),
        row<ETarnNoTransporter>("NoTransporter", 1014), row<ETarnStreamingDriverError>("StreamingDriver", 1015),
        row<ETarnUnknownHALProperty>("UnknownHAL", 1016), row<ETarnIllegalHALPropertyOp>("IllegalHAL", 1017),
        row<ETarnUnsupportedSampleRate>("UnsupportedRate", 1018),
        row<ETarnRestoreNotAllDevicesFound>("NotAllFound", 1019),
        row<ETarnRestoreDeviceClockStateWrong>("ClockState", 1020, static_cast<ITarnDevice*>(nullptr)),
        row<ETarnFileOperationException>("FileOperation", 1021),
        row<ETarnDeviceSampleRateMismatch>("RateMismatch", 1022, static_cast<ITarnDevice*>(nullptr)),
        row<ETarnFSNoConnectException>("FSNoConnect", 1023), row<ETarnFSOtherAppException>("FSOtherApp", 1025),
    };
    for (const Case& c : cases) {
        std::unique_ptr<std::exception> e = c.make();
        // Not empty at the start, so a translation that leaves the text untouched fails the
        // comparison below.
        std::string message = "stale";
        EXPECT_EQ(translateException(*e, message), c.code) << c.name;
        // The cast to a reference throws std::bad_cast if a row's class does not derive from
        // ETarnException.
        EXPECT_EQ(message, dynamic_cast<ETarnException&>(*e).getDescription()) << c.name;
    }
}

TEST(TranslateException, TheApplicationsOwnTextsAndTheMismatchNameTheirCause) {
    std::string message;
    ETarnFSNoConnectException noConnect;
    translateException(noConnect, message);
    EXPECT_EQ(message, "Sampling rate cannot be changed without connecting.");
    ETarnFSOtherAppException otherApp;
    translateException(otherApp, message);
    EXPECT_EQ(message, "Sampling rate cannot be changed because connection was modified with other application.");
    // Without a device there is no name to give, and the text says "(Unknown)" in its place.
    ETarnDeviceSampleRateMismatch mismatch(nullptr);
    EXPECT_EQ(translateException(mismatch, message), 1022);
    EXPECT_NE(message.find("(Unknown)"), std::string::npos) << message;
}

TEST(TranslateException, AnyOtherExceptionIsUnknownWithItsText) {
    std::runtime_error plain("disk on fire");
    std::string message;
    EXPECT_EQ(translateException(plain, message), 1001);
    EXPECT_EQ(message, "Unknown error (disk on fire).");
    // The standard leaves the what() text of a plain std::exception to the library, so the
    // expected sentence is built from the object itself.
    std::exception bare;
    EXPECT_EQ(translateException(bare, message), 1001);
    EXPECT_EQ(message, std::string("Unknown error (") + bare.what() + ").");
}

// A load may end with a status of the platform's that no class of the enabler's stands for (the input phase finds
// no word-clock master, a bus reset): the person is told all it can mean, or at least its number, never nothing.
TEST(TranslateException, APlatformStatusOfNoClassIsSaidAsItsCauseOrItsNumber) {
    // The last row is a number with no text of its own: it is written with eight hex digits, so
    // 0x12345 reads 0x00012345.
    const std::pair<ETarnCode, const char*> cases[] = {
        {kIOReturnNoSpace,
         "No device of the studio is its word-clock master, or an answer was larger than the room made for it."},
        {kIOReturnInternalError,
         "A device the word clock needs has no transporter or no clock output, or a part of the FireWire network "
         "failed inside."},
        {kIOReturnNoBandwidth,
         "There is not enough isochronous bandwidth on the bus, or a stream of the computer's carries nothing to "
         "take bandwidth for."},
        {kIOFireWireBusReset, "The FireWire bus was reset meanwhile."},
        {kIOReturnTimeout, "A device did not answer in time."},
        {0x12345, "The FireWire network answered with the code 0x00012345."},
    };
    for (const auto& [code, cause] : cases) {
        std::string message;
        // The code comes back unchanged as an int; the platform's statuses have their top bit set,
        // so the expected value is cast the same way.
        EXPECT_EQ(translateCode(code, nullptr, message), static_cast<int>(code)) << cause;
        EXPECT_EQ(message, cause);
    }
    std::string message;
    EXPECT_EQ(translateCode(1002, nullptr, message), 1002);  // a code of a class keeps the class's text
    EXPECT_EQ(message, "Unabled to communicate with device.");
}

}  // namespace
