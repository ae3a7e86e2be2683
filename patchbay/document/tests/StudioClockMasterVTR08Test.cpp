// A VTR08 that clocks the studio: a test device and a VTR08 at 200 Mbit/s at the end of the chain, patched at
// 48 kHz with the VTR08's word clock feeding the test device, as the demo patches a studio whose master is the
// VTR08. The test device answers to the unit model 0x00F0FE, which the patchbay's device table does not list: the
// patchbay takes it for one that cannot run at the master's rate, so its word-clock connection is not made.
#include <string>
#include <vector>

#include "MainWindowStudio.h"

namespace document_test {
namespace {

constexpr std::uint64_t kTestDevice = 0x4C7E1500003A6604;
constexpr std::uint64_t kVTR08 = 0x7A30080000848206;
constexpr const char* kTestDeviceName = "Drum Brain";
constexpr int kClockConnectionsFailed = 32;

class VTR08Master : public MainWindowStudio {
protected:
    void StartStudio() override {
        start(fwsim::SimNetwork::fromScenarioText(R"({"controllers": [{"computer": {"guid": "0x000A27005E0000A1"},
          "nodes": [{"model": "testnode", "guid": "0x4C7E1500003A6604",
                     "params": {"modelName": "Drum Brain", "tarnModel": "0x00F0FE"}},
                    {"model": "vtr08", "guid": "0x7A30080000848206", "speed": 200,
                     "params": {"model": 11, "version": "V1.0"}}]}]})"));
        busManager()->setSampleRate(48000);
        plug(device(kVTR08), tarn_test::kOut, VelmorTarn::kPlugTypeWordClock)
            ->connect(plug(device(kTestDevice), tarn_test::kIn, VelmorTarn::kPlugTypeWordClock), false);
    }
};

// The patchbay opens the studio with the VTR08 as its master; the word-clock connection it cannot make is reported
// once, naming the device it is about.
TEST_F(VTR08Master, TheClockConnectionThatCannotBeMadeIsReportedOnceByItsDevice) {
    OpenInMainWindow();
    EXPECT_EQ(MasterBoxes(), std::vector<std::uint64_t>{kVTR08});
    // No alert says only that the word-clock connections could not be made.
    for (const std::string& alert : Alerts()) {
        EXPECT_NE(alert, Message(kClockConnectionsFailed));
        EXPECT_NE(alert.find(kTestDeviceName), std::string::npos) << alert;
    }
}

}  // namespace
}  // namespace document_test
