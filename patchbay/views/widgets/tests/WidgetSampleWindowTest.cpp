// The sample window of the widgets draws the same pixels on every run (compared exactly with its golden PNG), and
// its panes are where the layout puts them.
#include "CToolTip.h"
#include "PPTestSupport.h"
#include "TarnQuickDraw.h"
#include "WidgetSampleWindow.h"
#include "WidgetTestSupport.h"

namespace {

using WidgetSampleTest = pptest::PPTest;

TEST_F(WidgetSampleTest, WidgetSampleWindowRendersItsGolden) {
    widgetsample::RegisterArtwork();
    LWindow* window = widgetsample::MakeSampleWindow(nullptr);
    ASSERT_NE(window->FindPaneByID(widgetsample::kTable), nullptr);
    LPane* picture = window->FindPaneByID(widgetsample::kPicture);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetSuperView(), window->FindPaneByID(widgetsample::kNodeBox));
    const QImage port = widgettest::Render(window);
    EXPECT_EQ(widgettest::DifferingPixels(port, port.rect(), "widgets_window", 0), 0);

    widgetsample::OpenNodeTip(window);
    ASSERT_NE(CToolTipWindow::sToolTipWin, nullptr);
    EXPECT_EQ(CToolTipWindow::sToolTipWin->GetText(), "Mixer: 8 inputs");
    CToolTipWindow::sToolTipWin->DoClose();
    delete window;
    TarnQDForgetResources();
}

}  // namespace
