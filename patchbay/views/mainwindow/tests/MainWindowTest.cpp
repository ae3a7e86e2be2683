#include <gtest/gtest.h>

#include "LMultiPanelView.h"
#include "MainWindowTestSupport.h"

namespace mainwind_test {
namespace {

TEST_F(MainWindowTest, LayoutGivesThreePanelsEachWithItsConnectionViewTiedToTheWindow) {
    LMultiPanelView* panels = window->GetMultiPanelView();
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->GetPaneID(), kMainMultiPanelView);
    EXPECT_EQ(panels->GetPanelCount(), 3);
    EXPECT_EQ(panels->GetCurrentIndex(), kAudioPanel);
    for (SInt16 index = kAudioPanel; index <= kWordClockPanel; ++index) {
        RecordingPanel* panel = Panel(index);
        ASSERT_NE(panel, nullptr) << index;
        EXPECT_EQ(panel->GetPaneID(), index);
        EXPECT_EQ(panel->GetMainWindow(), window);
        EXPECT_TRUE(panel->HasListener(window));
    }
    for (PaneIDT id : {kMainCommandButton, kMainAudioSelector, kMainMIDISelector, kMainWordClockSelector,
                       kMainListSwitch, kMainTitleCaption}) {
        EXPECT_NE(window->FindPaneByID(id), nullptr) << id;
    }
    EXPECT_EQ(window->GetSuperCommander(), document);
    EXPECT_EQ(CRoutaMainWind::Instance(), window);
}

}  // namespace
}  // namespace mainwind_test
