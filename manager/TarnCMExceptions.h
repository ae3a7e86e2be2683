// The connection manager's own failures, beside the enabler's: the sample-rate window refused to open.
#pragma once

#include <exception>
#include <string>

#include "ETarnException.h"

// Code 1023: the window was opened while the network is not connected.
class ETarnFSNoConnectException : public VelmorTarn::ETarnException {
public:
    const char* getDescription() const override;
};

// Code 1025: the same while another application changed the connections.
class ETarnFSOtherAppException : public VelmorTarn::ETarnException {
public:
    const char* getDescription() const override;
};

// The result code of an exception, with its text for the user in `message`: the class's description and code for
// the enabler's and the application's exceptions, else 1001 and "Unknown error (<what>).".
int translateException(std::exception& e, std::string& message);
