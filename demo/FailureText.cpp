#include "FailureText.h"

#include "ETarnException.h"
#include "EnablerExceptions.h"
#include "ITarnDevice.h"
#include "NetworkSummary.h"
#include "ReportNames.h"
#include "StatusCauses.h"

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

// The text of the enabler's class for its code (1002 to 1022; those of 1020 and 1022 name the device), as the other
// programs raise the code's class to read it; empty for a code of no class. The code is raised again here, so that a
// code of no class leaves whatever failure the caller is handling where it is.
std::string enablerText(long code, VelmorTarn::ITarnDevice* device) {
    try {
        try {
            throw ETarnCode{code};
        } catch (ETarnCode raised) {
            VelmorTarn::throwETarnExceptionByOSStatus(raised, device);
        }
    } catch (VelmorTarn::ETarnException& failure) {
        return oneLine(failure.getDescription());
    } catch (...) {
    }
    return {};
}

// The enabler's failures that blame one device, which the sentence after the enabler's text names (by the name and
// GUID the report gives it) where the service names one.
struct DeviceFailure {
    long code;
    const char* before;  // the sentence up to the device
    const char* after;   // the rest of the sentence
};

constexpr DeviceFailure kDeviceFailures[] = {
    {1005, "The bus has no room left for the streams of ", "."},
    {1018, "", " does not run at the configuration's sample rate."},
};

}  // namespace

std::string describeFailure(long code, VelmorTarn::ITarnDevice* offendingDevice) {
    const std::string number = "code " + VelmorTarn::statusNumber(code);
    if (const std::string enabler = enablerText(code, offendingDevice); !enabler.empty()) {
        for (const DeviceFailure& failure : kDeviceFailures) {
            if (failure.code != code || offendingDevice == nullptr) continue;
            return number + " (" + enabler + " " + failure.before + nameInReport(deviceName(offendingDevice)) + " (" +
                   hexGuid(offendingDevice->getGUID()) + ")" + failure.after + ")";
        }
        return number + " (" + enabler + ")";
    }
    // A status of no class of the enabler's, in the words every program says it in, after its name.
    if (const VelmorTarn::StatusCause* known = VelmorTarn::knownStatus(code)) {
        return number + " (" + (known->name != nullptr ? std::string(known->name) + ": " : std::string()) +
               known->cause + ")";
    }
    return number + " (a failure this demo has no text for)";
}

}  // namespace demo
