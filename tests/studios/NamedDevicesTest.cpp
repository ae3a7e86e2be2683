// The judge's reading of the devices a note names (NamedDevices.h) on lists written by hand: each name read whole,
// whatever characters the studio's names hold (a line break, a tab, spaces only, a quote, a comma and "the"), the
// marks that isolate names taken out, a GUID telling look-alikes apart, and a name no device of the studio has taken
// as such.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "FileText.h"
#include "NamedDevices.h"
#include "ScenarioStudio.h"

namespace tarn_test::studios {
namespace {

// The rehearsal room: the studio KSVs "Two  Spaces" (each case may name it otherwise) and "   ", the KSV "Line" "Two",
// a QD4 and the test device "Tab" "Desk".
constexpr std::uint64_t kStudioKSV = 0x4C7E15F000158001;
constexpr std::uint64_t kSpacesKSV = 0x4C7E15F000158003;
constexpr std::uint64_t kLineTwo = 0x4C7E15F000158002;
constexpr std::uint64_t kQD4 = 0x4C7E1500000D1581;
constexpr std::uint64_t kTabDesk = 0x4C7E150000158101;

GeneratedStudio rehearsalRoom() {
    return studioOfScenario(
        fileText(std::string(TARN_KEPT_STUDIOS_DIR) + "/names-with-a-line-break-a-tab-and-spaces.json"));
}

// Isolated as the programs isolate a name in its line.
std::string isolated(const std::string& name) { return "\xE2\x81\xA8" + name + "\xE2\x81\xA9"; }

struct Case {
    const char* what;
    const char* studioKSV;  // the studio KSV's nickname in this case
    std::string list;
    std::vector<std::vector<std::uint64_t>> named;  // each name's candidates, in order
};

std::vector<std::vector<std::uint64_t>> candidatesOf(const std::vector<NamedDevice>& named) {
    std::vector<std::vector<std::uint64_t>> guids;
    for (const NamedDevice& device : named) {
        guids.emplace_back();
        for (const StudioDevice* candidate : device.candidates) guids.back().push_back(candidate->guid);
    }
    return guids;
}

TEST(NamedDevices, EachNameIsReadWholeWhateverItsCharacters) {
    const char* const twoSpaces = "Two  Spaces";
    const char* const quoted = "Stage \"A\", the left and the right";
    const std::vector<Case> cases = {
        {"a line break", twoSpaces, "the KSV Device \"Line\nTwo\"", {{kLineTwo}}},
        {"a tab, among others", twoSpaces, "the QD4, the Tab\tDesk and the KSV Device \"Line\nTwo\"",
         {{kQD4}, {kTabDesk}, {kLineTwo}}},
        {"two spaces", twoSpaces, "the KSV Device \"Two  Spaces\" and the QD4", {{kStudioKSV}, {kQD4}}},
        {"spaces only", twoSpaces, "the KSV Device \"   \" and the QD4", {{kSpacesKSV}, {kQD4}}},
        {"a quote, a comma and \"the\"", quoted,
         "the KSV Device \"Stage \"A\", the left and the right\" and the QD4", {{kStudioKSV}, {kQD4}}},
        {"isolated", twoSpaces,
         "the " + isolated("KSV Device") + " \"" + isolated("Line\nTwo") + "\" and the " + isolated("Tab\tDesk"),
         {{kLineTwo}, {kTabDesk}}},
        {"with its GUID", twoSpaces, "the Tab\tDesk (GUID 4c7e150000158101)", {{kTabDesk}}},
        {"cut where its line breaks", twoSpaces, "the KSV Device \"Line\" and the QD4", {{}, {kQD4}}},
        {"spaces only, one of them left out", twoSpaces, "the KSV Device \"  \"", {{}}},
        {"no device of the studio", twoSpaces, "the VTR08", {{}}},
        {"another device's GUID", twoSpaces, "the QD4 (GUID 4c7e150000158101)", {{}}},
    };
    for (const Case& c : cases) {
        GeneratedStudio studio = rehearsalRoom();
        for (StudioDevice& device : studio.buses[0].devices) {
            if (device.guid == kStudioKSV) device.nickname = c.studioKSV;
        }
        EXPECT_EQ(candidatesOf(namedDevices(c.list, studio.devicesOnBus(0, true))), c.named) << c.what;
    }
}

// By the model alone, as the connection manager names a device on an interface it does not manage: "device" and
// the GUID where the configuration ROM gives no model.
TEST(NamedDevices, ByTheModelAloneADeviceIsNamedByItsROMsModelOrAsADeviceWithItsGUID) {
    const GeneratedStudio studio = rehearsalRoom();
    const std::vector<const StudioDevice*> among = studio.devicesOnBus(0, true);
    EXPECT_EQ(candidatesOf(namedDevices("the Tab\tDesk and the device (GUID 4c7e1500000d1581)", among,
                                        Naming::ModelAlone)),
              (std::vector<std::vector<std::uint64_t>>{{kTabDesk}, {kQD4}}));
    EXPECT_EQ(candidatesOf(namedDevices("the KSV Device", among, Naming::ModelAlone)),
              (std::vector<std::vector<std::uint64_t>>{{kStudioKSV, kSpacesKSV, kLineTwo}}));
    EXPECT_EQ(candidatesOf(namedDevices("the KSV Device \"Line\nTwo\"", among, Naming::ModelAlone)),
              (std::vector<std::vector<std::uint64_t>>{{}}));
}

}  // namespace
}  // namespace tarn_test::studios
