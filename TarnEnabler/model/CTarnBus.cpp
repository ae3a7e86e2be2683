/*
 * Builds the model's bus on C1394Bus and closes it at destruction if still open.
 */
#include "CTarnBus.h"

#include "CTarnInterface.h"
#include "MacErrors.h"
#include "TarnStatus.h"

CTarnBus::CTarnBus(CTarnInterface* interface, IEEE1394BusObject* bus, CPlugInManager* plugInManager)
    : C1394Bus(interface, bus), m_plugInManager(plugInManager) {}

CTarnBus::~CTarnBus() {
    // Runs before the C1394Bus part is destroyed.
    if (isOpen()) close();
}

OSStatus CTarnBus::GetConnectionGeneration(UInt32*) const { return kTarnNoConnectionGeneration; }
