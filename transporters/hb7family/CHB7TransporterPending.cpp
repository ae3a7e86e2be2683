// CHB7Transporter: what the family's device transporters give. Until they are built here, the family answers
// no plug identifier.
#include "CHB7Transporter.h"

std::string CHB7Transporter::getPlugHALID(bool, UInt32, UInt32, UInt32, UInt32) { return {}; }
