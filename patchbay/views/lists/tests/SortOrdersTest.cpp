// The sort orders: byte-wise text order, fall-backs and tie-breaks, word clock rules on both sides, the connected
// rule of the peer-side orders (an unresolvable peer counts as unconnected), and the record forms' own
// connections.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CListConnectionView.h"
#include "ListModel.h"
#include "ListSortOrders.h"

using namespace listtest;

namespace {

using Info = CListConnectionView::CBasePlugInfo;

// Checks the list sort orders by handing comparators two plugs or row records, or by
// stable-sorting a small set and comparing the resulting plug order. A comparator answers true
// when its first argument goes ahead of its second, and the greater text or number usually goes
// ahead. The fixture builds the shared starting state: three devices with named audio plugs, word
// clock numbers 1 to 3 and the second device as master. Tests then rename or wire plugs before
// comparing.
class SortOrdersTest : public ::testing::Test {
protected:
    SortOrdersTest() : model({Device(1, "alpha"), Device(2, "beta"), Device(3, "gamma")}) {
        // Indices count from 0 but names from 1: model.AudioOut(0, 1) is alpha's "Out 2".
        for (std::size_t n = 0; n < 3; ++n) {
            for (std::uint32_t p = 0; p < 2; ++p) {
                model.AudioIn(n, p)->SetPlugName(patchbay_test::Text("In " + std::to_string(p + 1)));
                model.AudioOut(n, p)->SetPlugName(patchbay_test::Text("Out " + std::to_string(p + 1)));
            }
            model.Audio(n)->GetWClkNode()->SetWClockNo(static_cast<std::uint32_t>(n + 1));
        }
        // beta is the word-clock master.
        model.Audio(1)->GetWClkNode()->SetMaster(true);
    }
    // The sort must be stable, as tests rely on tied rows keeping their input order. A false
    // direction reverses the finished result, so tied rows turn round too, which swapping the
    // comparator's arguments would not do.
    template <typename Order, typename Row>
    static std::vector<Row> Sorted(std::vector<Row> rows, Order order, bool direction = true) {
        std::stable_sort(rows.begin(), rows.end(), order);
        if (!direction) std::reverse(rows.begin(), rows.end());
        return rows;
    }
    ListModel model;
};

// aFirst is the answer expected for the pair (a, b) in that order. The name becomes part of the
// test's name, so it must be unique and hold only letters and digits.
struct TextCase {
    const char* name;
    const char* a;
    const char* b;
    bool aFirst;
};

class TextOrders : public SortOrdersTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextOrders, CompareAsBytesGreaterFirst) {
    Nickname(model.AudioOut(0, 0), GetParam().a);
    Nickname(model.AudioOut(0, 1), GetParam().b);
    EXPECT_EQ(ComparePlugNickname(model.AudioOut(0, 0), model.AudioOut(0, 1)), GetParam().aFirst);
}

// In bytes 'a' is 0x61 and 'B' is 0x42, so "a" is the greater and goes first; ignoring case would
// turn that pair round. Equal texts must give false, since std::stable_sort needs a strict order.
const TextCase kTexts[] = {
    {"BetaBeforeAlpha", "beta", "alpha", true},
    {"AlphaAfterBeta", "alpha", "beta", false},
    {"LongerOfACommonPrefixFirst", "alpha2", "alpha", true},
    {"PrefixAfterTheLongerText", "alpha", "alpha2", false},
    {"LowerCaseBeforeUpperCase", "a", "B", true},
    {"EqualTextsNeitherFirst", "same", "same", false},
};
INSTANTIATE_TEST_SUITE_P(Texts, TextOrders, ::testing::ValuesIn(kTexts),
                         [](const ::testing::TestParamInfo<TextCase>& param) { return std::string(param.param.name); });

TEST_F(SortOrdersTest, EmptyNicknamesSortByPlugNames) {
    EXPECT_TRUE(ComparePlugNickname(model.AudioOut(0, 1), model.AudioOut(0, 0))) << "Out 2 before Out 1";
    // Beta's "Out 1" now has the nickname "Out 2", the same text alpha's second output falls back
    // to, so neither goes ahead.
    Nickname(model.AudioOut(1, 0), "Out 2");
    EXPECT_FALSE(ComparePlugNickname(model.AudioOut(0, 1), model.AudioOut(1, 0)));
    EXPECT_FALSE(ComparePlugNickname(model.AudioOut(1, 0), model.AudioOut(0, 1))) << "a plug name ties a nickname";
}

TEST_F(SortOrdersTest, ModuleNicknameTiesBreakOnPlugNicknames) {
    // Gamma now shares alpha's module nickname, so the plugs decide. They have no nicknames, which
    // leaves "Out 2" ahead of "Out 1".
    model.At(2)->SetNickname(patchbay_test::Text("alpha"));
    EXPECT_TRUE(CompAudioModuleNickname(model.AudioOut(2, 1), model.AudioOut(0, 0)));
    EXPECT_FALSE(CompAudioModuleNickname(model.AudioOut(2, 0), model.AudioOut(0, 1)));
    // The plug texts alone would put alpha's "Out 2" first; the differing module nicknames decide
    // before them.
    EXPECT_TRUE(CompAudioModuleNickname(model.AudioOut(1, 0), model.AudioOut(0, 1))) << "beta before alpha";
    EXPECT_TRUE(CompMIDIModuleNickname(model.MIDIOut(1, 0), model.MIDIOut(0, 0)));
}

TEST_F(SortOrdersTest, SortingInputsByWordClockPutsTheMastersLast) {
    const std::vector<CTarnBasePlug*> inputs = {model.AudioIn(0, 0), model.AudioIn(1, 0), model.AudioIn(2, 0)};
    // By number alone the order would be 3, 2, 1. Beta, number 2, is master and drops behind,
    // leaving 3, 1, then beta.
    EXPECT_EQ(Sorted(inputs, CompAudioWordClock),
              (std::vector<CTarnBasePlug*>{model.AudioIn(2, 0), model.AudioIn(0, 0), model.AudioIn(1, 0)}));
}

TEST_F(SortOrdersTest, PeerWordClockPutsRowsFeedingTheMasterRightAfterTheUnconnected) {
    model.Wire(model.AudioOut(0, 0), 2, 0);  // alpha 1 -> gamma
    model.Wire(model.AudioOut(2, 0), 1, 0);  // gamma 1 -> beta, the master
    const std::vector<CTarnBasePlug*> outputs = {model.AudioOut(0, 0), model.AudioOut(2, 0), model.AudioOut(0, 1)};
    // The peer's clock decides, not the row's own: gamma's row feeds the master and precedes
    // alpha's, whose peer is gamma. On the peer side a master goes ahead of other clocks, the
    // reverse of the own-side order.
    EXPECT_EQ(Sorted(outputs, CompAudioConnWC),
              (std::vector<CTarnBasePlug*>{model.AudioOut(0, 1), model.AudioOut(2, 0), model.AudioOut(0, 0)}));
}

TEST_F(SortOrdersTest, AConnectionWhosePeerIsUnknownSortsAsUnconnected) {
    model.Wire(model.AudioOut(0, 0), 2, 1);
    // The record is added directly because the model's devices are only 1 to 3. The plug therefore
    // has a connection record but no peer to take a name from.
    patchbay_test::AddRecord(*model.AudioOut(1, 0), 99, 0);  // names a device the manager does not know
    EXPECT_TRUE(CompAudioConnPlugNickname(model.AudioOut(1, 0), model.AudioOut(0, 0)));
    EXPECT_FALSE(CompAudioConnPlugNickname(model.AudioOut(0, 0), model.AudioOut(1, 0)));
    EXPECT_FALSE(CompAudioConnPlugNickname(model.AudioOut(1, 0), model.AudioOut(0, 1))) << "two unconnected tie";
}

TEST_F(SortOrdersTest, RowsOfOneOutputSortByTheirOwnDestinations) {
    model.Wire(model.AudioOut(0, 0), 1, 0);  // to beta In 1
    model.Wire(model.AudioOut(0, 0), 2, 1);  // to gamma In 2
    // The second field is the index into the plug's connections, so it follows the order of the
    // Wire calls above: 0 is beta, 1 is gamma.
    const Info toBeta{model.AudioOut(0, 0), 0};
    const Info toGamma{model.AudioOut(0, 0), 1};
    EXPECT_TRUE(CListConnectionView::CompAudioConnModNickname(toGamma, toBeta));
    EXPECT_FALSE(CListConnectionView::CompAudioConnModNickname(toBeta, toGamma));
    EXPECT_TRUE(CListConnectionView::CompAudioConnPlugNickname(toGamma, toBeta)) << "In 2 before In 1";
    EXPECT_FALSE(CompAudioConnPlugNickname(model.AudioOut(0, 0), model.AudioOut(0, 0)))
        << "the plug form sees the first connection only";
}

TEST_F(SortOrdersTest, RatesAndVendorsSortDescending) {
    model.Audio(0)->SetCurrentFs(44100);
    model.Audio(1)->SetCurrentFs(96000);
    model.Audio(1)->SetVendorName(patchbay_test::Text("Velmor"));
    model.Audio(0)->SetVendorName(patchbay_test::Text("Acme"));
    EXPECT_TRUE(CompAudioFormat(model.AudioOut(1, 0), model.AudioOut(0, 0)));
    EXPECT_TRUE(CompAudioVendorName(model.AudioOut(1, 0), model.AudioOut(0, 0)));
    // Both rows are outputs of gamma, so their own rate and vendor would tie; only the
    // destinations, alpha and beta, can separate them.
    model.Wire(model.AudioOut(2, 0), 0, 0);
    model.Wire(model.AudioOut(2, 1), 1, 0);
    EXPECT_TRUE(CompAudioConnFormat(model.AudioOut(2, 1), model.AudioOut(2, 0)));
    EXPECT_TRUE(CompAudioConnVendorName(model.AudioOut(2, 1), model.AudioOut(2, 0)));
}

TEST_F(SortOrdersTest, MIDIFormatsKeepNodeOrderThenReverse) {
    model.Wire(model.MIDIOut(1, 0), 2, 0);
    // An index of -1 marks a row without a connection. The connected row stands in the middle so
    // that a sort which moves it shows.
    const std::vector<Info> rows = {{model.MIDIOut(0, 0), -1}, {model.MIDIOut(1, 0), 0}, {model.MIDIOut(0, 1), -1}};
    const auto plugs = [](const std::vector<Info>& infos) {
        std::vector<CTarnBasePlug*> out;
        for (const Info& info : infos) out.push_back(info.plug);
        return out;
    };
    // These rows all tie under this order, so the sorted list equals the input and the reversed
    // one is its exact mirror.
    EXPECT_EQ(plugs(Sorted(rows, CListConnectionView::CompMIDIFormat)), plugs(rows));
    EXPECT_EQ(plugs(Sorted(rows, CListConnectionView::CompMIDIFormat, false)),
              (std::vector<CTarnBasePlug*>{model.MIDIOut(0, 1), model.MIDIOut(1, 0), model.MIDIOut(0, 0)}));
    EXPECT_EQ(plugs(Sorted(rows, CListConnectionView::CompMIDIConnFormat)),
              (std::vector<CTarnBasePlug*>{model.MIDIOut(0, 0), model.MIDIOut(0, 1), model.MIDIOut(1, 0)}))
        << "unconnected rows first, each group in node order";
}

}  // namespace
