// Message boxes through the answerer, the message list and the language rule of resource numbers.
#include <gtest/gtest.h>

#include <cstring>

#include "Answerer.h"
#include "ModelBuilder.h"
#include "PatchbayMessages.h"
#include "PatchbayResourceIds.h"
#include "Script.h"
#include "TarnMessageBox.h"
#include "TarnResources.h"

namespace patchbay_test {
namespace {

class PatchbayMessageBoxes : public testing::Test {
protected:
    PatchbayMessageBoxes() {
        platform::answerer::reset();
        TarnForgetResources();
        EXPECT_TRUE(RegisterPatchbayMessages());
    }
    ~PatchbayMessageBoxes() override {
        platform::answerer::reset();
        TarnForgetResources();
    }
    static const platform::Question& Only() {
        EXPECT_EQ(platform::answerer::asked().size(), 1u);
        return platform::answerer::asked().back();
    }
};

TEST_F(PatchbayMessageBoxes, TheStyleIconBitsChooseTheAlert) {
    struct Case {
        UInt16 style;
        platform::AlertIcon icon;
    };
    for (const Case& c : {Case{0x10, platform::AlertIcon::Stop}, Case{0x30, platform::AlertIcon::Caution},
                          Case{0x40, platform::AlertIcon::Note}, Case{0, platform::AlertIcon::Note},
                          Case{0x31, platform::AlertIcon::Caution}, Case{0x20, platform::AlertIcon::Note}}) {
        platform::answerer::reset();
        AfxMessageBox(40, c.style, 0);
        EXPECT_EQ(Only().icon, c.icon) << c.style;
        EXPECT_EQ(Only().text, PatchbayMessageTexts()[39]);
        EXPECT_EQ(Only().detail, "");
        ASSERT_EQ(Only().choices.size(), 1u);
        EXPECT_EQ(Only().choices[0].text, "OK");
    }
}

TEST_F(PatchbayMessageBoxes, ConfirmAnswersTheButtonPressed) {
    platform::answerer::queue(platform::Answer::button(1));
    EXPECT_EQ(AfxMessageBoxConfirm(84, 0x30, 0), 2);
    ASSERT_EQ(Only().choices.size(), 2u);
    EXPECT_EQ(Only().choices[1].text, "Cancel");
    EXPECT_EQ(Only().icon, platform::AlertIcon::Caution);
    platform::answerer::queue(platform::Answer::button(0));
    EXPECT_EQ(AfxMessageBoxConfirm(84, 0x30, 0), 1);
}

// An alert names a device as its box does: by its nickname, by its model name where it has none. Where another
// device of the network shows the same name, the model name (unless the name is the model's) and the GUID follow.
TEST_F(PatchbayMessageBoxes, AnErrorReportNamesTheDeviceAsItsBoxDoes) {
    struct Case {
        const char* name;
        std::vector<NodeDesc> devices;  // the first is reported
        std::string shown;
    };
    const std::string message = PatchbayMessageTexts()[15];
    const Case cases[] = {
        {"ItsNickname", {{.guid = 0x4c7e15f000077001, .module = "KSV Device", .nickname = "Keys Rack"}},
         message + "\rKeys Rack"},
        {"ItsModelWithoutANickname", {{.guid = 1, .module = "Rack", .nickname = ""}}, message + "\rRack"},
        {"ANameAnotherShows",
         {{.guid = 0x4c7e15f000077001, .module = "KSV Device", .nickname = "Keys"},
          {.guid = 0x4c7e15000a127002, .module = "ZK16", .nickname = "Keys"}},
         message + "\rKeys (KSV Device, 4c7e15f000077001)"},
        {"AModelNameAnotherShows",
         {{.guid = 0x4c7e15000a127001, .module = "ZK16", .nickname = ""},
          {.guid = 0x4c7e15000a127002, .module = "ZK16", .nickname = "ZK16"}},
         message + "\rZK16 (4c7e15000a127001)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::answerer::reset();
        CTarnAppMgr manager;
        GiveTree(manager, {c.devices});
        manager.ReportErrorWidthModuleName(16, manager.SearchAudioNode(c.devices.front().guid));
        EXPECT_EQ(Only().text, c.shown);
        EXPECT_EQ(Only().icon, platform::AlertIcon::Note);
        manager.ReleaseEnablerCtrl();
    }
    platform::answerer::reset();
    CTarnAppMgr manager;
    manager.ReportErrorWidthModuleName(16, nullptr);
    EXPECT_EQ(Only().text, message);
}

TEST(PatchbayResourceNumbers, AJapaneseSystemAddsTenThousandToLocalisedNumbersOnly) {
    const PatchbayResourceIds english = PatchbayResourceIdsFor(langEnglish);
    const PatchbayResourceIds japanese = PatchbayResourceIdsFor(langJapanese);
    EXPECT_EQ(english.STR_LanguageType, 128);
    EXPECT_EQ(english.PPob_TarnPbMainWind, 1000);
    EXPECT_EQ(english.rMENU_DeleteNode, 502);
    EXPECT_EQ(japanese.STR_LanguageType, 10128);
    EXPECT_EQ(japanese.PPob_TarnPbMainWind, 11000);
    EXPECT_EQ(japanese.GET_CONNECTED_PLUG_ID, 14010);
    EXPECT_EQ(PatchbayResourceIdsFor(langFrench).CONFIRM_SAVE_ID, 3004);
    EXPECT_EQ(PPob_Splash, 5308);
    EXPECT_EQ(PPob_MessageDialog, 20000);
}

}  // namespace
}  // namespace patchbay_test
