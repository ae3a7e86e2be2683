// CHB7Transporter: the family transporter itself answers no plug identifier; CHB7CustomTransporter and the
// device transporters on it give their plugs' identifiers.
#include "CHB7Transporter.h"

std::string CHB7Transporter::getPlugHALID(bool, UInt32, UInt32, UInt32, UInt32) { return {}; }
