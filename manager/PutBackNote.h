// What the manager says, below why a load failed, of the network it put back: that it is as it was before the load,
// which devices could not be put back and why, or that it now holds no connections.
#pragma once

#include <optional>
#include <string>

#include "PutBack.h"

class CTarnCMBusContainer;

// The lines to say; empty where the load changed nothing, or the network held nothing and holds nothing now. The
// devices not put back are named as the manager names devices among those present (`container`'s), each once.
std::string putBackNote(const std::optional<VelmorTarn::PutBack>& putBack,
                        CTarnCMBusContainer& container);

// Whether the put-back gave the network back what it held before the load, whole or but for devices that left.
bool networkPutBack(const std::optional<VelmorTarn::PutBack>& putBack);
