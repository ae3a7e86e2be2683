/*
 * Turns a configuration file or text into answers about the live network: whether the text can be
 * applied, which of its devices are missing or off its rate, and how a restore would pair devices
 * with the computer. A file passes through Loader and then the same check as plain text. Each
 * query reads the text afresh through ConfigurationIntake into a Reader of its own, picks the
 * file's first bus and hands it to Restorer with the live bus manager. No state is kept between
 * calls.
 */
#include "ApplicableConfiguration.h"

#include <utility>

#include "ConfigurationIntake.h"
#include "DeviceRates.h"
#include "ITarnDevice.h"
#include "Loader.h"
#include "Reader.h"
#include "Restorer.h"
#include "TarnBusManagerRead.h"
#include "TarnConfigurationRead.h"
#include "TarnDeviceRead.h"
#include "TarnNetworkRead.h"

namespace {

std::string loadFailure(Loader::Failure failure) {
    switch (failure) {
        case Loader::Failure::CannotOpen: return "it cannot be opened (it is missing, a folder, or not readable)";
        case Loader::Failure::TooLarge: return "it is larger than any configuration";
        case Loader::Failure::Unreadable: return "it cannot be read";
        case Loader::Failure::NotUtf8: return "it is not UTF-8 text";
        case Loader::Failure::None: break;
    }
    // Reached for None, so a clause comes back even when the loader recorded no failure.
    return "it cannot be read";
}

// A restore applies the file's first bus alone; null when the file has none.
TarnBusManagerRead* firstBus(Reader& reader) {
    // Call this only after ConfigurationIntake::read found no fault: the configuration is
    // dereferenced unchecked, while a missing network simply leaves the list empty.
    TarnConfigurationRead* configuration = reader.getConfiguration();
    std::vector<TarnBusManagerRead*> buses;
    if (configuration->m_network != nullptr) configuration->m_network->getBusManagers(buses);
    return buses.empty() ? nullptr : buses.front();
}

}  // namespace

namespace VelmorTarn {

bool readApplicableConfiguration(const QString& path, std::string& text, std::string& why) {
    Loader loader(path);
    QString decoded;
    if (!loader.load(decoded)) {
        why = loadFailure(loader.failure());
        return false;
    }
    // The enabler reads configurations as UTF-8: names outside ASCII must arrive as such.
    std::string bytes = decoded.toStdString();
    // The caller's text is assigned only once the check has passed; on either failure it keeps its
    // old content and why holds the reason.
    if (!isApplicableConfiguration(bytes, why)) return false;
    text = std::move(bytes);
    return true;
}

bool isApplicableConfiguration(const std::string& text, std::string& why) {
    Reader reader;
    // An engaged optional is the fault, so a true condition here means the text was refused.
    if (const std::optional<std::string> fault = ConfigurationIntake::read(text, reader)) {
        why = *fault;
        return false;
    }
    return true;
}

std::vector<ConfigurationDevice> missingDevices(const std::string& text, ITarnBusManager* busManager, bool substitute) {
    std::vector<ConfigurationDevice> missing;
    Reader reader;
    // A refused text gives the same empty list as a bus with nothing missing; only
    // isApplicableConfiguration tells the two apart.
    if (busManager == nullptr || ConfigurationIntake::read(text, reader)) return missing;
    for (TarnDeviceRead* read : Restorer::missingDevices(firstBus(reader), busManager, substitute))
        missing.push_back({read->m_guid, read->m_model, read->m_nickname});
    return missing;
}

std::vector<DeviceOffTheRate> devicesOffTheRate(const std::string& text, ITarnBusManager* busManager, bool substitute) {
    std::vector<DeviceOffTheRate> off;
    Reader reader;
    if (busManager == nullptr || ConfigurationIntake::read(text, reader)) return off;
    for (const auto& [device, rate] : Restorer::devicesOffTheRate(firstBus(reader), busManager, substitute)) {
        DeviceOffTheRate found{{device->getGUID(), {}, {}}, rate, toldSampleRates(*device)};
        // The GUID and rate are already in found, so a throw costs only the names: if the nickname
        // fails, the model read before it stays and the device is still listed.
        try {
            found.device.model = device->getNameString(kNameStringModel);
            found.device.nickname = device->getNameString(kNameStringNickName);
        } catch (...) {
            // A device whose names cannot be read is told by its GUID.
        }
        off.push_back(std::move(found));
    }
    return off;
}

std::optional<BusDevicePairing> pairingWithTheBus(const std::string& text,
                                                  const std::vector<ITarnBusManager*>& busManagers, bool substitute) {
    Reader reader;
    // No value means the text was refused; an empty pairing means it was read but no device was
    // listed.
    if (ConfigurationIntake::read(text, reader)) return std::nullopt;
    BusDevicePairing pairing;
    const auto guidsOf = [](const std::vector<ITarnDevice*>& devices, std::vector<UInt64>& guids) {
        for (ITarnDevice* device : devices) {
            if (!device->isStreamingDriver()) guids.push_back(device->getGUID());
        }
    };
    // The file's first bus onto the first bus manager, as a restore applies it; no bus of the file onto the others.
    TarnBusManagerRead* bus = firstBus(reader);
    for (ITarnBusManager* busManager : busManagers) {
        if (busManager == nullptr) continue;
        guidsOf(Restorer::devicesLeftAsTheyAre(bus, busManager, substitute), pairing.leftAsTheyAre);
        guidsOf(Restorer::devicesJoinedToTheComputer(bus, busManager, substitute), pairing.joinedToTheComputer);
        // Cleared only after a non-null manager has used it. For the managers {null, A, B}, the
        // null is skipped, A gets the file's bus and B gets null.
        bus = nullptr;
    }
    return pairing;
}

}  // namespace VelmorTarn
