// The model's texts are the UTF-8 that files, the enabler and the devices hold: cut only between characters, and
// shown in the framework's Mac Roman with "?" for what it lacks. (How much of a nickname each device keeps is
// judged in the devices' memory: patchbay/document/tests/PatchbayNicknameLimitsTest.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "Answerer.h"
#include "PatchbayMessages.h"
#include "TarnMessageBox.h"
#include "TarnResources.h"
#include "TarnText.h"

namespace patchbay_test {
namespace {

// "ă" is two bytes of UTF-8 and has no Mac Roman byte; "ü" and "–" have one.
const std::string kSalaMare = "Sal\xC4\x83 Mare";
const std::string kRackBSud = "Rack B \xE2\x80\x93 S\xC3\xBC" "d";

TEST(ModelText, ACopyLongerThanTheBufferIsCutBetweenCharacters) {
    // 254 bytes of "a", then "ă": its second byte would be the 256th.
    const std::string text = std::string(254, 'a') + "\xC4\x83" + "tail";
    char* copy = DupXMLstr(text.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(copy), std::string(254, 'a'));
    delete[] copy;
    // One byte less and the character fits whole.
    const std::string fits = std::string(253, 'a') + "\xC4\x83" + "tail";
    copy = DupXMLstr(fits.c_str());
    EXPECT_EQ(std::string(copy), std::string(253, 'a') + "\xC4\x83");
    delete[] copy;
}

TEST(ModelText, NamesShowInMacRomanWithAQuestionMarkForWhatItLacks) {
    EXPECT_EQ(TarnMacRomanOf(kRackBSud), "Rack B \xD0 S\x9F" "d");
    EXPECT_EQ(TarnMacRomanOf(kSalaMare), "Sal? Mare");
    EXPECT_EQ(TarnUTF8OfMacRoman("Rack B \xD0 S\x9F" "d"), kRackBSud);
}

TEST(ModelText, FirstCharactersNeverSplitOne) {
    EXPECT_EQ(TarnFirstCharacters(kSalaMare, 4), "Sal\xC4\x83");
    EXPECT_EQ(TarnFirstCharacters(kSalaMare, 3), "Sal");
    EXPECT_EQ(TarnFirstCharacters(kSalaMare, 99), kSalaMare);
    EXPECT_EQ(TarnCharacterCount(kSalaMare), 9u);
}

// The message list registered, the answerer recording.
class WithMessages : public testing::Test {
protected:
    WithMessages() {
        platform::answerer::reset();
        TarnForgetResources();
        EXPECT_TRUE(RegisterPatchbayMessages());
    }
    ~WithMessages() override {
        platform::answerer::reset();
        TarnForgetResources();
    }
};

TEST_F(WithMessages, MessagesPutTogetherWithNamesShowBothWhole) {
    // The message list keeps its texts in Mac Roman; a name beside one stays the name it is.
    const std::string text = TarnMessageText(116) + " " + kRackBSud;
    EXPECT_EQ(text.substr(text.size() - kRackBSud.size()), kRackBSud);
    TarnMessageBox(text, 0x30);
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    EXPECT_NE(platform::answerer::asked()[0].text.find("Save As Template\xE2\x80\xA6"), std::string::npos);
    EXPECT_NE(platform::answerer::asked()[0].text.find(kRackBSud), std::string::npos);
}

}  // namespace
}  // namespace patchbay_test
