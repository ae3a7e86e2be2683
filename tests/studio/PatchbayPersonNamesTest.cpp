// The patchbay as a person works it in a concert hall (tests/support/scenarios/hall-studio.json: a KSV named
// "Bühne Süd", another named "Sală Mare", whose "ă" Mac Roman lacks, a QD4 and a VTR08), under a private Xvfb with
// only the X server's XTEST mouse and keys, typing names as a German or Romanian keyboard types them: the document
// saved as "Konzert März.tnc" through the file dialog, its name in the title bar; the QD4 renamed "Bühne Nord" in
// its attribute dialog's Nickname field and the "Sală Mare" KSV's dialog closed with OK unchanged, the document
// saved; the QD4 made the only word-clock master and Apply, the network read back and the devices' own name
// registers holding every name; the document saved as "Routa Sală – März.tnc", its name in the title bar; and the
// VTR08 named "Sală Mică" from the keyboard; a name typed for the "Sală Mare" KSV that it cannot keep, named whole
// by the alert that says so; and that KSV renamed "Στούντιο Β 🎙" from the keyboard, an emoji of two UTF-16 units
// among the keys, applied, its name record holding the name whole.
// Screenshots of each step stay in person-run/PatchbayNames.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CAudioAttrDlog.h"
#include "NodeViewIds.h"
#include "PPTypes.h"
#include "PatchbaySteps.h"
#include "RoutaAppCommands.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"

using namespace studiotest;

namespace {

using ByColour = std::map<std::uint32_t, std::string>;

const std::string kStage = "4c7e15f0000b0101";  // the KSV "Bühne Süd"
const std::string kHall = "4c7e15f0000b0102";   // the KSV "Sală Mare"
const std::string kQD4 = "4c7e15000000b0d4";
const std::string kVTR08 = "7a300800000b0001";

const std::string kBuhneSud = "B\xC3\xBChne S\xC3\xBC" "d";
const std::string kSalaMare = "Sal\xC4\x83 Mare";
const std::string kBuhneNord = "B\xC3\xBChne Nord";
const std::string kSalaMica = "Sal\xC4\x83 Mic\xC4\x83";
const std::string kKonzert = "Konzert M\xC3\xA4rz.tnc";
const std::string kRouta = "Routa Sal\xC4\x83 \xE2\x80\x93 M\xC3\xA4rz.tnc";
// "Στούντιο Β 🎙": Greek letters and U+1F399, a character beyond the first 65,536 (23 bytes of UTF-8).
const std::string kStudioB = "\xCE\xA3\xCF\x84\xCE\xBF\xCF\x8D\xCE\xBD\xCF\x84\xCE\xB9\xCE\xBF \xCE\x92 \xF0\x9F\x8E\x99";
// 32 bytes of UTF-8: one more than a KSV's name record keeps.
const std::string kTooLong = "Sal\xC4\x83 Mare Orgelempore Nord S\xC3\xBC" "d";

// A device's name register as the device answers a read of it: a KSV's name record (a header quadlet, a length
// byte, the text), a QD4's nickname field of the HAL EEPROM area in its boot parameters (NUL-ended).
std::string registerOf(const std::string& socket, const std::string& guid) {
    const std::uint64_t node = std::stoull(guid, nullptr, 16);
    if (guid == kQD4) {
        const std::vector<std::uint8_t> field =
            deviceBytes(socket, node, fwsim::hb7dev::bootAddress(fwsim::hb7dev::kBootHALArea + 4), 32);
        return std::string(field.begin(), std::find(field.begin(), field.end(), std::uint8_t{0}));
    }
    const std::vector<std::uint8_t> record = deviceBytes(
        socket, node,
        fwsim::ksv::spaceAddress(fwsim::ksv::kNodeControllerSpace, fwsim::ksv::kNicknameRecord), 36);
    return std::string(record.begin() + 5, record.begin() + 5 + record[4]);
}

class PatchbayNames : public PatchbaySteps<PatchbayNames> {
public:
    static std::string scenario() { return TARN_HALL_STUDIO_SCENARIO; }
    static constexpr std::size_t kFewestDevices = 4;

protected:
    std::string path(const std::string& name) { return person().home() + "/" + name; }
    static std::string nicknameOf(const Configuration& configuration, const std::string& guid) {
        const auto found = configuration.nicknames.find(guid);
        return found != configuration.nicknames.end() ? found->second : "<no device " + guid + ">";
    }
    // Opens the device's attribute dialog with a click on its box's icon.
    std::optional<XWindow> attributesOf(const std::string& guid) {
        const std::optional<NodeBox> box = person().scrollToBox(s_byColour, guid);
        if (!box) return std::nullopt;
        person().clickInBox(*box, nodeview::kAttributeArea);
        return person().newWindow(person().otherThanMain());
    }
    // Opens the device's attribute dialog and types `name` over its nickname as a person does (a click in the
    // Nickname field, Ctrl+A, the keys); the dialog, or none (with a failure saying which part did not happen).
    std::optional<XWindow> typeNickname(const std::string& guid, const std::string& name) {
        const std::optional<XWindow> dialog = attributesOf(guid);
        if (!dialog) {
            ADD_FAILURE() << "no attribute dialog for " << guid << ":\n" << person().windowList();
            return std::nullopt;
        }
        const PaneBox field = person().paneOnScreen(*dialog, person().panes().audioAttributes, CAudioAttrDlog::kNickname);
        person().x().click(field.centreX(), field.centreY());
        if (!person().x().waitUntil([&] { return person().x().focus() == dialog->id; }, kWindowMs)) {
            ADD_FAILURE() << "the attribute dialog did not take the keyboard";
            return std::nullopt;
        }
        person().x().pressKeys({kKeyControl, 'a'});
        person().x().typeText(name);
        if (!person().settle("typing the nickname")) return std::nullopt;
        shot("nickname-typed");
        return dialog;
    }

    static inline ByColour s_byColour;
    static inline bool s_renamed = false;  // the QD4 renamed "Bühne Nord" and the document saved
};

TEST_F(PatchbayNames, SavesUnderAGermanNameWhichTheTitleBarShows) {
    ASSERT_TRUE(person().save(path(kKonzert))) << "Ctrl+S wrote no document:\n" << person().windowList();
    s_byColour = PatchbayPerson::devicesByColour(path(kKonzert));
    ASSERT_EQ(s_byColour.size(), person().m_studio.size() + 1) << "the devices do not each have a colour of their own";
    EXPECT_TRUE(person().x().waitUntil([&] { return person().mainWindow().title == kKonzert; }, kWindowMs))
        << "the title bar shows \"" << person().mainWindow().title << "\"";
    const Configuration saved = Configuration::of(path(kKonzert));
    EXPECT_EQ(nicknameOf(saved, kStage), kBuhneSud);
    EXPECT_EQ(nicknameOf(saved, kHall), kSalaMare);
    shot("saved");
}

// The QD4's Nickname field selected whole with Ctrl+A and "Bühne Nord" typed, OK; the "Sală Mare" KSV's dialog
// opened and closed with OK, its name untouched; the document saved in place.
TEST_F(PatchbayNames, RenamesTheQD4TypingUmlautsAndKeepsTheNameMacRomanLacks) {
    NEEDS(!s_byColour.empty(), "SavesUnderAGermanNameWhichTheTitleBarShows");
    const std::optional<XWindow> dialog = typeNickname(kQD4, kBuhneNord);
    ASSERT_TRUE(dialog.has_value());
    ASSERT_TRUE(person().closeAttributeDialog(*dialog, msg_OK)) << "OK did not close the attribute dialog";

    const std::optional<XWindow> hall = attributesOf(kHall);
    ASSERT_TRUE(hall.has_value()) << "no attribute dialog for the KSV named " << kSalaMare;
    shot("hall-attributes");
    ASSERT_TRUE(person().closeAttributeDialog(*hall, msg_OK)) << "OK did not close the KSV's attribute dialog";

    ASSERT_TRUE(person().save(path(kKonzert))) << "Ctrl+S did not write the document again";
    const Configuration saved = Configuration::of(path(kKonzert));
    EXPECT_EQ(nicknameOf(saved, kQD4), kBuhneNord);
    EXPECT_EQ(nicknameOf(saved, kHall), kSalaMare);
    EXPECT_EQ(nicknameOf(saved, kStage), kBuhneSud);
    EXPECT_EQ(person().toldByRouta(m_since), std::vector<std::string>{});
    s_renamed = nicknameOf(saved, kQD4) == kBuhneNord;
}

// The QD4 chosen by a click on its body and made the only word-clock master from the Device menu; Apply. The
// network read back names every device as the document does, and each device's register holds its name.
TEST_F(PatchbayNames, AppliesAndEveryDeviceKeepsItsName) {
    NEEDS(s_renamed, "RenamesTheQD4TypingUmlautsAndKeepsTheNameMacRomanLacks");
    const std::optional<NodeBox> box = person().scrollToBox(s_byColour, kQD4);
    ASSERT_TRUE(box.has_value()) << "the QD4's box does not show";
    const PaneBox body = person().panes().freeBodySpot(*box);
    person().clickIn(body.centreX(), body.centreY());
    ASSERT_TRUE(person().chooseMenuItem(nodeview::cmd_Master)) << person().windowList();
    const std::size_t before = person().writesSoFar();
    const XImage now = person().picture();
    const PaneBox apply = person().mainPane(now, PatchbayPanes::applyButton());
    person().clickIn(apply.centreX(), apply.centreY());
    const bool named = person().handOffSays(
        before,
        [&](const Configuration& network) {
            return nicknameOf(network, kQD4) == kBuhneNord && nicknameOf(network, kHall) == kSalaMare &&
                   nicknameOf(network, kStage) == kBuhneSud;
        },
        kApplyMs);
    shot("applied");
    ASSERT_TRUE(named) << "the network read back after Apply names the devices otherwise:\n"
                       << readFile(person().handOff());
    ASSERT_TRUE(person().x().waitUntil(
        [&] { return !person().windowOf(person().routaPid(), PatchbayPerson::isWorking); }, kWindowMs));
    EXPECT_EQ(person().toldByRouta(m_since), std::vector<std::string>{}) << "Apply told the person something";
    EXPECT_EQ(registerOf(person().studioSocket(), kQD4), kBuhneNord);
    EXPECT_EQ(registerOf(person().studioSocket(), kHall), kSalaMare);
    EXPECT_EQ(registerOf(person().studioSocket(), kStage), kBuhneSud);
}

TEST_F(PatchbayNames, SavesAsANameMacRomanLacksWhichTheTitleBarShows) {
    NEEDS(!s_byColour.empty(), "SavesUnderAGermanNameWhichTheTitleBarShows");
    ASSERT_TRUE(person().saveThroughDialog([&] { person().chooseMenuItem(cmd_SaveAs); }, path(kRouta)))
        << "File > Save As... wrote no document:\n" << person().windowList();
    EXPECT_TRUE(person().x().waitUntil([&] { return person().mainWindow().title == kRouta; }, kWindowMs))
        << "the title bar shows \"" << person().mainWindow().title << "\"";
    shot("saved-as");
    const Configuration saved = Configuration::of(path(kRouta));
    EXPECT_EQ(nicknameOf(saved, kHall), kSalaMare);
    EXPECT_EQ(nicknameOf(saved, kStage), kBuhneSud);
}

// The VTR08's Nickname field given "Sală Mică" from the keyboard, a letter Mac Roman lacks among the keys; OK and
// Ctrl+S: the file names the device so.
TEST_F(PatchbayNames, TypesALetterMacRomanLacksIntoANickname) {
    NEEDS(!s_byColour.empty(), "SavesUnderAGermanNameWhichTheTitleBarShows");
    const std::optional<XWindow> dialog = typeNickname(kVTR08, kSalaMica);
    ASSERT_TRUE(dialog.has_value());
    ASSERT_TRUE(person().closeAttributeDialog(*dialog, msg_OK)) << "OK did not close the attribute dialog";
    ASSERT_TRUE(person().save(path(kRouta))) << "Ctrl+S did not write the document again";
    EXPECT_EQ(nicknameOf(Configuration::of(path(kRouta)), kVTR08), kSalaMica);
}

// "Sală Mare Orgelempore Nord Süd" typed into the "Sală Mare" KSV's Nickname field is more than the KSV keeps: OK
// brings the alert that says so, which names it whole, "ă" too; the dialog stays, and Cancel changes nothing.
TEST_F(PatchbayNames, TheAlertAboutATypedNameNamesItWhole) {
    NEEDS(!s_byColour.empty(), "SavesUnderAGermanNameWhichTheTitleBarShows");
    const std::optional<XWindow> dialog = typeNickname(kHall, kTooLong);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_FALSE(person().closeAttributeDialog(*dialog, msg_OK)) << "OK took a name the KSV cannot keep";
    const std::optional<XWindow> note = person().newWindow([&](const XWindow& w) { return person().isNote(w); });
    shot("name-too-long");
    ASSERT_TRUE(note.has_value()) << "no alert about the name:\n" << person().windowList();
    const std::vector<std::string> told = person().toldByRouta(m_since);
    ASSERT_EQ(told.size(), 1u) << testing::PrintToString(told);
    EXPECT_NE(told[0].find("\"" + kTooLong + "\""), std::string::npos) << told[0];
    ASSERT_TRUE(person().activate(*note));
    person().x().typeKey(kKeyReturn);
    ASSERT_TRUE(person().gone(*note)) << "Return did not acknowledge the alert";
    ASSERT_TRUE(person().closeAttributeDialog(*dialog, msg_Cancel)) << "Cancel did not close the attribute dialog";
    ASSERT_TRUE(person().settle("Cancel"));
    EXPECT_EQ(person().mainWindow().title, kRouta) << "Cancel left the document changed";
}

// The "Sală Mare" KSV's Nickname field given "Στούντιο Β 🎙" from the keyboard, Greek letters and a microphone
// beyond the first 65,536 characters (two UTF-16 units, one key); OK and Apply: the network read back and the KSV's
// own name record hold the name whole, the microphone too; Ctrl+S and the file names it so.
TEST_F(PatchbayNames, TypesAnEmojiIntoANicknameAndTheDeviceKeepsIt) {
    NEEDS(!s_byColour.empty(), "SavesUnderAGermanNameWhichTheTitleBarShows");
    const std::optional<XWindow> dialog = typeNickname(kHall, kStudioB);
    ASSERT_TRUE(dialog.has_value());
    ASSERT_TRUE(person().closeAttributeDialog(*dialog, msg_OK)) << "OK did not close the attribute dialog";
    const std::size_t before = person().writesSoFar();
    person().clickApply();
    const bool named = person().handOffSays(
        before, [&](const Configuration& network) { return nicknameOf(network, kHall) == kStudioB; }, kApplyMs);
    shot("applied");
    ASSERT_TRUE(named) << "the network read back after Apply names the KSV otherwise:\n"
                       << readFile(person().handOff());
    ASSERT_TRUE(person().x().waitUntil(
        [&] { return !person().windowOf(person().routaPid(), PatchbayPerson::isWorking); }, kWindowMs));
    EXPECT_EQ(registerOf(person().studioSocket(), kHall), kStudioB);
    ASSERT_TRUE(person().save(path(kRouta))) << "Ctrl+S did not write the document again";
    EXPECT_EQ(nicknameOf(Configuration::of(path(kRouta)), kHall), kStudioB);
}

}  // namespace
