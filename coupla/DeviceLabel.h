// A device as the menu application names it to a person: its model name, and its user's name in parentheses
// when it has one ("QD4 (Drums)"), as the Devices menu and the warnings that name a device show it.
#pragma once

#include <QString>

namespace VelmorTarn {
class ITarnDevice;
}

QString deviceLabel(VelmorTarn::ITarnDevice& device);
