// The configurations the suite ships and writes for the built-in studio, opened in the patchbay on that studio and
// applied: the connection manager's presets at each of its rates, and the configuration the demo saves. Apply's
// word-clock check takes each as it is: every device that carries audio has its word clock, the computer following
// the studio's master as every device does, and the network then holds the computer's clock link.
#include <string>
#include <vector>

#include "DemoRun.h"
#include "DocumentStudio.h"
#include "HostPath.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"

namespace document_test {
namespace {

// The built-in studio's word-clock master, the KSV device.
constexpr UInt64 kKSV = 0x4C7E15F000070001ull;
// Apply's word-clock refusals in the patchbay's message list.
constexpr int kUnclockedAudioMessage = 84;
constexpr int kNoClockMasterMessage = 91;

class ShippedConfigurations : public DocumentStudio {
protected:
    void StartStudio() override {
        installStagedBundles("/Library/Application Support/Tarn/Manager");
        start(fwsim::SimNetwork::defaultStudio());
    }
    // Opens the file (as a template, or as a configuration) and applies it; what the patchbay told the person.
    std::vector<std::string> Applied(const std::string& path, bool asTemplate) {
        FSSpec file = SpecOf(path);
        CRoutaDoc* document = Open(&file, asTemplate);
        platform::answerer::reset();
        document->Apply(1000);
        return Alerts();
    }
    // The alerts of Apply's word-clock check among them: a device carrying audio without its word clock, or no
    // word-clock output connected at all.
    static std::vector<std::string> WordClockRefusals(const std::vector<std::string>& alerts) {
        std::vector<std::string> refusals;
        for (const std::string& alert : alerts) {
            for (int message : {kUnclockedAudioMessage, kNoClockMasterMessage}) {
                if (alert.rfind(Message(message), 0) == 0) refusals.push_back(alert);
            }
        }
        return refusals;
    }
    // The devices whose clock the computer follows on the network.
    static std::vector<UInt64> ClockingTheComputer() {
        VelmorTarn::ITarnDevice* computer = busManager()->getConnectionManagerDevice();
        std::vector<unsigned int> inputs;
        computer->getPlugIds(true, VelmorTarn::kPlugTypeWordClock, inputs);
        std::vector<UInt64> guids;
        for (unsigned int id : inputs) {
            std::vector<VelmorTarn::ITarnPlug*> sources;
            computer->getPlug(true, VelmorTarn::kPlugTypeWordClock, id)->getConnections(sources);
            for (VelmorTarn::ITarnPlug* source : sources) guids.push_back(source->getParentDevice()->getGUID());
        }
        return guids;
    }
};

TEST_F(ShippedConfigurations, EachPresetOfTheConnectionManagerIsApplied) {
    for (const char* rate : {"44100", "48000", "88200", "96000"}) {
        SCOPED_TRACE(std::string("Studio ") + rate);
        const std::string preset =
            platform::HostPath(std::string("/Library/Application Support/Tarn/Manager/Presets/Studio ") + rate + ".tnx");
        EXPECT_EQ(WordClockRefusals(Applied(preset, true)), std::vector<std::string>{});
        EXPECT_EQ(ClockingTheComputer(), std::vector<UInt64>{kKSV});
        EXPECT_EQ(busManager()->getSampleRate(), std::stoul(rate));
    }
}

TEST_F(ShippedConfigurations, TheConfigurationTheDemoSavesIsApplied) {
    const std::string demoHome = home() + "/demo";
    std::filesystem::create_directories(demoHome);
    const demo_test::DemoRun demo =
        demo_test::DemoProcess({{}, {{"HOME", demoHome}, {"TMPDIR", home()}}, {}}, home() + "/demo-run").wait();
    ASSERT_EQ(demo.exitCode, 0) << demo.out << demo.err;
    EXPECT_EQ(WordClockRefusals(Applied(demoHome + "/Tarn/mainsave.tnc", false)), std::vector<std::string>{});
    EXPECT_EQ(ClockingTheComputer(), std::vector<UInt64>{kKSV});
}

}  // namespace
}  // namespace document_test
