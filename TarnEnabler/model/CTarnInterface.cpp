/*
 * Adapts the inherited FireWire interface to the model by plain forwarding, keeping no state of
 * its own.
 */
#include "CTarnInterface.h"

#include "MacErrors.h"
#include "TarnStatus.h"

CTarnInterface::CTarnInterface(IEEE1394InterfaceObject* handle) : C1394Interface(handle) {}

CTarnInterface::~CTarnInterface() {
    // Virtual calls made here stop at this class; overrides in a derived class no longer apply.
    if (isOpen()) close();
}

bool CTarnInterface::isOpen() const { return C1394Interface::isOpen(); }

OSStatus CTarnInterface::Open() { return open(); }

OSStatus CTarnInterface::Close() { return close(); }

OSStatus CTarnInterface::GetConnectionGeneration(UInt32*) const { return kTarnNoConnectionGeneration; }
