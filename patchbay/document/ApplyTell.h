// What Apply tells the person once it has acted on the network: a load that failed (what failed, named as the
// person knows the device, and on a last line that always shows what the network holds now), and a look at the
// network that read nothing.
#pragma once

#include <string>

#include "MacTypes.h"

class CTarnAppMgr;

// The alert of a device whose clock state is wrong: the device the wrapper's message quotes closes the first
// sentence in parentheses, named as its box names it where the model holds it; the advice follows on a line of its
// own.
std::string ClockStateWrongText(const CTarnAppMgr& manager, const std::string& message);

// A load that failed, as the load's code tells it (the wrapper's words in errorText), and below it, on a line that
// always shows, what the network holds now (message `holds`).
void TellLoadFailed(const CTarnAppMgr& manager, SInt16 code, const char (&errorText)[256], short holds);

// A look at the live network that read nothing: a network that has gone is said so, by Reload and Apply alike, and
// the document is kept as it is; one that is there could not have its configuration saved, and Apply, which needs
// it to weigh the document against and to put back, changed nothing.
enum class Looking { ForReload, ForApply };
void TellNetworkUnread(Looking why);
