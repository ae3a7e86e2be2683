// The live devices as the wrapper library lists them, bus by bus. A failing wrapper call counts as no buses or
// no devices; a device the library cannot give is passed over.
#pragma once

#include <functional>

#include "TarnWrap.h"

enum class TarnVisitNext { Device, Bus, Stop };

void TarnVisitWrapDevices(const std::function<TarnVisitNext(WrapHandle device)>& visit);

// Whether the computer has a FireWire interface to reach the network through: false once the network has gone
// (its controller removed, or the simulated studio's daemon ended), when every exchange with it fails.
bool TarnNetworkAvailable();
