#include "WrapErrors.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "ETarnException.h"
#include "ITarnDevice.h"
#include "StatusCauses.h"
#include "TarnWrap.h"
#include "Characters.h"
#include "WholeWords.h"

using namespace VelmorTarn;

const char kWrapUnknownErrorMessage[] = "Unknown error";

namespace {

// The enabler numbers its failures from 1001; the wrapper numbers the same failures from 1.
constexpr OSStatus kEnablerCodeBase = 1000;
// The wrapper codes whose message names the device the service blames, where it names one: a device the load could
// not reach, one that found no isochronous bandwidth or channel for its streams, and one that cannot run at the
// configuration's sample rate.
constexpr int kWrapCodesNamingTheDevice[] = {2, 5, 18};

// "Device '<model name>' (<GUID>)\n " before the enabler's words, as the device codes put the device first; the
// GUID tells two devices of one model apart.
std::string namingDevice(VelmorTarn::ITarnDevice& device, const std::string& message) {
    std::string name = device.getNameString(VelmorTarn::kNameStringModel);
    if (name.empty()) name = "(Unknown)";
    char guid[24];
    std::snprintf(guid, sizeof guid, "%llx", static_cast<unsigned long long>(device.getGUID()));
    return "Device '" + name + "' (" + guid + ")\n " + message;
}

}  // namespace

int translateException(const std::exception& e, std::string& message) {
    message = std::string(kWrapUnknownErrorMessage) + " (" + e.what() + ").";
    const auto* failure = dynamic_cast<const ETarnException*>(&e);
    if (failure == nullptr) return kWrapUnknownError;
    // The enabler's own table knows the class of every code; its "unknown" code stays code 1.
    const OSStatus code = OSStatusOfETarnException(const_cast<ETarnException&>(*failure));
    if (code == kTarnUnknownException) return kWrapUnknownError;
    message = failure->getDescription();
    return static_cast<int>(code - kEnablerCodeBase);
}

int translateEnablerCode(OSStatus code, ITarnDevice* device, std::string& message) {
    try {
        throwETarnExceptionByOSStatus(code, device);
    } catch (const std::exception& e) {
        const int result = translateException(e, message);
        const bool named = std::find(std::begin(kWrapCodesNamingTheDevice), std::end(kWrapCodesNamingTheDevice),
                                     result) != std::end(kWrapCodesNamingTheDevice);
        if (named && device != nullptr) message = namingDevice(*device, message);
        return result;
    } catch (...) {
        // Not one of the enabler's classes: the code itself came back.
    }
    // A status of no class is said in the words every program says it in; the enabler's own code for a failure
    // it knows nothing of keeps the library's own words for it.
    message = code == kTarnUnknownException ? std::string(kWrapUnknownErrorMessage) : VelmorTarn::causeOfStatus(code);
    return kWrapUnknownError;
}

void copyWrapMessage(const std::string& message, char* buffer, std::size_t size) {
    if (size == 0) return;
    const std::string fitted = platform::WholeWordsWithin(message, size - 1, "...");
    std::memcpy(buffer, fitted.data(), fitted.size());
    buffer[fitted.size()] = '\0';
}

void copyWrapName(const std::string& name, char* field) {
    const std::string fitted = platform::WholeCharactersWithin(name, TARN_WRAP_NAME_SIZE - 1);
    std::memcpy(field, fitted.data(), fitted.size());
    field[fitted.size()] = '\0';
}
