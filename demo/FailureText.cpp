#include "FailureText.h"

#include <cstdio>

#include "ETarnException.h"
#include "ITarnDevice.h"
#include "MacErrors.h"
#include "NetworkSummary.h"

namespace demo {

namespace {

// The enabler's texts break some lines for a dialog; on one line of a terminal they read as one sentence.
std::string oneLine(const char* text) {
    std::string line;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '\n') {
            if (c[1] != ' ') line += ' ';
        } else {
            line += *c;
        }
    }
    return line;
}

template <class Exception>
std::string descriptionOf() {
    return oneLine(Exception().getDescription());
}

// The enabler's failure codes and their texts, in code order.
struct EnablerFailure {
    long code;
    std::string (*text)();
};

constexpr EnablerFailure kEnablerFailures[] = {
    {1002, descriptionOf<VelmorTarn::ETarnCommsException>},
    {1003, descriptionOf<VelmorTarn::ETarnPluginException>},
    {1004, descriptionOf<VelmorTarn::ETarnDeviceException>},
    {1005, descriptionOf<VelmorTarn::ETarnDeviceNoResources>},
    {1006, descriptionOf<VelmorTarn::ETarnDeviceInvalidPlug>},
    {1007, descriptionOf<VelmorTarn::ETarnNoPlugInFound>},
    {1008, descriptionOf<VelmorTarn::ETarnPlugInParamError>},
    {1009, descriptionOf<VelmorTarn::ETarnCantOpen>},
    {1010, descriptionOf<VelmorTarn::ETarnNotOpen>},
    {1011, descriptionOf<VelmorTarn::ETarnParamError>},
    {1012, descriptionOf<VelmorTarn::ETarnNoIsochChannels>},
    {1013, descriptionOf<VelmorTarn::ETarnNotImplemented>},
    {1014, descriptionOf<VelmorTarn::ETarnNoTransporter>},
    {1015, descriptionOf<VelmorTarn::ETarnStreamingDriverError>},
    {1016, descriptionOf<VelmorTarn::ETarnUnknownHALProperty>},
    {1017, descriptionOf<VelmorTarn::ETarnIllegalHALPropertyOp>},
    {1018, descriptionOf<VelmorTarn::ETarnUnsupportedSampleRate>},
    {1019, descriptionOf<VelmorTarn::ETarnRestoreNotAllDevicesFound>},
    {1021, descriptionOf<VelmorTarn::ETarnFileOperationException>},
};

// The enabler's failures that blame one device, which the sentence after the enabler's text names (by the name and
// GUID the report gives it) where the service names one.
struct DeviceFailure {
    long code;
    std::string (*text)();
    const char* before;  // the sentence up to the device
    const char* after;   // the rest of the sentence
};

constexpr DeviceFailure kDeviceFailures[] = {
    {1005, descriptionOf<VelmorTarn::ETarnDeviceNoResources>, "The bus has no room left for the streams of ", "."},
    {1018, descriptionOf<VelmorTarn::ETarnUnsupportedSampleRate>, "",
     " does not run at the configuration's sample rate."},
};

// The platform's statuses that reach a client of the service, with what they mean here.
struct PlatformStatus {
    SInt32 code;
    const char* name;
    const char* meaning;
};

constexpr PlatformStatus kPlatformStatuses[] = {
    {kIOReturnError, "kIOReturnError", "general failure"},
    {kIOReturnNoMemory, "kIOReturnNoMemory", "out of memory"},
    {kIOReturnNoResources, "kIOReturnNoResources", "out of resources"},
    {kIOReturnNoDevice, "kIOReturnNoDevice", "no FireWire network to work on"},
    {kIOReturnBadArgument, "kIOReturnBadArgument", "a request with a bad argument"},
    {kIOReturnExclusiveAccess, "kIOReturnExclusiveAccess", "another client holds the device"},
    {kIOReturnUnsupported, "kIOReturnUnsupported", "not supported"},
    {kIOReturnCannotLock, "kIOReturnCannotLock", "a compare-and-swap lost to another bus client"},
    {kIOReturnNotOpen, "kIOReturnNotOpen", "the device is not open"},
    {kIOReturnBusy, "kIOReturnBusy", "the device is busy"},
    {kIOReturnTimeout, "kIOReturnTimeout", "a device did not answer in time"},
    {kIOReturnNotReady, "kIOReturnNotReady", "the device is not ready"},
    {kIOReturnNoBandwidth, "kIOReturnNoBandwidth", "not enough isochronous bandwidth on the bus"},
    {kIOReturnNoSpace, "kIOReturnNoSpace", "the network has no word-clock master"},
    {kIOReturnNotFound, "kIOReturnNotFound", "not found"},
    {kIOReturnInternalError, "kIOReturnInternalError",
     "no word-clock master with a transporter and a clock output, or no bus manager"},
    {kIOFireWireBusReset, "kIOFireWireBusReset", "a request was lost to a bus reset"},
    {kFWBusyErr, "kFWBusyErr", "a device answered busy"},
    {kFWGenerationErr, "kFWGenerationErr", "the bus was reset meanwhile"},
    {kFWNoChannelFreeErr, "kFWNoChannelFreeErr", "no isochronous channel is free"},
    {kFWChannelNotFreeErr, "kFWChannelNotFreeErr", "the isochronous channel is taken"},
};

std::string codeText(long code) {
    char text[32];
    if (code >= -0xFFFF && code <= 0xFFFF) {
        std::snprintf(text, sizeof text, "code %ld", code);
    } else {
        std::snprintf(text, sizeof text, "code 0x%08lX", static_cast<unsigned long>(code) & 0xFFFFFFFFUL);
    }
    return text;
}

}  // namespace

std::string describeFailure(long code, VelmorTarn::ITarnDevice* offendingDevice) {
    const std::string number = codeText(code);
    if (code == 1020) {
        return number + " (" + oneLine(VelmorTarn::ETarnRestoreDeviceClockStateWrong(offendingDevice).getDescription()) + ")";
    }
    if (code == 1022) {
        return number + " (" + oneLine(VelmorTarn::ETarnDeviceSampleRateMismatch(offendingDevice).getDescription()) + ")";
    }
    for (const DeviceFailure& failure : kDeviceFailures) {
        if (failure.code != code || offendingDevice == nullptr) continue;
        return number + " (" + failure.text() + " " + failure.before + deviceName(offendingDevice) + " (" +
               hexGuid(offendingDevice->getGUID()) + ")" + failure.after + ")";
    }
    for (const EnablerFailure& failure : kEnablerFailures) {
        if (failure.code == code) return number + " (" + failure.text() + ")";
    }
    // Platform statuses are 32-bit values that travel sign-extended in a long.
    const auto status = static_cast<SInt32>(static_cast<UInt32>(static_cast<unsigned long>(code) & 0xFFFFFFFFUL));
    for (const PlatformStatus& known : kPlatformStatuses) {
        if (known.code == status) return number + " (" + known.name + ": " + known.meaning + ")";
    }
    return number + " (a failure this demo has no text for)";
}

}  // namespace demo
