// Names at each device's limit through the patchbay, judged in the devices' own memory: a KSV (31 bytes of its name
// record), a QD4 (31 bytes of its 32-byte field, which ends with a NUL) and a VTR08 (its whole 32-byte field). A
// nickname typed into a device's attribute dialog that the device keeps whole reaches it at Apply; a longer one is
// refused with a message before anything changes. A file's names longer than its devices keep are written up to
// their last whole character at Apply, and a note names each device as its box names it, with the name it keeps;
// the boxes then show the names the devices keep, and the document, which now differs from its file, is marked
// changed.
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QString>

#include "AttrDialogSupport.h"
#include "CAudioAttrDlog.h"
#include "CNodeView.h"
#include "CToolTip.h"
#include "DialogTestSupport.h"
#include "MainWindowStudio.h"
#include "NicknameCases.h"
#include "PatchbayResourceIds.h"
#include "RenamedConfiguration.h"
#include "RoutaAppCommands.h"
#include "RoutaCommandRecords.h"
#include "SimulatedDeviceNames.h"
#include "StDialogHandler.h"
#include "TarnBundleTables.h"

namespace document_test {
namespace {

constexpr UInt64 kKSV = 0x4C7E15F000070001ull;
constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
constexpr UInt64 kVTR08 = 0x7A30080000000001ull;

constexpr const char* kStudio = R"({ "name": "Radio drama", "controllers": [ {
  "computer": { "guid": "0x000A270000000001", "speed": 400, "maxRec": 10 },
  "nodes": [
    { "model": "ksv", "guid": "0x4C7E15F000070001" },
    { "model": "hb7", "guid": "0x4C7E1500000000D4", "params": { "profile": "qd4" } },
    { "model": "vtr08", "guid": "0x7A30080000000001", "speed": 200,
      "params": { "modelName": "VTR08", "model": 8, "version": "V1.0" } } ] } ] })";

// Each device with the bytes of a name its memory keeps.
const std::vector<std::pair<UInt64, std::size_t>> kDevices = {{kKSV, 31}, {kQD4, 31}, {kVTR08, 32}};

class PatchbayNicknameLimits : public MainWindowStudio {
protected:
    void StartStudio() override { start(fwsim::SimNetwork::fromScenarioText(kStudio)); }

    std::map<UInt64, std::string> NamesInTheDevices() { return tarn_test::nicknamesOnTheDevices(net()); }

    // The whole name each box of the audio panel shows, by its device's GUID (its caption shows the first
    // characters; its tip, the name whole).
    std::map<UInt64, std::string> NamesInTheBoxes() const {
        std::map<UInt64, std::string> names;
        auto* panel = dynamic_cast<LView*>(window->GetConnectionView(kAudioPanel));
        if (panel == nullptr) return names;
        for (LPane* pane : panel->GetSubPanes()) {
            auto* box = dynamic_cast<CNodeView*>(pane);
            LPane* caption = box != nullptr ? box->FindPaneByID(nodeview::kNameCaption) : nullptr;
            if (caption == nullptr || box->GetNode() == nullptr) continue;
            for (LAttachment* attachment : caption->GetAttachments()) {
                if (auto* tip = dynamic_cast<CToolTipAttachment*>(attachment)) names[box->GetNode()->GetGuid()] = tip->mText;
            }
        }
        return names;
    }

    // The "nickName" of each device of a configuration file, by GUID.
    static std::map<UInt64, std::string> NamesInTheFile(const std::string& text) {
        std::map<UInt64, std::string> names;
        QDomDocument file;
        if (!file.setContent(QString::fromStdString(text))) return names;
        const QDomNodeList devices = file.elementsByTagName(QStringLiteral("IEEE1394Device"));
        for (int i = 0; i < devices.size(); ++i) {
            const QDomElement device = devices.at(i).toElement();
            bool ok = false;
            const UInt64 guid = device.attribute(QStringLiteral("GUID")).toULongLong(&ok, 16);
            if (ok) names[guid] = device.attribute(QStringLiteral("nickName")).toStdString();
        }
        return names;
    }

    // The device's attribute dialog as the main window opens it, the name typed into "Nickname", then OK: the
    // record applied as the main window applies it when the dialog ends; false when it stays (Cancel then).
    bool Rename(UInt64 guid, const std::string& name) {
        CTarnAudioNode* node = document->GetManager().SearchAudioNode(guid);
        EXPECT_NE(node, nullptr);
        if (node == nullptr) return false;
        TarnBundleTable devices("Device");
        StDialogHandler handler(PatchbayResources().PPob_AudioAttributesDlg, window);
        auto* dialog = dynamic_cast<CAudioAttrDlog*>(handler.GetDialog());
        EXPECT_NE(dialog, nullptr);
        if (dialog == nullptr) return false;
        dialog->SetData(node, &document->GetManager(), devices.Array());
        dialog->Show();
        dialogtest::Type(dialog, CAudioAttrDlog::kNickname, name);
        if (dialogtest::ClickAndRun(handler, msg_OK) != msg_OK) return false;
        SChangeNodeAttrParam record;
        record.sampleRate = node->GetCurrentFs();
        record.inputPlugs = node->GetInPlugNum();
        record.outputPlugs = node->GetOutPlugNum();
        dialog->GetData(record);
        window->ChangeNodeAttribute(&record);
        return true;
    }
};

TEST_F(PatchbayNicknameLimits, ATypedNameReachesTheDeviceWholeAtApplyOrIsRefusedBeforeAnythingChanges) {
    OpenInMainWindow();
    // The KSV clocks the QD4 and feeds it: a network Apply takes.
    Connect(*document, kKSV, kQD4);
    std::map<UInt64, std::string> expected = NamesInTheDevices();
    const std::size_t count = tarn_test::nicknameCasesAt(31).size();
    for (std::size_t i = 0; i < count; ++i) {
        for (const auto& [guid, bytes] : kDevices) {
            const tarn_test::NicknameCase c = tarn_test::nicknameCasesAt(bytes)[i];
            SCOPED_TRACE(c.what);
            platform::answerer::reset();
            const bool taken = Rename(guid, c.name);
            EXPECT_EQ(taken, c.fits());
            if (taken) {
                EXPECT_EQ(Alerts(), std::vector<std::string>{});
                expected[guid] = c.name;
                continue;
            }
            EXPECT_EQ(Alerts(), std::vector<std::string>{"The nickname \"" + c.name + "\" takes " +
                                                         std::to_string(c.name.size()) + " bytes, and the device keeps " +
                                                         std::to_string(bytes) +
                                                         ": it would be cut on the device. Shorten it, then click OK."});
        }
        platform::answerer::reset();
        document->Apply(1000);
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        EXPECT_EQ(NamesInTheDevices(), expected);
    }
}

TEST_F(PatchbayNicknameLimits, AFilesNamesAreKeptUpToTheirLastWholeCharacterAndTheNoteNamesEachDeviceShortened) {
    OpenInMainWindow();
    Connect(*document, kKSV, kQD4);
    document->Apply(1000);
    const std::string saved = fileText(home() + "/Tarn/updatetemp.tnc");
    const std::size_t count = tarn_test::nicknameCasesAt(31).size();
    for (std::size_t i = 0; i < count; ++i) {
        std::map<UInt64, std::string> names;
        std::map<UInt64, std::string> kept;
        std::vector<std::string> shortened;
        std::string what;
        for (std::size_t d = 0; d < kDevices.size(); ++d) {
            const auto& [guid, bytes] = kDevices[d];
            // Each device a name of another script, of the same length against its limit, so that no two read alike.
            const tarn_test::NicknameCase c = tarn_test::nicknameCasesAt(bytes)[(i + 3 * d) % count];
            what += c.what + "; ";
            names[guid] = c.name;
            kept[guid] = c.kept;
            // Each device named as its box names it: by the document's name.
            if (!c.fits()) shortened.push_back(c.name + " keeps \"" + c.kept + "\"");
        }
        SCOPED_TRACE(what);
        FSSpec file = FileIn("names.tnc", tarn_test::renamed(saved, names));
        CRoutaDoc* opened = Open(&file);
        ASSERT_NE(opened, nullptr);
        platform::answerer::reset();
        opened->Apply(1000);
        EXPECT_EQ(NamesInTheDevices(), kept);
        // The note's lines below its heading, in the order of the file (which the network's read-back chose):
        // sorted, as the expected ones are.
        std::vector<std::vector<std::string>> notes;
        for (const std::string& alert : Alerts()) {
            if (alert.rfind(Message(124) + "\r", 0) != 0) continue;
            std::vector<std::string> lines;
            for (std::size_t at = Message(124).size(); at != std::string::npos;) {
                const std::size_t next = alert.find('\r', at + 1);
                lines.push_back(alert.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
                at = next;
            }
            std::sort(lines.begin(), lines.end());
            notes.push_back(lines);
        }
        std::sort(shortened.begin(), shortened.end());
        EXPECT_EQ(notes, shortened.empty() ? std::vector<std::vector<std::string>>{}
                                           : std::vector<std::vector<std::string>>{shortened});
    }
}

// A file whose names the KSV and the QD4 keep shorter (a letter with its combining accent, an emoji of four bytes
// one byte past their 31) and the VTR08 whole: after Apply each box shows the name its device keeps, as a Reload
// would read it, the document, no longer its file, is marked changed, and Save writes the names the devices keep.
TEST_F(PatchbayNicknameLimits, AfterApplyTheBoxesShowTheNamesTheDevicesKeepAndTheDocumentIsMarkedChanged) {
    OpenInMainWindow();
    Connect(*document, kKSV, kQD4);
    document->Apply(1000);
    const std::string saved = fileText(home() + "/Tarn/updatetemp.tnc");
    const tarn_test::NicknameCase ksv = tarn_test::nicknameCasesAt(31)[2];
    const tarn_test::NicknameCase qd4 = tarn_test::nicknameCasesAt(31)[5];
    const tarn_test::NicknameCase vtr08 = tarn_test::nicknameCasesAt(32)[7];
    ASSERT_FALSE(ksv.fits());
    ASSERT_FALSE(qd4.fits());
    ASSERT_TRUE(vtr08.fits());
    const std::map<UInt64, std::string> kept = {{kKSV, ksv.kept}, {kQD4, qd4.kept}, {kVTR08, vtr08.kept}};
    FSSpec file = FileIn("names.tnc", tarn_test::renamed(saved, {{kKSV, ksv.name}, {kQD4, qd4.name},
                                                                 {kVTR08, vtr08.name}}));
    OpenInMainWindow(&file);
    ASSERT_FALSE(document->IsModified());
    platform::answerer::reset();
    document->Apply(1000);
    ASSERT_EQ(NamesInTheDevices(), kept);
    // The names of these three devices (the computer has a box and an entry too).
    const auto ofTheThree = [&kept](std::map<UInt64, std::string> names) {
        std::erase_if(names, [&kept](const auto& name) { return kept.count(name.first) == 0; });
        return names;
    };
    EXPECT_EQ(ofTheThree(NamesInTheBoxes()), kept);
    EXPECT_TRUE(document->IsModified());
    document->ObeyCommand(cmd_Save, nullptr);
    EXPECT_EQ(ofTheThree(NamesInTheFile(fileText(home() + "/names.tnc"))), kept);
}

// The built-in studio's test nodes keep no name of the user's (a test node has no name register): a file that names
// them, with a name shorter than the one each goes by ("Nhịp A") and a longer one, leaves each its own name, and
// the note after Apply says so of both, never that they keep a shorter name; the KSV keeps the file's name and is not
// named.
class TestNodeNames : public PatchbayNicknameLimits {
protected:
    void StartStudio() override { start(fwsim::SimNetwork::defaultStudio()); }
};

TEST_F(TestNodeNames, TheNoteSaysATestNodeKeepsItsOwnNameAndNotThatItKeepsAShorterOne) {
    constexpr UInt64 kStudioKSV = 0x4C7E15F000070001ull;
    constexpr UInt64 kNodeA = 0x4C7E150000000001ull;
    constexpr UInt64 kNodeB = 0x4C7E150000000002ull;
    const std::string beat = "Nh\xE1\xBB\x8Bp A";
    const std::string singer = "Ca s\xC4\xA9 \xC4\x91\xC3\xAAm nay \xE2\x80\x93 muon";
    OpenInMainWindow();
    MakeOnlyMaster(kStudioKSV);
    document->Apply(1000);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    const std::string saved = fileText(home() + "/Tarn/updatetemp.tnc");
    FSSpec file = FileIn("names.tnc", tarn_test::renamed(saved, {{kNodeA, beat}, {kNodeB, singer},
                                                                 {kStudioKSV, "Sal\xC4\x83 Mare"}}));
    CRoutaDoc* opened = Open(&file);
    ASSERT_NE(opened, nullptr);
    platform::answerer::reset();
    opened->Apply(1000);
    EXPECT_EQ(NamesInTheDevices()[kStudioKSV], "Sal\xC4\x83 Mare");
    EXPECT_EQ(Alerts(), (std::vector<std::string>{Message(141) +
                                                  "\rTarn Test Node A (GUID 4c7e150000000001) keeps its own name, not \"" +
                                                  beat + "\"\rTarn Test Node B (GUID 4c7e150000000002) keeps its own "
                                                  "name, not \"" + singer + "\""}));
}

}  // namespace
}  // namespace document_test
