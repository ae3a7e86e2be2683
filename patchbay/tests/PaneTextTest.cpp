// A model text in a pane: the UTF-8 the model keeps, and a name that is not UTF-8 (Mac Roman, as an older program
// may have written it to a device or a file) read as Mac Roman, so that its letters show and none is lost.
#include <gtest/gtest.h>

#include <string>

#include "LCaption.h"
#include "TarnPaneText.h"

namespace patchbay_test {
namespace {

struct PaneCase {
    const char* name;
    std::string text;      // the model's
    std::string shown;     // what the pane holds, as UTF-8
    std::string macRoman;  // its Mac Roman descriptor
};

const PaneCase kPaneCases[] = {
    {"UTF8", "B\xC3\xBChne S\xC3\xBC" "d", "B\xC3\xBChne S\xC3\xBC" "d", "B\x9Fhne S\x9F" "d"},
    {"NotUTF8IsMacRoman", "B\x9Fhne S\x9F" "d", "B\xC3\xBChne S\xC3\xBC" "d", "B\x9Fhne S\x9F" "d"},
    {"LettersMacRomanLacks", "Sal\xC4\x83 Mare", "Sal\xC4\x83 Mare", "Sal? Mare"},
};

class PaneText : public testing::TestWithParam<PaneCase> {};

TEST_P(PaneText, ShowsEveryLetterOfTheName) {
    const PaneCase& c = GetParam();
    LCaption caption(SPaneInfo{}, "");
    TarnSetPaneText(caption, c.text);
    EXPECT_EQ(TarnPaneText(caption), c.shown);
    Str255 descriptor = {0};
    caption.GetDescriptor(descriptor);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(descriptor + 1), descriptor[0]), c.macRoman);
}

INSTANTIATE_TEST_SUITE_P(Cases, PaneText, testing::ValuesIn(kPaneCases),
                         [](const testing::TestParamInfo<PaneCase>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace patchbay_test
