// The live devices as the wrapper library lists them, bus by bus. A failing wrapper call counts as no buses or
// no devices; a device the library cannot give is passed over.
#pragma once

#include <cstdint>
#include <functional>

#include "TarnWrap.h"

enum class TarnVisitNext { Device, Bus, Stop };

void TarnVisitWrapDevices(const std::function<TarnVisitNext(WrapHandle device)>& visit);
// The same walk, telling the visitor the wrapper's number of the bus each device is on.
void TarnVisitWrapDevicesByBus(const std::function<TarnVisitNext(WrapHandle device, std::uint32_t bus)>& visit);

// Whether the computer has a FireWire interface to reach the network through: false once the network has gone
// (its controller removed, or the simulated studio's daemon ended), when every exchange with it fails.
bool TarnNetworkAvailable();
