// TarnCoupla as one of the programs that run on a studio in turn, in-process: from its start (the enabler's service,
// the bus container, which starts from a disconnected network, and the main menu with its restore of the last
// configuration, due at once rather than in a second) to its quit (the main menu's and the container's end, which
// keeps the last configuration and disconnects everything, and the service given back). In between, what a person
// does in it: the Preferences' clock source and rate, a device joined or disconnected through its Devices menu, File >
// Save and Load configuration; each answers what its warning windows said, which are then closed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {
class ItCMS;
}
class CTarnBusContainer;
class MainMenu;

namespace tarn_test::studios {

class CouplaInTurn {
public:
    CouplaInTurn();
    ~CouplaInTurn();
    CouplaInTurn(const CouplaInTurn&) = delete;
    CouplaInTurn& operator=(const CouplaInTurn&) = delete;

    // Help > Preferences: the clock source by its place in the list ("Internal (Mac)" 0, "External" 1), the rate by
    // its text (through another rate first where the list shows it already while the network runs at another, as
    // a person gets it taken). What the windows said; "(not offered)" where the list has no such item.
    std::vector<std::string> chooseClockSource(int index);
    std::vector<std::string> chooseRate(UInt32 rate);
    UInt32 rate() const;
    // Devices > <device> > Connect to Mac, or Disconnect; "(not in the Devices menu)" where the menu has no such
    // entry or it is off.
    std::vector<std::string> join(UInt64 guid);
    std::vector<std::string> disconnect(UInt64 guid);
    // File > Save configuration..., File > Load configuration... to and from the path.
    std::vector<std::string> save(const std::string& path);
    std::vector<std::string> load(const std::string& path);

private:
    std::vector<std::string> takeWarnings();
    std::vector<std::string> choose(UInt64 guid, bool connect);

    VelmorTarn::ItCMS* m_service = nullptr;
    std::unique_ptr<CTarnBusContainer> m_container;
    std::unique_ptr<MainMenu> m_mainMenu;
};

}  // namespace tarn_test::studios
