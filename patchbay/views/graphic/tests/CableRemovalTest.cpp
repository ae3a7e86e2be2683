// Selecting a cable with a click, removing it from its context menu or with the Delete key: what is posted to
// the main window, what the person is asked, and what is redrawn.
#include <gtest/gtest.h>

#include <QRegion>
#include <memory>
#include <vector>

#include "Answerer.h"
#include "GraphicPanelTestSupport.h"
#include "Menus.h"
#include "PatchbayResourceIds.h"
#include "TarnAudioNode.h"
#include "TarnMessageBox.h"
#include "TarnQuickDrawQt.h"

namespace {

using graphictest::PanelFixture;
namespace answerer = platform::answerer;

class CableRemovalTest : public PanelFixture<CGUIAudioView> {
protected:
    void SetUp() override {
        PanelFixture<CGUIAudioView>::SetUp();
        device = graphictest::MakeDevice(0x2000, 4, 4);
        LayOutAreas();
        // A single cable along y = 200 and a group cable of two pairs along y = 300.
        single = Add({{150, 200}, {450, 200}}, 1);
        group = Add({{150, 300}, {450, 300}}, 2);
        panel->SetConnectionList(&list);
        map = std::make_unique<CConnectionMap>(CPoint{graphictest::kPanelWidth, graphictest::kPanelHeight}, list);
        panel->SetConnectionsMap(map.get());
    }

    CConnection* Add(std::vector<CPoint> route, std::uint32_t pairs) {
        auto cable = std::make_unique<CConnection>();
        for (std::uint32_t i = 0; i < pairs; ++i) {
            cable->m_OutputPlugs.push_back(device->GetAudioNode()->GetAudioOut(i + 1));
            cable->m_InputPlugs.push_back(device->GetAudioNode()->GetAudioIn(i));
        }
        cable->m_Points = std::move(route);
        cables.push_back(std::move(cable));
        list.push_back(cables.back().get());
        return cables.back().get();
    }

    void Select(CConnection* cable) {
        pptest::ClickAt(window, 300, cable == single ? 200 : 300);
        ASSERT_EQ(panel->GetSelectedCable(), cable);
    }

    std::unique_ptr<CTarnNodeList> device;
    std::vector<std::unique_ptr<CConnection>> cables;
    std::vector<CConnection*> list;
    std::unique_ptr<CConnectionMap> map;
    CConnection* single = nullptr;
    CConnection* group = nullptr;
};

TEST_F(CableRemovalTest, ClickBesideEveryCableClearsTheSelectionAndRedrawsOnlyThatCable) {
    Select(single);
    QRegion flushed;
    TarnQDSetFlushHandler(window->GetMacPort(), [&flushed](const QRegion& region) { flushed += region; });
    pptest::ClickAt(window, 300, 250, controlKey);
    TarnQDSetFlushHandler(window->GetMacPort(), nullptr);
    EXPECT_EQ(panel->GetSelectedCable(), nullptr);
    // Only the cable that lost the selection, along y = 200 from x = 150 to 450, with the reach of its pens and
    // shadows (3 pixels before, 6 after), inside the centre area (140, 130) to (500, 350).
    EXPECT_EQ(flushed, QRegion(147, 197, 309, 9));
    // A control-click beside the cables opens no menu and posts nothing.
    EXPECT_TRUE(answerer::asked().empty());
    EXPECT_TRUE(recorder->posted.empty());
}

struct MenuCase {
    const char* name;
    bool groupCable;
    int choice;  // index of the chosen item, 0 for the menu's own item
    std::uint32_t pair;
};

class RemovalMenuTest : public CableRemovalTest, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(RemovalMenuTest, MenuItemRemovesTheWholeCableOrOnePair) {
    const MenuCase& c = GetParam();
    CConnection* cable = c.groupCable ? group : single;
    Select(cable);
    answerer::queue(platform::Answer::button(c.choice));
    pptest::ClickAt(window, 300, c.groupCable ? 300 : 200, controlKey);
    ASSERT_EQ(answerer::asked().size(), 1u);
    const platform::Question& menu = answerer::asked().front();
    EXPECT_EQ(menu.kind, platform::QuestionKind::Menu);
    // The menu's own item, a separator, then "ALL" and the output plugs' numbers (plug IDs 1 and 2, shown from
    // 1), or the single cable's one output.
    std::vector<std::string> texts;
    for (const platform::Choice& item : menu.choices) texts.push_back(item.separator ? "-" : item.text);
    if (c.groupCable) {
        EXPECT_EQ(texts, (std::vector<std::string>{"Disconnect", "-", "ALL", "2", "3"}));
    } else {
        EXPECT_EQ(texts, (std::vector<std::string>{"Disconnect", "-", "2"}));
    }
    ASSERT_EQ(recorder->Commands(), std::vector<CommandT>{cmd_RoutaDisconnect});
    const SDisconnectParams& record = recorder->posted.front().disconnect;
    EXPECT_EQ(record.byPlugs, 0u);
    EXPECT_EQ(record.outputOrPair, c.pair);
    EXPECT_EQ(record.inputOrCable, reinterpret_cast<std::uintptr_t>(cable));
}

INSTANTIATE_TEST_SUITE_P(
    Items, RemovalMenuTest,
    ::testing::Values(MenuCase{"SingleOwnItem", false, 0, 0}, MenuCase{"SinglePlugItem", false, 2, 0},
                      MenuCase{"GroupOwnItem", true, 0, 0}, MenuCase{"GroupAll", true, 2, 0},
                      MenuCase{"GroupFirstPair", true, 3, 1}, MenuCase{"GroupSecondPair", true, 4, 2}),
    [](const ::testing::TestParamInfo<MenuCase>& param) { return std::string(param.param.name); });

TEST_F(CableRemovalTest, MenuDismissedPostsNothingAndRemovesTheMenu) {
    Select(group);
    answerer::queue(platform::Answer::cancelled());
    pptest::ClickAt(window, 300, 300, controlKey);
    EXPECT_EQ(answerer::asked().size(), 1u);
    EXPECT_TRUE(recorder->posted.empty());
    EXPECT_EQ(GetMenuHandle(static_cast<MenuID>(PatchbayResources().rMENU_Disconnect)), nullptr);
    EXPECT_EQ(panel->GetSelectedCable(), group);
}

TEST_F(CableRemovalTest, DeleteWithoutSelectedCableIsConsumedAndDoesNothing) {
    EXPECT_TRUE(panel->HandleKeyPress(pptest::KeyEvent(char_Backspace)));
    EXPECT_TRUE(answerer::asked().empty());
    EXPECT_TRUE(recorder->posted.empty());
}

TEST_F(CableRemovalTest, DeleteAsksFirstAndCancelKeepsTheCable) {
    Select(single);
    answerer::queue(platform::Answer::button(1));  // "Cancel"
    EXPECT_TRUE(panel->HandleKeyPress(pptest::KeyEvent(char_Backspace)));
    ASSERT_EQ(answerer::asked().size(), 1u);
    const platform::Question& alert = answerer::asked().front();
    EXPECT_EQ(alert.kind, platform::QuestionKind::Alert);
    EXPECT_EQ(alert.icon, platform::AlertIcon::Caution);
    EXPECT_EQ(alert.text, "Do you want to remove the selected connection?");
    ASSERT_EQ(alert.choices.size(), 2u);
    EXPECT_EQ(alert.choices[0].text, "OK");
    EXPECT_EQ(alert.choices[1].text, "Cancel");
    EXPECT_TRUE(recorder->posted.empty());
    EXPECT_EQ(panel->GetSelectedCable(), single);
}

// The Delete key's ask is one of the patchbay's alerts: what goes before every one of them (the main window's
// "Working" window taken down) has run when it is asked.
TEST_F(CableRemovalTest, DeleteAsksAfterWhatGoesBeforeEveryAlert) {
    Select(single);
    bool ran = false;
    std::vector<bool> ranWhenAsked;
    TarnSetBeforeAlert(this, [&] { ran = true; });
    answerer::whenAsked([&](const platform::Question&) { ranWhenAsked.push_back(ran); });
    answerer::queue(platform::Answer::button(1));  // "Cancel"
    EXPECT_TRUE(panel->HandleKeyPress(pptest::KeyEvent(char_Backspace)));
    answerer::whenAsked({});
    TarnClearBeforeAlert(this);
    EXPECT_EQ(ranWhenAsked, std::vector<bool>{true});
}

TEST_F(CableRemovalTest, DeleteConfirmedRemovesTheWholeCable) {
    Select(group);
    answerer::queue(platform::Answer::button(0));  // "OK"
    EXPECT_TRUE(panel->HandleKeyPress(pptest::KeyEvent(char_Backspace)));
    ASSERT_EQ(recorder->Commands(), std::vector<CommandT>{cmd_RoutaDisconnect});
    const SDisconnectParams& record = recorder->posted.front().disconnect;
    EXPECT_EQ(record.byPlugs, 0u);
    EXPECT_EQ(record.outputOrPair, 0u);
    EXPECT_EQ(record.inputOrCable, reinterpret_cast<std::uintptr_t>(group));
    EXPECT_EQ(LCommander::GetTarget(), panel);
}

TEST_F(CableRemovalTest, NewCablesOrMapClearTheSelection) {
    Select(single);
    panel->SetConnectionsMap(map.get());
    EXPECT_EQ(panel->GetSelectedCable(), nullptr);
    Select(single);
    panel->SetConnectionList(&list);
    EXPECT_EQ(panel->GetSelectedCable(), nullptr);
}

}  // namespace
