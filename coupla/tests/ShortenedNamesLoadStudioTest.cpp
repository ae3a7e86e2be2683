// A person loads, through the File menu on the built-in studio, configurations whose names for the KSV, the QD4 and
// the VTR08 stand at each device's limit: each device keeps a name up to its last whole character within its
// register (31 bytes, the VTR08 32), as its memory shows, and a window names each device whose name was shortened,
// as the Devices menu names it, with the file's name and the one it keeps; a load that shortened none says nothing.
#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FileMenuOnStudio.h"
#include "FileText.h"
#include "NicknameCases.h"
#include "RenamedConfiguration.h"
#include "SimulatedDeviceNames.h"

namespace tarn_test {
namespace {

constexpr UInt64 kKSV = 0x4C7E15F000070001ull;
constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
constexpr UInt64 kVTR08 = 0x7A30080000000001ull;

// Each device with its model's name and the bytes of a name its memory keeps.
struct Named {
    UInt64 guid;
    const char* model;
    std::size_t bytes;
};
const Named kNamed[] = {{kKSV, "KSV Device", 31}, {kQD4, "QD4", 31}, {kVTR08, "VTR08", 32}};

class ShortenedNamesOnStudio : public FileMenuOnStudio {
protected:
    // The window's lines below its sentence, sorted (they follow the file's order, which the network chose).
    static std::vector<std::string> linesOf(const std::string& warning, const std::string& heading) {
        std::vector<std::string> lines;
        if (warning.rfind(heading, 0) != 0) return {warning};
        for (std::size_t at = warning.find('\n'); at != std::string::npos;) {
            const std::size_t next = warning.find('\n', at + 1);
            lines.push_back(warning.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
            at = next;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }
};

TEST_F(ShortenedNamesOnStudio, EachDeviceKeepsAFilesNameUpToItsLastWholeCharacterAndAWindowSaysWhich) {
    // The KSV and the QD4 joined, the network saved as a configuration.
    choose(kKSV, true);
    choose(kQD4, true);
    const std::string saved = home() + "/Tarn/studio.tnc";
    chooseFile(kSaveConfiguration, saved);
    ASSERT_EQ(warnings(), std::vector<std::string>{});
    const std::string heading = "Names shortened: These devices keep a shorter name than the file gives them, as each "
                                "keeps only so many bytes of a name:";
    const std::size_t count = nicknameCasesAt(31).size();
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(nicknameCasesAt(31)[i].what);
        std::map<UInt64, std::string> names;
        std::map<UInt64, std::string> kept;
        std::vector<std::string> lines;
        for (const Named& device : kNamed) {
            const NicknameCase c = nicknameCasesAt(device.bytes)[i];
            names[device.guid] = c.name;
            kept[device.guid] = c.kept;
            if (!c.fits())
                lines.push_back(std::string(device.model) + " (" + c.kept + "): \"" + c.name + "\" is kept as \"" +
                                c.kept + "\"");
        }
        std::sort(lines.begin(), lines.end());
        const std::string path = home() + "/Tarn/names.tnc";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << renamed(fileText(saved), names);

        chooseFile(kLoadConfiguration, path);

        std::map<UInt64, std::string> inTheDevices = nicknamesOnTheDevices(net());
        for (const Named& device : kNamed) EXPECT_EQ(inTheDevices[device.guid], kept[device.guid]) << device.model;
        const std::vector<std::string> shown = warnings();
        if (lines.empty()) {
            EXPECT_EQ(shown, std::vector<std::string>{});
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(linesOf(shown[0], heading), lines) << shown[0];
        }
        closeShownWarnings();
    }
}

// The built-in studio's test nodes keep no name of the user's (a test node has no name register): a file that names
// them ("Nhịp A", 8 bytes, shorter than the name each goes by; "Ca sĩ đêm nay – 👩‍🎤", 32 bytes) leaves each its own
// name, and the window says so of both, never that they keep a shorter one; the KSV beside them keeps the file's name
// in its memory and is not named.
TEST_F(ShortenedNamesOnStudio, TheWindowNamesTestNodesThatKeepNoNameOfTheFiles) {
    constexpr UInt64 kNodeA = 0x4C7E150000000001ull;
    constexpr UInt64 kNodeB = 0x4C7E150000000002ull;
    const std::string beat = "Nh\xE1\xBB\x8Bp A";
    const std::string singer =
        "Ca s\xC4\xA9 \xC4\x91\xC3\xAAm nay \xE2\x80\x93 \xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x8E\xA4";
    choose(kKSV, true);
    const std::string saved = home() + "/Tarn/studio.tnc";
    chooseFile(kSaveConfiguration, saved);
    ASSERT_EQ(warnings(), std::vector<std::string>{});
    const std::string path = home() + "/Tarn/names.tnc";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << renamed(fileText(saved), {{kNodeA, beat}, {kNodeB, singer}, {kKSV, "Sal\xC4\x83 Mare"}});

    chooseFile(kLoadConfiguration, path);

    EXPECT_EQ(nicknamesOnTheDevices(net())[kKSV], "Sal\xC4\x83 Mare");
    const std::vector<std::string> shown = warnings();
    ASSERT_EQ(shown.size(), 1u);
    const std::string heading = "Names not kept as given: These devices do not take the name the file gives them:";
    EXPECT_EQ(linesOf(shown[0], heading),
              (std::vector<std::string>{"Tarn Test Node A keeps its own name, not \"" + beat + "\"",
                                        "Tarn Test Node B keeps its own name, not \"" + singer + "\""}))
        << shown[0];
    closeShownWarnings();
}

}  // namespace
}  // namespace tarn_test
