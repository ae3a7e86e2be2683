// A template whose one place of a model has a spare device of that model on the network, neither able to run at the
// template's rate: A clocks C, a KSV in its MIDI-interface layout (44.1 and 48 kHz only), saved as a template at
// 48 kHz while D, another such KSV, is off the bus, and made a template of 96 kHz, as an older program let a file
// say; then D comes on. Apply's look at the network gives the place C, the first device of its model on the bus, and
// the file it would load asks 96 kHz of C: Apply refuses the template before anything on the network changes, naming
// C, whatever spare device of its model the network has.
#include <fstream>
#include <string>
#include <vector>

#include "DocumentStudio.h"
#include "RoutaAppCommands.h"

namespace document_test {
namespace {

constexpr std::uint64_t kC = 0x4C7E15F000000003ull;
constexpr std::uint64_t kD = 0x4C7E15F000000004ull;

class TemplateSpareDevice : public DocumentStudio {
protected:
    void StartStudio() override {
        start(fwsim::SimNetwork::withComputerAnd(
            fwsim::TestNode{.guid = tarn_test::kGuidA}, fwsim::KsvDevice{.guid = kC, .plugLayouts = 1},
            fwsim::TestNode{.guid = tarn_test::kGuidB}, fwsim::KsvDevice{.guid = kD, .plugLayouts = 1}));
        net().bus().setPresent(kD, false);
        net().resetBus();
        pump();
        plug(device(tarn_test::kGuidA), tarn_test::kOut, VelmorTarn::kPlugTypeWordClock)
            ->connect(plug(device(kC), tarn_test::kIn, VelmorTarn::kPlugTypeWordClock), false);
    }
};

TEST_F(TemplateSpareDevice, ThatCannotRunAtTheTemplatesRateIsRefusedBeforeAnythingChanges) {
    CRoutaDoc* document = Open();
    ASSERT_NE(document, nullptr);
    const std::string path = home() + "/At96k.tnx";
    platform::answerer::queue(platform::Answer::file(path));
    document->ObeyCommand(cmd_TemplateSave, nullptr);
    std::string text = fileText(path);
    const std::string at48k = "profileSampleRate=\"48000\"";
    ASSERT_NE(text.find(at48k), std::string::npos) << text;
    for (std::size_t at = text.find(at48k); at != std::string::npos; at = text.find(at48k, at)) {
        text.replace(at, at48k.size(), "profileSampleRate=\"96000\"");
    }
    std::ofstream(path, std::ios::binary) << text;
    net().bus().setPresent(kD, true);
    net().resetBus();
    pump();

    FSSpec file = SpecOf(path);
    CRoutaDoc* opened = Open(&file, true);
    ASSERT_NE(opened, nullptr);
    const auto linked = connections();
    for (fwsim::Node* node : net().bus().nodes()) node->clearLog();
    platform::answerer::reset();
    opened->Apply(1000);
    // C, as its box names it.
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(123) +
                                                 "\rKSV (KSV Device, GUID 4c7e15f000000003) at 96 kHz: only 44.1 and 48 kHz."});
    // The devices were read, never written to, and the network's connections are as they were.
    std::vector<std::string> written;
    for (fwsim::Node* node : net().bus().nodes()) {
        for (const fwsim::LoggedTransaction& sent : node->log()) {
            if (sent.kind != fwsim::TxKind::ReadQuadlet && sent.kind != fwsim::TxKind::ReadBlock) {
                written.push_back(testing::PrintToString(node->guid()) + ": " + sent.describe());
            }
        }
    }
    EXPECT_EQ(written, std::vector<std::string>{});
    EXPECT_EQ(connections(), linked);
}

}  // namespace
}  // namespace document_test
