// A studio on which the menu application ran first, alone: it joined devices to the computer at a rate and on a clock
// source, saved its configuration and ended; the patchbay then starts, its document in its own main window. What a
// case does once the menu application has ended and before the patchbay starts (another client taking channels or
// bandwidth) is given to the start.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CouplaJoin.h"
#include "MainWindowStudio.h"
#include "NetworkOnTheBus.h"

namespace document_test {

class MenuApplicationJoinedFirst : public MainWindowStudio {
protected:
    // `then` runs before the menu application ends, `beforeThePatchbay` once it has ended.
    void StartJoined(fwsim::SimNetwork network, UInt32 rate, const std::vector<std::uint64_t>& devices,
                     ClockSource clock = ClockSource::Computer,
                     const std::function<void(CTarnBusContainer&)>& then = {},
                     const std::function<void()>& beforeThePatchbay = {}) {
        startNetwork(std::move(network));
        std::filesystem::create_directories(home() + "/Tarn");
        m_idleUnits = net().irm().bandwidthAvailable();
        ASSERT_NO_FATAL_FAILURE(JoinInMenuApplication(rate, devices, CouplaFile(), clock, then));
        if (beforeThePatchbay) beforeThePatchbay();
        startAnotherProgram();
    }
    // The menu application's configuration.
    std::string CouplaFile() const { return home() + "/joined.tnc"; }
    // What the bus had free before the menu application joined anything.
    UInt32 IdleUnits() const { return m_idleUnits; }

    // The menu application's configuration opened and applied: the network runs its links, as the file holds them.
    void RunTheJoinedDevices() {
        FSSpec file = SpecOf(CouplaFile());
        OpenInMainWindow(&file);
        document->Apply(1000);
        ASSERT_EQ(Alerts(), std::vector<std::string>{});
        ASSERT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(fileText(CouplaFile())));
        ASSERT_FALSE(tarn_test::studios::readNetworkOnTheBus(net()).computerStreams.empty()) << "no patch runs";
    }

private:
    UInt32 m_idleUnits = 0;
};

}  // namespace document_test
