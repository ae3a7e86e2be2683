// The connection manager's own failures, beside the enabler's: the sample-rate window refused to open.
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "ETarnException.h"
#include "MacTypes.h"

// Code 1023: the window was opened while the network is not connected.
class ETarnFSNoConnectException : public VelmorTarn::ETarnException {
public:
    const char* getDescription() const override;
};
constexpr int kNotConnected = 1023;

// Code 1025: the same while another application changed the connections.
class ETarnFSOtherAppException : public VelmorTarn::ETarnException {
public:
    const char* getDescription() const override;
};

// Code 1026: the bus container could not be made because another program holds the network: the computer's stream
// device, which serves one program at a time, would not open for the enabler because another client has it open
// (the device's exclusive-access status behind the enabler's 1015); the other program is another connection
// manager, or a program of the system started by hand.
class ETarnNetworkHeldException : public VelmorTarn::ETarnException {
public:
    const char* getDescription() const override;
};
constexpr int kNetworkHeldElsewhere = 1026;

// Code 1015, the enabler's own: the bus container could not be made because the computer's stream device failed
// otherwise than by another program's holding it. Its description is the enabler's text for the code, then what
// failed and the status it answered, as the enabler tells it (NetworkTrouble.h).
class ETarnStreamDeviceFailedException : public VelmorTarn::ETarnException {
public:
    explicit ETarnStreamDeviceFailedException(const std::string& whatFailed);
    const char* getDescription() const override;

private:
    std::string m_description;
};
constexpr int kStreamDeviceFailed = 1015;

// Code 1033: the bus container could not be made because the computer has no FireWire network any more: the
// simulated studio it was started on has gone (its daemon ended, or the network of the process was closed).
class ETarnNetworkGoneException : public VelmorTarn::ETarnException {
public:
    const char* getDescription() const override;
};
constexpr int kNetworkGone = 1033;

// Code 1036: a load was refused before it changed anything, because devices of the network did not answer when it
// was read first: the load stops every device, and would have failed on them once it had disconnected the network.
// The GUIDs are those devices', in the bus managers' order.
class ETarnDevicesSilentException : public VelmorTarn::ETarnException {
public:
    explicit ETarnDevicesSilentException(std::vector<UInt64> guids) : m_guids(std::move(guids)) {}
    const char* getDescription() const override;
    const std::vector<UInt64>& guids() const { return m_guids; }

private:
    std::vector<UInt64> m_guids;
};
constexpr int kDevicesSilent = 1036;

// The result code of an exception, with its text for the user in `message`: the class's description and code for
// the enabler's and the application's exceptions, else 1001 and "Unknown error (<what>).".
int translateException(std::exception& e, std::string& message);
// The same for a failure that travelled as the enabler's code (most do): the text of the code's class, naming the
// device the enabler blames where the class names one; for a code of no class (the platform's status) what it
// means to the person, or its number.
int translateCode(ETarnCode code, VelmorTarn::ITarnDevice* device, std::string& message);
