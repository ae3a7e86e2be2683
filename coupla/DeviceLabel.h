// A device as the menu application names it to a person: its model name, and its user's name in parentheses
// when it has one ("QD4 (Drums)"), as the Devices menu and the warnings that name a device show it.
#pragma once

#include <QString>

#include "MacTypes.h"

namespace VelmorTarn {
class ITarnDevice;
struct ConfigurationDevice;
}

QString deviceLabel(VelmorTarn::ITarnDevice& device);

// A device's label among the devices of the menu: where another of them reads the same, its GUID follows in
// parentheses, as the connection manager's notes write it ("KSV Device (KSV) (4c7e15f0000b0102)"), in the Devices
// menu and in the warnings that name the device.
QString labelAmongOthers(const QString& label, bool readsLikeAnother, UInt64 guid);

// A device as a load's window names it, so that it can be found: its model, the name the user gave it when that
// says more, and its GUID, which tells two devices of one model apart ('QD4 "Drums" (GUID 4c7e1500000000d4)'); a
// template's place, which holds no GUID, by its names alone.
QString deviceText(const VelmorTarn::ConfigurationDevice& device);
// The same of a device on the bus, read from it (by its GUID alone where it cannot say its names).
QString deviceText(VelmorTarn::ITarnDevice& device);
