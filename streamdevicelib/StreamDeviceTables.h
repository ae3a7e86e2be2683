// The C function tables of the user client's three interfaces (static data of the bundle).
#pragma once

#include "Velmor1394StreamDeviceInterface.h"

extern const IOCFPlugInInterface s_IOCFPlugInInterfaceV1;
extern const IVelmor1394StreamDeviceInterface s_IVelmor1394StreamDeviceInterface;
extern const IVelmor1394StreamDebugInterface s_IVelmor1394StreamDebugInterface;
