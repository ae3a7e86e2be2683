// A bus container over the recording fakes, with one device "A" whose plugs a test describes, and this
// computer's streaming driver; HOME is a fresh folder with its "Tarn" folder made, so the hand-off file can be
// written and read back.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CTarnBusContainer.h"
#include "CouplaFakes.h"
#include "CouplaProperties.h"
#include "FakeNetworkPresence.h"
#include "FileText.h"
#include "TarnTestEnvironment.h"

namespace tarn_test {

// A configuration file's text that the enabler's reader takes (a network without devices), told apart by its name:
// the menu application checks a file with that reader before it lets the service have it.
inline std::string configurationText(const std::string& name) {
    return "<TarnConfiguration schemaVersion=\"1\" name=\"" + name + "\"/>";
}

inline constexpr UInt64 kGuidA = 0xA;
inline constexpr UInt64 kGuidB = 0xB;

class ContainerFixture : public TarnTestEnvironment {
protected:
    ContainerFixture() {
        CouplaProperties::c_bPersistenceEnabled = false;
        std::filesystem::create_directories(home() + "/Tarn");
        bus0 = service.addBusManager("bus0");
        bus0->sampleRate = 44100;
        deviceA = &bus0->addDevice("A", kGuidA);
        computer = &bus0->computer;
    }

    CTarnBusContainer& container() {
        if (!m_container) m_container = std::make_unique<CTarnBusContainer>(&service);
        return *m_container;
    }
    std::string handOffText() const { return fileText(home() + "/Tarn/cmsave.tnc"); }
    void writeHandOff(const std::string& text) const { std::ofstream(home() + "/Tarn/cmsave.tnc") << text; }
    // Marks the log: what follows is what the test's action did.
    void startLogging() { log.clear(); }

    CallLog log;
    FakeNetworkPresence network;
    FakeService service{log};
    FakeBusManager* bus0 = nullptr;
    FakeDevice* deviceA = nullptr;
    FakeDevice* computer = nullptr;

private:
    std::unique_ptr<CTarnBusContainer> m_container;
};

}  // namespace tarn_test
