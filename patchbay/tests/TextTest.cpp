// The model's texts are the UTF-8 that files, the enabler and the devices hold: cut only between characters, and
// shown in the framework's Mac Roman with "?" for what it lacks. (How much of a nickname each device keeps is
// judged in the devices' memory: patchbay/document/tests/PatchbayNicknameLimitsTest.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "Answerer.h"
#include "Characters.h"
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
    struct Case {
        const char* why;
        std::string text;
        std::string kept;
    };
    const std::string a253(253, 'a');
    const std::string a254(254, 'a');
    const Case cases[] = {
        // "ă": its second byte would be the 256th.
        {"no cut inside a two-byte letter", a254 + "\xC4\x83" "tail", a254},
        {"a two-byte letter that fits is kept", a253 + "\xC4\x83" "tail", a253 + "\xC4\x83"},
        // "e" and U+0301: the letter fits, its accent would be the 256th and 257th bytes.
        {"no cut between a letter and its accent", a254 + "e\xCC\x81" "tail", a254},
        // "क्ष" (ka, virama, ssa): ka and its virama fit, ssa does not.
        {"no cut inside a Devanagari conjunct", std::string(249, 'a') + "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7",
         std::string(249, 'a')},
        {"a text that fits stays whole", a254 + "e", a254 + "e"},
    };
    for (const Case& c : cases) {
        char* copy = DupXMLstr(c.text.c_str());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(std::string(copy), c.kept) << c.why;
        delete[] copy;
    }
}

TEST(ModelText, NamesShowInMacRomanWithAQuestionMarkForWhatItLacks) {
    EXPECT_EQ(TarnMacRomanOf(kRackBSud), "Rack B \xD0 S\x9F" "d");
    EXPECT_EQ(TarnMacRomanOf(kSalaMare), "Sal? Mare");
    EXPECT_EQ(TarnUTF8OfMacRoman("Rack B \xD0 S\x9F" "d"), kRackBSud);
}

TEST(ModelText, FirstCharactersNeverSplitOne) {
    EXPECT_EQ(platform::FirstCharacters(kSalaMare, 4), "Sal\xC4\x83");
    EXPECT_EQ(platform::FirstCharacters(kSalaMare, 3), "Sal");
    EXPECT_EQ(platform::FirstCharacters(kSalaMare, 99), kSalaMare);
    EXPECT_EQ(platform::CharacterCount(kSalaMare), 9u);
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
