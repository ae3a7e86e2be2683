// Internal to the IOKit stand-in: plug-in factories that load a bundle through CFPlugIn.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TarnIOKit.h"

namespace iokitsim {

// Loads the bundle at the Mac path, instantiates the first of its factories for the type that makes an
// instance, and answers that instance's IOCFPlugInInterface. No such bundle, or no instance: kIOReturnUnsupported.
TarnIOPlugInFactory bundlePlugInFactory(const CFUUIDBytes& pluginType, const std::string& macPath);

// The plug-in types that the installed kernel extensions name, with their bundles' factories.
std::vector<std::pair<CFUUIDBytes, TarnIOPlugInFactory>> installedKernelPlugIns();

}  // namespace iokitsim
