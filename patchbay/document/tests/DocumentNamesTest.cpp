// A concert hall's names through the patchbay's files and its exchanges with the network: a KSV named "Bühne Süd",
// a QD4 "Rack B – Süd", an RJ6 "Sală Mare" (a letter Mac Roman lacks) and a VTR08 "Orgel – Empore", named as the
// menu application names devices. Each name comes back out of every save, template, open and Apply as it went in:
// in the files, in the network's read-back and in the devices' own name registers.
#include <filesystem>
#include <map>
#include <string>

#include "DocumentStudio.h"
#include "FileText.h"
#include "RoutaAppCommands.h"
#include "TarnNodeList.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"
#include "fwsim/devices/vtr08/VTR08RegisterMap.h"

namespace document_test {
namespace {

constexpr UInt64 kKSV = 0x4C7E15F000070001ull;
constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
constexpr UInt64 kRJ6 = 0x4C7E1500000000E6ull;
constexpr UInt64 kVTR08 = 0x7A30080000000001ull;

const std::string kBuhneSud = "B\xC3\xBChne S\xC3\xBC" "d";
const std::string kRackBSud = "Rack B \xE2\x80\x93 S\xC3\xBC" "d";
const std::string kSalaMare = "Sal\xC4\x83 Mare";
const std::string kOrgelEmpore = "Orgel \xE2\x80\x93 Empore";

constexpr const char* kHall = R"({ "name": "Concert hall", "controllers": [ {
  "computer": { "guid": "0x000A270000000001", "speed": 400, "maxRec": 10 },
  "nodes": [
    { "model": "ksv", "guid": "0x4C7E15F000070001", "params": { "nickname": "B\u00fchne S\u00fcd" } },
    { "model": "hb7", "guid": "0x4C7E1500000000D4", "params": { "profile": "qd4" } },
    { "model": "hb7", "guid": "0x4C7E1500000000E6", "params": { "profile": "rj6" } },
    { "model": "vtr08", "guid": "0x7A30080000000001", "speed": 200,
      "params": { "modelName": "VTR08", "model": 8, "version": "V1.0" } } ] } ] })";

// Where each family keeps its nickname: a KSV in the name record of its node-controller space (a length byte
// after the record's header, then the text), the HB7 family and the VTR08 in the field at byte 4 of the HAL
// EEPROM area of their boot parameters (NUL-ended when shorter).
constexpr UInt32 kKsvNicknameRecord =
    fwsim::ksv::kSpaces[fwsim::ksv::kNodeControllerSpace].offset + fwsim::ksv::kNicknameRecord;
constexpr UInt32 kHB7Nickname = fwsim::hb7dev::kBootHALArea + 4;
constexpr UInt32 kVTR08Nickname = fwsim::vtr08::kHALEEPROM + 4;
constexpr UInt32 kNicknameField = 32;

// The nickName attribute of each device of a configuration file but the computer, by its model (each model is
// there once, in configurations and templates alike).
std::map<std::string, std::string> FileNicknames(const std::string& text) {
    std::map<std::string, std::string> names;
    for (std::size_t at = text.find("<IEEE1394Device "); at != std::string::npos;
         at = text.find("<IEEE1394Device ", at + 1)) {
        const std::string tag = text.substr(at, text.find('>', at) - at);
        const auto value = [&tag](const std::string& name) {
            const std::size_t start = tag.find(" " + name + "=\"") + name.size() + 3;
            return tag.substr(start, tag.find('"', start) - start);
        };
        if (value("model") != "Streaming Driver") names[value("model")] = value("nickName");
    }
    return names;
}

// The hall's names by model, as the files and the devices hold them.
const std::map<std::string, std::string> kHallNames = {
    {"KSV Device", kBuhneSud}, {"QD4", kRackBSud}, {"RJ6", kSalaMare}, {"VTR08", kOrgelEmpore}};

class DocumentNames : public DocumentStudio {
protected:
    void StartStudio() override {
        start(fwsim::SimNetwork::fromScenarioText(kHall));
        // The menu application names devices through the enabler, as the person types the names.
        for (const auto& [guid, name] : {std::pair{kQD4, kRackBSud}, {kRJ6, kSalaMare}, {kVTR08, kOrgelEmpore}}) {
            ASSERT_NE(device(guid), nullptr);
            ASSERT_EQ(device(guid)->setNameString(VelmorTarn::kNameStringNickName, name), 0);
        }
    }

    // The bytes a device's nickname register holds.
    std::string Register(UInt64 guid) {
        for (UInt8 id = 1;; ++id) {
            if (net().node(id).guid() != guid) continue;
            if (guid == kKSV) {
                const std::vector<UInt8> record = net().ksv(id).bytes(kKsvNicknameRecord, 36);
                return std::string(record.begin() + 5, record.begin() + 5 + record[4]);
            }
            const std::vector<UInt8> field = guid == kVTR08 ? net().vtr08(id).bootBytes(kVTR08Nickname, kNicknameField)
                                                            : net().hb7(id).bootBytes(kHB7Nickname, kNicknameField);
            return std::string(field.begin(), std::find(field.begin(), field.end(), UInt8{0}));
        }
    }
    // What each of the hall's devices holds, by model.
    std::map<std::string, std::string> Registers() {
        return {{"KSV Device", Register(kKSV)}, {"QD4", Register(kQD4)}, {"RJ6", Register(kRJ6)},
                {"VTR08", Register(kVTR08)}};
    }
    std::string HandOff(const char* name) const { return fileText(home() + "/Tarn/" + name); }
    void SaveAs(CRoutaDoc& document, const std::string& name, bool asTemplate) {
        platform::answerer::queue(platform::Answer::file(home() + "/" + name));
        document.ObeyCommand(asTemplate ? cmd_TemplateSave : cmd_SaveAs, nullptr);
    }
    // The document's nickname of a device.
    static std::string ModelNickname(CRoutaDoc& document, UInt64 guid) {
        const CTarnAudioNode* node = document.GetManager().SearchAudioNode(guid);
        return node != nullptr && node->GetNickname() != nullptr ? node->GetNickname() : "<none>";
    }
};

TEST_F(DocumentNames, TheDevicesHoldTheirNamesAsUTF8) { EXPECT_EQ(Registers(), kHallNames); }

// The network's names reach the document whole, a save writes them, the file opens with them, and Apply hands the
// enabler and the devices the very names they gave.
TEST_F(DocumentNames, EveryNameTheNetworkGivesComesBackOutOfSaveOpenAndApply) {
    CRoutaDoc* document = Open();
    for (const auto& [guid, name] :
         {std::pair{kKSV, kBuhneSud}, {kQD4, kRackBSud}, {kRJ6, kSalaMare}, {kVTR08, kOrgelEmpore}}) {
        EXPECT_EQ(ModelNickname(*document, guid), name);
    }
    // The KSV clocks the QD4 and feeds it: a network Apply takes.
    Connect(*document, kKSV, kQD4);
    SaveAs(*document, "Konzert M\xC3\xA4rz.tnc", false);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(FileNicknames(fileText(home() + "/Konzert M\xC3\xA4rz.tnc")), kHallNames);

    FSSpec file = SpecOf(home() + "/Konzert M\xC3\xA4rz.tnc");
    CRoutaDoc* opened = Open(&file);
    EXPECT_EQ(ModelNickname(*opened, kRJ6), kSalaMare);
    platform::answerer::reset();
    opened->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(FileNicknames(HandOff("applytemp.tnc")), kHallNames);
    EXPECT_EQ(FileNicknames(HandOff("updatetemp.tnc")), kHallNames);
    EXPECT_EQ(Registers(), kHallNames);
    // And the document saved again in place still holds them.
    opened->ObeyCommand(cmd_Save, nullptr);
    EXPECT_EQ(FileNicknames(fileText(home() + "/Konzert M\xC3\xA4rz.tnc")), kHallNames);
}

// The template's road: the network's document applied, kept as a template, opened as one and applied, twice. The
// template names each device; the enabler is handed those names and the devices keep them, every time.
TEST_F(DocumentNames, ATemplateHandsTheDevicesTheNamesItHolds) {
    CRoutaDoc* document = Open();
    Connect(*document, kKSV, kQD4);
    document->Apply(1000);
    SaveAs(*document, "Konzert.tnx", true);
    EXPECT_EQ(FileNicknames(fileText(home() + "/Konzert.tnx")), kHallNames);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("apply " + std::to_string(round + 1));
        FSSpec file = SpecOf(home() + "/Konzert.tnx");
        CRoutaDoc* opened = Open(&file, true);
        platform::answerer::reset();
        opened->Apply(1000);
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        for (const char* handOff : {"applytemp.tnx", "applytemp.tnc", "updatetemp.tnc"}) {
            if (std::filesystem::exists(home() + "/Tarn/" + handOff)) {
                EXPECT_EQ(FileNicknames(HandOff(handOff)), kHallNames) << handOff;
            }
        }
        EXPECT_EQ(Registers(), kHallNames);
        EXPECT_EQ(ModelNickname(*opened, kKSV), kBuhneSud);
    }
}

}  // namespace
}  // namespace document_test
