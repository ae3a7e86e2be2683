// The lines the core adds to what it tells the person: a text with a line below it, and the sentence naming the
// devices on the computer's other FireWire interfaces, which the manager does not manage.
#pragma once

#include <map>
#include <string>

#include "MacTypes.h"
#include "PresetCoverage.h"

class CTarnCMBusContainer;

// The text with the line below it; either alone when the other is empty.
std::string withLine(const std::string& text, const std::string& line);

// The sentence naming the devices on the computer's other interfaces (empty without any, or without a container),
// as the manager names devices among those present (`facts`).
std::string devicesElsewhere(CTarnCMBusContainer* container, const std::map<UInt64, DeviceFacts>& facts);
// The same, naming them among the devices the container lists now.
std::string devicesElsewhere(CTarnCMBusContainer* container);
