// The vendor and model names a device's configuration ROM gives, as the enabler shows them: the module
// directory's when it has a vendor, else the root directory's; the company's own modules spelled plainly.
#pragma once

#include <string>

#include "UConfigROM.h"

namespace configrom {

// Vendor and model texts of the company's own modules are spelled in capitals or with revision suffixes in
// their ROMs; the names shown are the plain ones.
std::string VendorShown(const char* text);
std::string ModuleModelShown(const char* text);

// The model name a transporter reports for the device (its name string 2): the module's model text when the
// module directory names a vendor, else, or where that is empty and the module names no model, the node's.
std::string ShownModelName(const SConfigROM& rom);

}  // namespace configrom
