// Whether a person's configuration file can be applied to the network, judged before anything of the network
// changes. The service takes every text it is given the same way and refuses what fails here before it
// disconnects anything; an application that disconnects or changes the network itself before it hands a file to
// the service checks the file here first, so that a file that cannot be applied leaves the network as it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "MacTypes.h"

namespace VelmorTarn {

class ITarnBusManager;

// Reads the whole file at path. True with its text when the service can apply it; false otherwise, with why as a
// clause a person can read ("it is empty", "it is not UTF-8 text", "it holds a NUL character at byte 12, which
// no configuration has", "it is not well-formed XML: ...", "the device 4c7e150000000001 has the sample rate 12,
// which no stream can carry", ...).
bool readApplicableConfiguration(const QString& path, std::string& text, std::string& why);

// The same for a text already read.
bool isApplicableConfiguration(const std::string& text, std::string& why);

// The GUID a template gives a device it names by its names alone, as the patchbay saves one ("ffffffffffffff"):
// no device has it, and the place is the device of those names.
constexpr UInt64 kGuidOfAPlaceNamedByItsNames = 0x00FFFFFFFFFFFFFFull;

// A device that a configuration names, as the file names it.
struct ConfigurationDevice {
    UInt64 guid = 0;
    std::string model;     // the model name the file gives
    std::string nickname;  // the name the user gave it, as the file gives it
    bool operator==(const ConfigurationDevice&) const = default;
};

// The devices of the configuration's first bus that the bus manager cannot supply, paired as a restore pairs
// them: the file's computer with the streaming driver, every other device by GUID, and with substitute a spare
// live device of the same model for a device that is missing (first one that says it runs at that device's rate). Empty when nothing is missing, when the text is not
// a configuration or when there is no bus manager.
std::vector<ConfigurationDevice> missingDevices(const std::string& text, ITarnBusManager* busManager, bool substitute);

// A device of the bus that a configuration gives a place but that cannot run at the file's rate for it: it tells the
// rates it can be set to, and they lack that rate. A restore leaves it as it is; one that keeps no placeholders fails
// for it (1018).
struct DeviceOffTheRate {
    ConfigurationDevice device;  // as the bus has it: its GUID, model name and nickname
    UInt32 rate = 0;             // the file's rate for it
    std::vector<UInt32> rates;   // the rates it tells, in its order
};

// The devices of the bus manager that a restore of the configuration's first bus pairs (as missingDevices pairs
// them) and that cannot run at the file's rate, in the file's order. Empty when there are none, when the text is not
// a configuration or when there is no bus manager.
std::vector<DeviceOffTheRate> devicesOffTheRate(const std::string& text, ITarnBusManager* busManager, bool substitute);

// The same pairing seen from the buses, by the GUIDs of the bus managers' devices, the computer's own aside: those
// a restore of the configuration would leave as they are (paired with no device of the file and, with substitute,
// standing in for none; bus manager by bus manager, each in its order), and those it pairs with a device the file
// connects to the computer (in the file's order). A restore applies the file's first bus to the first bus manager
// alone: every device of the others, and every device when the file has no bus, is left as it is.
struct BusDevicePairing {
    std::vector<UInt64> leftAsTheyAre;
    std::vector<UInt64> joinedToTheComputer;
};
// Both empty when there is no bus manager; none (std::nullopt) when the text is not a configuration the service
// can apply, which leaves nothing as it is but fails.
std::optional<BusDevicePairing> pairingWithTheBus(const std::string& text,
                                                  const std::vector<ITarnBusManager*>& busManagers, bool substitute);

}  // namespace VelmorTarn
