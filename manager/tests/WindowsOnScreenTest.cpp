// The manager's windows on the 62-device studio stay within the screen's available area, their buttons where a
// person can reach them: the notice of the first load, and the sample-rate window at each rate, whose note names some
// fifty devices a change leaves out and scrolls where it is longer than the window has room for. A short note shows
// whole, without scrolling.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "CTarnCMApp.h"
#include "CTarnCMFSWindow.h"
#include "ManagerOnStudioFixture.h"
#include "MoreVTR08sStudio.h"
#include "NSPanel.h"
#include "fwsim/scenario/LargeStudio.h"

namespace {

// The rates of the sample-rate window's popup, in its order.
constexpr const char* kPopupRates[] = {"44.1", "48", "88.2", "96"};

class WindowsOnScreen : public ManagerOnStudioFixture {
protected:
    static QRect screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The window on the screen, and each of its buttons.
    static void expectReachable(QWidget* window, const std::string& what) {
        EXPECT_TRUE(screen().contains(window->frameGeometry()))
            << what << " lies at " << window->frameGeometry().top() << "-" << window->frameGeometry().bottom()
            << " on a screen of " << screen().height();
        for (const QPushButton* button : window->findChildren<QPushButton*>()) {
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            EXPECT_TRUE(screen().contains(onScreen)) << what << ": " << button->text().toStdString();
        }
    }
    // The whole note can be read: it shows whole, or the window scrolls to its end.
    static void expectNoteReadable(WindowRef window, bool scrolls, const std::string& what) {
        auto* area = TarnNibWidget(window)->findChild<QScrollArea*>("noteScroll");
        auto* note = TarnNibWidget(window)->findChild<QLabel*>("note");
        ASSERT_NE(area, nullptr);
        ASSERT_NE(note, nullptr);
        EXPECT_GE(note->height(), note->heightForWidth(note->width())) << what;
        const QScrollBar* bar = area->verticalScrollBar();
        EXPECT_EQ(bar->maximum() > 0, scrolls) << what;
        EXPECT_EQ(bar->maximum(), std::max(0, note->height() - area->viewport()->height())) << what;
    }
};

TEST_F(WindowsOnScreen, OnThe62DeviceStudioTheNoticeAndTheRateWindowStayOnTheScreen) {
    startNetwork(fwsim::SimNetwork::fromScenarioText(fwsim::largeStudioScenario(fwsim::kLargeStudioMaxDevices)));
    ASSERT_NO_FATAL_FAILURE(startManager());
    ASSERT_NE(controller.alertPanel(), nullptr) << "the notice of the devices the preset leaves out";
    expectReachable(controller.alertPanel()->window(), "the notice");
    acknowledge();
    for (int item = 0; item < static_cast<int>(std::size(kPopupRates)); ++item) {
        const std::string what = std::string("the sample-rate window at ") + kPopupRates[item] + " kHz";
        WindowRef window = chooseRate(item);
        ASSERT_NE(window, nullptr);
        run(0.01);  // the window lays itself out again on the next turn of the event loop
        expectReachable(TarnNibWidget(window), what);
        expectNoteReadable(window, true, what);
        click(window, "cancel");
        ASSERT_TRUE(settle(controller));
    }
}

TEST_F(WindowsOnScreen, AShortNoteShowsWhole) {
    startNetwork(fwsim::SimNetwork::fromScenarioText(tarn_test::studioWithThreeVTR08s()));
    ASSERT_NO_FATAL_FAILURE(startManager());
    ASSERT_NE(controller.alertPanel(), nullptr);
    acknowledge();
    WindowRef window = chooseRate(3);
    ASSERT_NE(window, nullptr);
    run(0.01);
    expectReachable(TarnNibWidget(window), "the sample-rate window");
    expectNoteReadable(window, false, "the sample-rate window");
    click(window, "cancel");
    ASSERT_TRUE(settle(controller));
}

}  // namespace
