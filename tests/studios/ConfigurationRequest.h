// What a configuration file asks of a generated studio's first bus when the enabler restores it there (the
// patchbay's Apply, the connection manager's presets), for the bandwidth judge (BandwidthJudge.h), the file read by
// the test's own reader (ConfigurationFile.h). Each device of the file stands for the live device of its GUID, or in
// a template for a spare live device of its vendor and model id (and model name, for the model id several models
// share): where the bus has more spares of a model than the file has places for, the places go first to spares that
// say they run at the file's rate, as the network stood before the load; of those paired, the ones that run at the
// file's rate take part. A device sends when the file connects one of its outputs or its clock goes out, and starts
// as the restore reaches it: the devices of their own GUID in the file's order, then the spares from the file's last
// device to its first; a master that takes no part hands its clock to the first device of the file it clocks that
// does, which starts sending once the connections stand where its clock goes on to another device or the computer,
// else when it is given that role. Every device joined to another that takes part, or to the
// computer, counts for the bus's speed; the computer sends the streams its output plugs to those devices lie on. The
// judge works out what the restore's order leaves open (BandwidthJudge.h, Asking::Restore).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BandwidthJudge.h"
#include "GeneratedStudio.h"
#include "ToldRates.h"

namespace fwsim {
class SimNetwork;
}

namespace tarn_test::studios {

// A device of the bus as the simulator holds it, with the rates it says it runs at: its GUID, the keys 0x38 and 0x39
// of its configuration ROM, the model name the studio gave it.
struct LiveDevice {
    std::uint64_t guid = 0;
    std::uint32_t vendorID = 0;
    std::uint32_t modelID = 0;
    std::string model;
    unsigned rates = 0;  // kRates bits; none for a device the rates told do not hold
};

// The devices the enabler lists on the studio's first bus, read from the simulator: every node there that a plug-in
// drives, in the order of their GUIDs (the bus manager's), each with the rates `told` says it runs at (taken before
// the load: the enabler pairs before it disconnects anything).
std::vector<LiveDevice> liveDevicesOf(fwsim::SimNetwork& net, const GeneratedStudio& studio, const ToldRates& told);

// Where a restore of the configuration puts each device of it that takes part (as requestOfConfiguration pairs
// them): the file's GUID to the live device's. A text that is no configuration places none.
std::map<std::uint64_t, std::uint64_t> placesOfConfiguration(const GeneratedStudio& studio, const std::string& text,
                                                             const std::vector<LiveDevice>& live, bool substitute);

// The live devices a restore of the configuration gives a place (as requestOfConfiguration pairs them) that run at
// its rate and that it connects to the computer. A text that is no configuration joins none.
std::set<std::uint64_t> devicesJoinedToTheComputer(const GeneratedStudio& studio, const std::string& text,
                                                   const std::vector<LiveDevice>& live, bool substitute);

// The live devices in the bus manager's order; substitute as the restore is told (a template: true). A text that
// is no configuration asks nothing.
StreamRequest requestOfConfiguration(const GeneratedStudio& studio, const std::string& text,
                                     const std::vector<LiveDevice>& live, bool substitute);

}  // namespace tarn_test::studios
