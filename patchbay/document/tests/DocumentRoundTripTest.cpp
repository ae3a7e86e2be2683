// Documents saved and opened again on a studio with two devices of each of two models (two ZK16 cards, two KSVs):
// the second device of a model is told apart by a number after the model's name, and that name is written as it
// was read, however often the document goes round. And on a studio whose WV9 clocks a test device at a model the
// device tables do not list: the device's output selection is written as it was read.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "DocumentStudio.h"
#include "FileText.h"
#include "RoutaAppCommands.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnPlug.h"

namespace document_test {
namespace {

constexpr std::uint64_t kFirstZK16 = 0x4C7E15000C120001;
constexpr std::uint64_t kSecondZK16 = 0x4C7E15000C120002;
constexpr std::uint64_t kFirstKSV = 0x4C7E15F0000C0101;
constexpr std::uint64_t kSecondKSV = 0x4C7E15F0000C0102;
constexpr std::uint64_t kWV9 = 0x4C7E150F90F1B102;
constexpr std::uint64_t kUnlistedTestDevice = 0x4C7E150000EBD601;

// The "model" texts of a saved document, in device order.
std::vector<std::string> Models(const std::string& text) {
    static const std::regex model(R"re(<IEEE1394Device [^>]*model="([^"]*)")re");
    std::vector<std::string> models;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), model); it != std::sregex_iterator(); ++it) {
        models.push_back((*it)[1]);
    }
    return models;
}

class DocumentRoundTrip : public DocumentStudio {
protected:
    // The studio with a cable from each card to a KSV of the other pair, as the network holds them when the
    // patchbay starts: every device of the two pairs is connected.
    void StartStudio() override {
        start(fwsim::SimNetwork::fromScenarioText(fileText(TARN_PAIRS_STUDIO_SCENARIO)));
        for (const auto& [from, to] : {std::pair{kFirstZK16, kSecondKSV}, std::pair{kFirstKSV, kSecondZK16}}) {
            plug(device(from), tarn_test::kOut, VelmorTarn::kPlugTypeAudio)
                ->connect(plug(device(to), tarn_test::kIn, VelmorTarn::kPlugTypeAudio), false);
        }
    }
    // Saves the document through the configuration sheet into HOME; the file's text.
    std::string SaveAs(CRoutaDoc& document, const std::string& name) {
        platform::answerer::queue(platform::Answer::file(home() + "/" + name));
        document.ObeyCommand(cmd_SaveAs, nullptr);
        return fileText(home() + "/" + name);
    }
    CRoutaDoc* OpenSaved(const std::string& name) {
        FSSpec file = SpecOf(home() + "/" + name);
        return Open(&file);
    }
    // The network as the patchbay opens it, saved as "first.tnc": the second device of each pair is numbered.
    std::string SavedFirst() {
        const std::string text = SaveAs(*Open(), "first.tnc");
        const std::vector<std::string> models = Models(text);
        EXPECT_EQ(std::count(models.begin(), models.end(), "ZK16 2"), 1) << ::testing::PrintToString(models);
        EXPECT_EQ(std::count(models.begin(), models.end(), "KSV Device 2"), 1) << ::testing::PrintToString(models);
        return text;
    }
};

// Saved, opened and saved again without a change: the same file, byte for byte; and once more round.
TEST_F(DocumentRoundTrip, AnUnchangedDocumentSavesAsTheSameFile) {
    const std::string first = SavedFirst();
    const std::string second = SaveAs(*OpenSaved("first.tnc"), "second.tnc");
    EXPECT_EQ(Models(second), Models(first));
    EXPECT_TRUE(second == first) << "the file changed on its way round";
    EXPECT_TRUE(SaveAs(*OpenSaved("second.tnc"), "third.tnc") == first) << "the file changed on its second way round";
}

// Saved, opened, changed and saved (in place, then under another name): every device keeps the name it was read
// with.
TEST_F(DocumentRoundTrip, AChangedDocumentKeepsTheNamesItWasReadWith) {
    const std::vector<std::string> names = Models(SavedFirst());
    CRoutaDoc* document = OpenSaved("first.tnc");
    CTarnAppMgr& manager = document->GetManager();
    ASSERT_EQ(manager.AudioConnect(manager.SearchAudioNode(kFirstZK16)->GetAudioOut(1),
                                   manager.SearchAudioNode(kFirstKSV)->GetAudioIn(1)),
              0);
    document->SetModified(true);
    document->ObeyCommand(cmd_Save, nullptr);
    const std::string changed = fileText(home() + "/first.tnc");
    EXPECT_EQ(Models(changed), names);
    EXPECT_EQ(Models(SaveAs(*document, "other.tnc")), names);
    EXPECT_EQ(Models(SaveAs(*OpenSaved("other.tnc"), "again.tnc")), names);
}

// The test device's output selection as the document writes it.
std::string OutputSelection(const std::string& text) {
    static const std::regex selection(R"re(GUID="4c7e150000ebd601"[\s\S]*?<selOutputChannels>([^<]*)<)re");
    std::smatch match;
    return std::regex_search(text, match, selection) ? match[1].str() : "(none)";
}

class UnlistedDeviceRoundTrip : public DocumentRoundTrip {
protected:
    void StartStudio() override {
        start(fwsim::SimNetwork::fromScenarioText(R"({"controllers": [{"computer": {"guid": "0x000A27005E0000A1"},
          "nodes": [{"model": "testnode", "guid": "0x4C7E150000EBD601", "params": {"tarnModel": "0x00F0FE"}},
                    {"model": "hb7", "guid": "0x4C7E150F90F1B102", "params": {"profile": "wv9"}}]}]})"));
        busManager()->setSampleRate(96000);
        plug(device(kWV9), tarn_test::kOut, VelmorTarn::kPlugTypeWordClock)
            ->connect(plug(device(kUnlistedTestDevice), tarn_test::kIn, VelmorTarn::kPlugTypeWordClock), false);
    }
};

// Opened from its file, the test device knows no most outputs from a table; its outputs are still all selected.
TEST_F(UnlistedDeviceRoundTrip, KeepsTheOutputSelectionOfADeviceTheTablesDoNotList) {
    const std::string first = SaveAs(*Open(), "first.tnc");
    EXPECT_EQ(OutputSelection(first), std::string(16, 'X'));
    const std::string second = SaveAs(*OpenSaved("first.tnc"), "second.tnc");
    EXPECT_EQ(OutputSelection(second), OutputSelection(first));
    EXPECT_TRUE(second == first) << "the file changed on its way round";
}

}  // namespace
}  // namespace document_test
