// Message boxes through the answerer, the message list and the language rule of resource numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Answerer.h"
#include "BidiIsolation.h"
#include "ModelBuilder.h"
#include "NumberedWords.h"
#include "PatchbayMessages.h"
#include "PatchbayResourceIds.h"
#include "Script.h"
#include "TarnAlertLists.h"
#include "TarnDrawnConnections.h"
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
         message + "\rKeys (KSV Device, GUID 4c7e15f000077001)"},
        {"AModelNameAnotherShows",
         {{.guid = 0x4c7e15000a127001, .module = "ZK16", .nickname = ""},
          {.guid = 0x4c7e15000a127002, .module = "ZK16", .nickname = "ZK16"}},
         message + "\rZK16 (GUID 4c7e15000a127001)"},
        {"ANameBeyondMacRoman", {{.guid = 1, .module = "RJ6", .nickname = "Sal\xC4\x83 Mare"}},
         message + "\rSal\xC4\x83 Mare"},
        {"ANameOfMacRomanLetters", {{.guid = 1, .module = "QD4", .nickname = "B\xC3\xBChne S\xC3\xBC" "d \xE2\x80\x93 Ost"}},
         message + "\rB\xC3\xBChne S\xC3\xBC" "d \xE2\x80\x93 Ost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::answerer::reset();
        CTarnAppMgr manager;
        GiveTree(manager, {c.devices});
        manager.ReportErrorWidthModuleName(16, manager.SearchAudioNode(c.devices.front().guid));
        EXPECT_EQ(platform::WithoutIsolation(Only().text), c.shown);
        EXPECT_EQ(Only().icon, platform::AlertIcon::Note);
        manager.ReleaseEnablerCtrl();
    }
    platform::answerer::reset();
    CTarnAppMgr manager;
    manager.ReportErrorWidthModuleName(16, nullptr);
    EXPECT_EQ(Only().text, message);
}

// The lines of an alert's text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find('\r'); end != std::string::npos; end = text.find('\r', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Characters, as an alert counts them.
std::size_t Characters(const std::string& text) { return TarnAlertLength(text); }

// An alert holds 255 characters. A text longer than that ends with its last whole word that fits and an ellipsis,
// never with part of a word.
TEST_F(PatchbayMessageBoxes, ATextLongerThanAnAlertHoldsEndsWithAWholeWord) {
    TarnMessageBox(tarn_test::numberedWords("word", 400), 0x30);
    // " word37" would take the text past 254 characters, and the ellipsis with it past the alert.
    EXPECT_EQ(Only().text,
              "word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 word11 word12 word13 word14 word15 "
              "word16 word17 word18 word19 word20 word21 word22 word23 word24 word25 word26 word27 word28 word29 "
              "word30 word31 word32 word33 word34 word35 word36\xE2\x80\xA6");
}

// The text with every `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// A word of four characters as a person counts them, in several scripts.
const struct FourCharacterWord {
    const char* why;
    std::string word;
} kFourCharacterWords[] = {
    {"a letter beyond Mac Roman", "Sal\xC4\x83"},
    {"a Cyrillic letter with its combining acute", "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8"},  // "Ре́жи"
    {"a character beyond the first 65,536", "Sal\xF0\x9F\x8E\x99"},
    {"right-to-left letters with their points", "\xD7\xA9\xD7\x81\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D"},
};

// Letters beyond ASCII count one character each, a letter with its marks and a character of two UTF-16 units
// too: the text is cut where the same text in ASCII letters is, and keeps every character it shows whole.
TEST_F(PatchbayMessageBoxes, ALongTextIsCutByCharactersNotBytes) {
    // Far more words than an alert holds, in every script.
    constexpr std::size_t kBytes = 2000;
    TarnMessageBox(tarn_test::numberedWords("Sala", kBytes), 0x30);
    const std::string ascii = Only().text;
    for (const FourCharacterWord& c : kFourCharacterWords) {
        platform::answerer::reset();
        TarnMessageBox(tarn_test::numberedWords(c.word, kBytes), 0x30);
        EXPECT_EQ(Replaced(Only().text, c.word, "Sala"), ascii) << c.why;
        EXPECT_EQ(Characters(c.word), 4u) << c.why;
    }
}

// A name shortened in its middle so that an alert keeps the rest of its text keeps its characters whole: a letter
// goes with its marks or stays with them, an emoji is kept or left whole.
TEST_F(PatchbayMessageBoxes, AShortenedNameKeepsWholeCharacters) {
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string director = "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8";  // "Ре́жи"
    const std::string microphone = "\xF0\x9F\x8E\x99";
    struct Case {
        const char* why;
        std::string name;
        std::string shortened;  // to 7 characters
    };
    const Case cases[] = {
        {"ASCII", "SalaSalaSala", "Sal" + ellipsis + "ala"},
        {"a letter with its combining acute", director + director + director,
         "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6" + ellipsis + "\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8"},
        {"a character beyond the first 65,536", "ab" + microphone + "defgh" + microphone + "j",
         "ab" + microphone + ellipsis + "h" + microphone + "j"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TarnShortenedName(c.name, 7), c.shortened) << c.why;
        EXPECT_EQ(Characters(TarnNameBeside(c.name, kTarnAlertCharacters - 7)), 7u) << c.why;
    }
}

// A list longer than an alert holds (the connections Apply could not make, the devices a change leaves out) shows
// as many whole items as fit, and below them how many more there are: the person learns every item or their
// number, never part of one.
TEST_F(PatchbayMessageBoxes, AListLongerThanAnAlertHoldsShowsWholeItemsAndHowManyMore) {
    std::vector<std::string> items;
    for (int i = 1; i <= 30; ++i) {
        items.push_back("QD4 Audio Out" + std::to_string(i) + " -> Streaming Driver Audio In" + std::to_string(i + 12) +
                        ": Streaming Driver has no such input.");
    }
    struct Alert {
        const char* what;
        std::function<void()> tell;
        std::size_t shown;  // the whole items that fit below the heading
    };
    const Alert alerts[] = {
        {"the connections Apply could not make", [&] { TellConnections(103, items); }, 1},
        {"the devices a rate leaves out", [&] {
             std::vector<NodeDesc> devices;
             for (std::uint64_t guid = 1; guid <= 30; ++guid) {
                 devices.push_back({.guid = guid, .module = "Rack", .nickname = "Rack number " + std::to_string(guid)});
             }
             CTarnAppMgr manager;
             GiveTree(manager, {devices});
             std::vector<CTarnBaseNode*> nodes;
             for (std::uint64_t guid = 1; guid <= 30; ++guid) nodes.push_back(manager.SearchAudioNode(guid));
             CTarnAppMgr::ReportWithNodeNames(16, nodes, 0x40);
             items.clear();
             for (std::uint64_t guid = 1; guid <= 30; ++guid) items.push_back("Rack number " + std::to_string(guid));
             manager.ReleaseEnablerCtrl();
         },
         13},
    };
    for (const auto& [what, tell, shownItems] : alerts) {
        SCOPED_TRACE(what);
        platform::answerer::reset();
        tell();
        const std::string shown = platform::WithoutIsolation(Only().text);
        EXPECT_LE(Characters(shown), kTarnAlertCharacters);
        const std::vector<std::string> lines = Lines(shown);
        // The heading, whole items in their order, and the count of the rest.
        ASSERT_EQ(lines.size(), shownItems + 2) << shown;
        for (std::size_t n = 0; n < shownItems; ++n) EXPECT_EQ(lines[n + 1], items[n]) << shown;
        EXPECT_EQ(lines.back(), "...and " + std::to_string(items.size() - shownItems) + " more not shown.") << shown;
    }
}

// Two lists in one alert (the file's devices not on the network, the network's not in the file): every heading
// shows, the first list's items come first, and each list says how many of its own are not shown.
TEST_F(PatchbayMessageBoxes, TwoListsInOneAlertEachSayHowManyOfTheirsAreNotShown) {
    const auto devices = [](const char* model, int count) {
        std::vector<std::string> named;
        for (int i = 1; i <= count; ++i) {
            named.push_back(std::string(model) + " (GUID 4c7e1500000a0d" + std::to_string(i) + ")");
        }
        return named;
    };
    const std::string absent = "These devices of the file are not on the network:";
    const std::string added = "These devices on the network are not in the file:";
    const std::string text = TarnAlertListsText({{absent, devices("QD4", 6)}, {added, devices("RJ6", 6)}});
    EXPECT_LE(Characters(text), kTarnAlertCharacters);
    const std::vector<std::string> lines = Lines(text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), absent);
    const auto heading = std::find(lines.begin(), lines.end(), added);
    ASSERT_NE(heading, lines.end()) << text;
    const std::vector<std::string> first(lines.begin() + 1, heading);
    const std::vector<std::string> second(heading + 1, lines.end());
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    const std::size_t firstShown = first.size() - 1;
    EXPECT_EQ(first.back(), "...and " + std::to_string(6 - firstShown) + " more not shown.") << text;
    for (std::size_t i = 0; i < firstShown; ++i) EXPECT_EQ(first[i], devices("QD4", 6)[i]);
    EXPECT_EQ(second.back(), "...and " + std::to_string(6 - (second.size() - 1)) + " more not shown.") << text;
    // Lists that fit are shown whole.
    EXPECT_EQ(TarnAlertListsText({{absent, devices("QD4", 1)}, {added, devices("RJ6", 1)}}),
              absent + "\r" + devices("QD4", 1)[0] + "\r" + added + "\r" + devices("RJ6", 1)[0]);
}

// The note a file opens with names every device: what its message has no room for, the explanation below names, under
// the list's heading, and the message's count says they are below. Where even the explanation cannot hold them all,
// it counts the rest as the message does; a list the message holds whole is not repeated.
TEST_F(PatchbayMessageBoxes, ItemsTheMessageHasNoRoomForAreNamedInTheExplanation) {
    const auto devices = [](const char* model, int first, int count) {
        std::vector<std::string> named;
        for (int i = first; i < first + count; ++i) named.push_back(std::string(model) + " (GUID 4c7e1500000a0d" +
                                                                    std::to_string(10 + i) + ")");
        return named;
    };
    const std::string absent = "These devices of the file are not on the network:";
    const std::string added = "These devices on the network are not in the file:";
    struct Case {
        const char* what;
        int absentCount;
        int addedCount;
    };
    for (const Case& c : {Case{"a few more than the message holds", 8, 1}, Case{"more than both hold", 30, 1}}) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> first = devices("QD4", 0, c.absentCount);
        const std::vector<std::string> second = devices("RJ6", 50, c.addedCount);
        const TarnAlertText text = TarnAlertListsExplained({{absent, first}, {added, second}});
        EXPECT_LE(Characters(text.message), kTarnAlertCharacters);
        EXPECT_LE(Characters(text.explanation), kTarnAlertCharacters);
        const std::vector<std::string> message = Lines(text.message);
        const std::vector<std::string> below = Lines(text.explanation);
        ASSERT_FALSE(message.empty());
        ASSERT_FALSE(below.empty());
        EXPECT_EQ(message.front(), absent);
        EXPECT_EQ(below.front(), absent) << "the explanation does not say which list it goes on with";
        const auto heading = std::find(message.begin(), message.end(), added);
        ASSERT_NE(heading, message.end()) << text.message;
        EXPECT_EQ(std::vector<std::string>(heading + 1, message.end()), second) << "a list held whole is cut";
        const std::size_t inMessage = static_cast<std::size_t>(heading - message.begin()) - 2;
        EXPECT_EQ(*(heading - 1), "...and " + std::to_string(first.size() - inMessage) + " more below.");
        // Every device of the list, in order: in the message, then below; a count for what neither holds.
        std::vector<std::string> named(message.begin() + 1, message.begin() + 1 + static_cast<std::ptrdiff_t>(inMessage));
        const bool allBelow = below.back() == first.back();
        named.insert(named.end(), below.begin() + 1, allBelow ? below.end() : below.end() - 1);
        if (c.absentCount == 8) {
            EXPECT_EQ(named, first) << text.message << "\n--\n" << text.explanation;
        } else {
            ASSERT_FALSE(allBelow);
            EXPECT_EQ(named, std::vector<std::string>(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(named.size())));
            EXPECT_EQ(below.back(), "...and " + std::to_string(first.size() - named.size()) + " more not shown.");
        }
    }
    // Lists the message holds whole leave nothing to explain.
    EXPECT_EQ(TarnAlertListsExplained({{absent, devices("QD4", 0, 1)}}).explanation, "");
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
