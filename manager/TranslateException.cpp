/*
 * Gives failures a numeric code and a text for the user. The exception classes supply the texts;
 * translateException looks an exception up among the application's own classes first and asks the
 * enabler's mapping only when none matches. translateCode goes the other way round: it has a
 * status thrown as an exception and passes that to translateException, so both entries word a
 * failure alike.
 */
#include "TarnCMExceptions.h"

#include "EnablerExceptions.h"
#include "StatusCauses.h"

const char* ETarnFSNoConnectException::getDescription() const {
    return "Sampling rate cannot be changed without connecting.";
}

const char* ETarnFSOtherAppException::getDescription() const {
    return "Sampling rate cannot be changed because connection was modified with other application.";
}

const char* ETarnNetworkHeldException::getDescription() const {
    return "The FireWire network is held by another program.";
}

ETarnStreamDeviceFailedException::ETarnStreamDeviceFailedException(const std::string& whatFailed)
    : m_description(std::string(VelmorTarn::ETarnStreamingDriverError().getDescription()) + "\n" + whatFailed) {}

// The pointer is into m_description, so it holds only while the exception object lives; copy the
// text to keep it.
const char* ETarnStreamDeviceFailedException::getDescription() const { return m_description.c_str(); }

const char* ETarnNetworkGoneException::getDescription() const { return "The FireWire network is gone."; }

const char* ETarnDevicesSilentException::getDescription() const {
    return "A device of the network did not answer; nothing was changed.";
}

namespace {

// The application's own classes; the enabler's classes have the enabler's codes (1002 to 1022: the sample-rate
// mismatch too, which would otherwise reach the user as an unknown error).
struct CodeRow {
    bool (*matches)(const std::exception&);
    int code;
};

template <class T>
bool isA(const std::exception& e) {
    // The pointer form of dynamic_cast yields null on a mismatch instead of throwing, and it
    // accepts derived classes too.
    return dynamic_cast<const T*>(&e) != nullptr;
}

// The first matching row wins, so a derived class must stand above its base.
constexpr CodeRow kApplicationCodes[] = {
    {isA<ETarnFSNoConnectException>, kNotConnected},
    {isA<ETarnFSOtherAppException>, 1025},
    {isA<ETarnNetworkHeldException>, kNetworkHeldElsewhere},
    {isA<ETarnStreamDeviceFailedException>, kStreamDeviceFailed},
    {isA<ETarnNetworkGoneException>, kNetworkGone},
    {isA<ETarnDevicesSilentException>, kDevicesSilent},
};

}  // namespace

int translateException(std::exception& e, std::string& message) {
    // Set first as the fallback: a std::runtime_error("x") leaves "Unknown error (x)." in message.
    message = std::string("Unknown error (") + e.what() + ").";
    auto* tarn = dynamic_cast<VelmorTarn::ETarnException*>(&e);
    if (tarn == nullptr) return VelmorTarn::kTarnUnknownException;
    for (const CodeRow& row : kApplicationCodes) {
        if (!row.matches(e)) continue;
        message = tarn->getDescription();
        return row.code;
    }
    const int code = VelmorTarn::OSStatusOfETarnException(*tarn);
    if (code != VelmorTarn::kTarnUnknownException) message = tarn->getDescription();
    return code;
}

int translateCode(ETarnCode code, VelmorTarn::ITarnDevice* device, std::string& message) {
    try {
        VelmorTarn::throwETarnExceptionByOSStatus(code, device);
    } catch (std::exception& e) {
        return translateException(e, message);
    } catch (...) {
        // A code of no class: the platform's, said as its cause.
    }
    message = VelmorTarn::causeOfStatus(code);
    return static_cast<int>(code);
}
