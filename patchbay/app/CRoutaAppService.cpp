// The application's start of the wrapper library's service, and what it says when the service cannot work with the
// network: the enabler names the cause (another program holds the network, the computer's stream device failed, the
// studio's file could not be read), as it does for every program that shares the studio.
#include <string>

#include "CRoutaApp.h"
#include "TarnMessageBox.h"
#include "TarnWrap.h"

namespace {

// The refusal's messages: another program holds the network; the studio's file could not be read, ^0 the file and
// the fault.
constexpr short kNetworkHeldMessage = 112;
constexpr short kStudioUnreadableMessage = 113;
// What the start answers for a failure of no code of the enabler's.
constexpr long kUnknownFailure = 1001;

// Room for the fault the enabler names (a file's path and what is wrong with it).
constexpr std::size_t kFaultRoom = 2048;

// The message with ^0 given "<file>: <why>", the two as the enabler gives them apart (a path may hold ": " itself):
// where the whole would not fit the alert, the file's path gives up its middle, never the words that say why.
std::string StudioUnreadableText(const std::string& file, const std::string& fault) {
    std::string text = TarnMessageText(kStudioUnreadableMessage);
    const std::size_t at = text.find("^0");
    if (at == std::string::npos) return text;
    const std::string why = ": " + fault;
    const std::size_t rest = TarnAlertLength(text) - 2 + TarnAlertLength(why);
    text.replace(at, 2, TarnNameBeside(file, rest) + why);
    return text;
}

}  // namespace

bool CRoutaApp::StartService() {
    m_serviceRefusal.clear();
    m_serviceFailure = 0;
    long failure = 0;
    try {
        WrapMyExternal();
        m_serviceStarted = true;
    } catch (long code) {
        failure = code;
    } catch (...) {
        failure = kUnknownFailure;
    }
    UInt32 buses = 0;
    if (m_serviceStarted && WrapGetNumBuses(&buses) > 0) return true;
    char fault[kFaultRoom] = {0};
    switch (WrapNetworkTrouble(failure, fault, sizeof fault)) {
        case TARN_WRAP_NETWORK_HELD:
            m_serviceRefusal = TarnMessageText(kNetworkHeldMessage);
            return false;
        case TARN_WRAP_STREAM_DEVICE_FAILED:
            // The library's words for the enabler's code, and what of the computer's stream device failed.
            m_serviceRefusal = fault;
            return false;
        case TARN_WRAP_STUDIO_UNREADABLE: {
            char file[kFaultRoom] = {0};
            char why[kFaultRoom] = {0};
            // Given apart whenever the trouble is the studio's file.
            if (!WrapStudioFileFault(file, sizeof file, why, sizeof why)) break;
            m_serviceRefusal = StudioUnreadableText(file, why);
            return false;
        }
        default:
            break;
    }
    // A computer without FireWire, for no cause anyone names: the document shows what there is.
    if (m_serviceStarted) return true;
    // The service failed for a cause of its own: said as any failure of the enabler is (the application-error
    // alert), after which the program quits, as it cannot work without its service.
    m_serviceFailure = failure;
    return false;
}
