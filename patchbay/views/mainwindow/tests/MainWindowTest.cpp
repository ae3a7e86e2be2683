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

// However narrow the window is made (a screen of doubled pixels fits it to 640, a person may take it to its least
// width), the document's name in the bar keeps clear of the bar's controls: never drawn over a button.
TEST_F(MainWindowTest, TheDocumentsNameKeepsClearOfTheBarsControlsAtEveryWidth) {
    const auto frameOf = [&](PaneIDT id) {
        Rect frame{};
        window->FindPaneByID(id)->CalcPortFrameRect(frame);
        return frame;
    };
    for (SInt16 width : {SInt16{800}, SInt16{640}, SInt16{480}}) {
        SCOPED_TRACE(width);
        window->ResizeWindowTo(width, 500);
        const Rect caption = frameOf(kMainTitleCaption);
        EXPECT_LE(caption.left, caption.right);
        for (PaneIDT id : {kMainAudioSelector, kMainMIDISelector, kMainWordClockSelector, kMainListSwitch,
                           kMainCommandButton}) {
            const Rect control = frameOf(id);
            EXPECT_TRUE(caption.right <= control.left || caption.left >= control.right) << id;
        }
    }
}

}  // namespace
}  // namespace mainwind_test
