// The service's operations on the network. Until the bus managers and the configuration reader and writer are
// in place, each one fails with 1013 (feature not implemented) after a trace line naming it.
#include <iostream>

#include "ETarnException.h"
#include "tCMS.h"

namespace {

[[noreturn]] void notImplemented(const char* operation) {
    std::cout << "tCMS::" << operation << "(): not implemented" << std::endl;
    VelmorTarn::ETarnNotImplemented error;
    VelmorTarn::throwOSStatusByETarnException(&error);
}

}  // namespace

void tCMS::getBusManagers(std::vector<VelmorTarn::ITarnBusManager*>&) { notImplemented("getBusManagers"); }

void tCMS::enumerateAndCreateBusManagers(CPlugInManager*, std::vector<VelmorTarn::ITarnBusManager*>&) {
    notImplemented("enumerateAndCreateBusManagers");
}

void tCMS::getConfiguration(std::string&) { notImplemented("getConfiguration"); }

void tCMS::setConfiguration(const std::string&, bool, bool, bool) { notImplemented("setConfiguration"); }

void tCMS::saveLastConfiguration() { notImplemented("saveLastConfiguration"); }

void tCMS::loadLastConfiguration() { notImplemented("loadLastConfiguration"); }

void tCMS::discardLastConfiguration() { notImplemented("discardLastConfiguration"); }

void tCMS::disconnectAll() { notImplemented("disconnectAll"); }

OSStatus tCMS::adjustInputPhase() { notImplemented("adjustInputPhase"); }

VelmorTarn::ITarnDevice* tCMS::getOffendingDevice() { notImplemented("getOffendingDevice"); }
