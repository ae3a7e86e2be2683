#include "TarnCMExceptions.h"

const char* ETarnFSNoConnectException::getDescription() const {
    return "Sampling rate cannot be changed without connecting.";
}

const char* ETarnFSOtherAppException::getDescription() const {
    return "Sampling rate cannot be changed because connection was modified with other application.";
}

namespace {

using namespace VelmorTarn;

struct CodeRow {
    bool (*matches)(const std::exception&);
    int code;
};

template <class T>
bool isA(const std::exception& e) {
    return dynamic_cast<const T*>(&e) != nullptr;
}

// Every class with its code. The sample-rate mismatch is here too: without its row the enabler's 1022 would reach
// the user as an unknown error.
constexpr CodeRow kCodes[] = {
    {isA<ETarnCommsException>, 1002},
    {isA<ETarnPluginException>, 1003},
    {isA<ETarnDeviceException>, 1004},
    {isA<ETarnDeviceNoResources>, 1005},
    {isA<ETarnDeviceInvalidPlug>, 1006},
    {isA<ETarnNoPlugInFound>, 1007},
    {isA<ETarnPlugInParamError>, 1008},
    {isA<ETarnCantOpen>, 1009},
    {isA<ETarnNotOpen>, 1010},
    {isA<ETarnParamError>, 1011},
    {isA<ETarnNoIsochChannels>, 1012},
    {isA<ETarnNotImplemented>, 1013},
    {isA<ETarnNoTransporter>, 1014},
    {isA<ETarnStreamingDriverError>, 1015},
    {isA<ETarnUnknownHALProperty>, 1016},
    {isA<ETarnIllegalHALPropertyOp>, 1017},
    {isA<ETarnUnsupportedSampleRate>, 1018},
    {isA<ETarnRestoreNotAllDevicesFound>, 1019},
    {isA<ETarnRestoreDeviceClockStateWrong>, 1020},
    {isA<ETarnFileOperationException>, 1021},
    {isA<ETarnDeviceSampleRateMismatch>, 1022},
    {isA<ETarnFSNoConnectException>, 1023},
    {isA<ETarnFSOtherAppException>, 1025},
};

}  // namespace

int translateException(std::exception& e, std::string& message) {
    message = std::string("Unknown error (") + e.what() + ").";
    int code = kTarnUnknownException;
    for (const CodeRow& row : kCodes) {
        if (!row.matches(e)) continue;
        message = static_cast<ETarnException&>(e).getDescription();
        code = row.code;
    }
    return code;
}
