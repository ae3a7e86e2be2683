/*
 * Opens the local node on construction, with kIOReturnInternalError as the code for a childless
 * controller, and releases it on destruction.
 */
#include "C1394InterfaceVars.h"

namespace tarnasync {

C1394InterfaceVars::C1394InterfaceVars(C1394Interface*, io_object_t controller) {
    m_local.Open(controller, kIOReturnInternalError);
}

C1394InterfaceVars::~C1394InterfaceVars() { m_local.Release(); }

}  // namespace tarnasync
