// The connection manager on the 62-device studio, as a person works it under a private X server with the XTEST mouse
// and keys: its first load tells which devices the preset leaves out (Return acknowledges it), and the sample-rate
// window at 96 kHz, whose note names some fifty devices the change leaves out, stays on the screen with its note
// scrolling and its buttons where the person clicks them: Cancel closes it.
#include <gtest/gtest.h>

#include <string>

#include "ManagerPerson.h"
#include "StudioBounds.h"
#include "StudioFixture.h"
#include "UiForm.h"

using namespace studiotest;

namespace {

const std::string kRateForm = std::string(TARN_STUDIO_STAGE_DIR) +
                              "/Applications/Tarn Tools/TarnManager.app/Contents/Resources/Dialog.nib/FSDialog.ui";

class ManagerOnTheLargeStudio : public StudioFixture {
protected:
    ManagerOnTheLargeStudio() : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-large"), m_person(*this) {}

    ManagerPerson m_person;
};

TEST_F(ManagerOnTheLargeStudio, TheSampleRateWindowKeepsItsButtonsOnTheScreen) {
    ASSERT_EQ(m_person.startDaemon(TARN_LARGE_STUDIO_SCENARIO), "");
    ASSERT_EQ(m_person.prepareUser(), "");
    ASSERT_EQ(m_person.startManager(), "");
    const pid_t manager = m_person.manager().pid();

    // The first load restores a preset that holds a few of the devices, and says so.
    const std::string notice = std::string(kManagerTitle) + ": The preset restored does not hold every device on the "
                                                            "network. / The preset \"Studio 48000\" was made for other "
                                                            "devices: ";
    ASSERT_TRUE(m_x->waitUntil(
        [&] {
            for (const std::string& line : toldBy(manager))
                if (line.rfind(notice, 0) == 0) return true;
            return false;
        },
        kRestoreMs))
        << "the first load told: " << testing::PrintToString(toldBy(manager));
    const XWindow told =
        m_x->waitForWindow([&](const XWindow& w) { return w.pid == manager && w.title == kManagerTitle; }, kWindowMs);
    ASSERT_NE(told.id, 0u) << windowList();
    ASSERT_TRUE(activate(told)) << "the notice did not take the keyboard";
    m_x->typeKey(kKeyReturn);
    ASSERT_TRUE(m_x->waitUntil([&] { return m_person.idle(); }, kWindowMs)) << windowList();

    // The sample-rate window at 96 kHz.
    ASSERT_EQ(m_person.chooseInStatusMenu("Change"), "");
    const XWindow rate =
        m_x->waitForWindow([&](const XWindow& w) { return w.pid == manager && w.title == "Sampling Rate"; }, kWindowMs);
    ASSERT_NE(rate.id, 0u) << "the sample-rate window never showed";
    ASSERT_TRUE(m_x->shown(rate, kWindowMs)) << "the connection manager did not draw its sample-rate window";
    const UiForm form(kRateForm);
    const PaneBox popup = form.widget("ppbt");
    m_x->click(rate.x + popup.centreX(), rate.y + popup.centreY());
    ASSERT_NE(m_x->waitForWindow([&](const XWindow& w) { return w.pid == manager && w.popup; }, kWindowMs).id, 0u)
        << "the rate popup did not open";
    m_x->typeText("96");
    m_x->typeKey(kKeyReturn);

    // Laid out with a note longer than its room, as the form lays it out: the note scrolls, and the window, with its
    // buttons, lies within the screen.
    std::string longNote;
    for (int device = 0; device < 200; ++device) longNote += "the device " + std::to_string(device) + ", ";
    const UiForm scrolling(kRateForm, {{"note", longNote}});
    const auto isRate = [&](const XWindow& w) { return w.id == rate.id; };
    m_x->waitUntil(
        [&] {
            const std::optional<XWindow> now = windowOf(manager, isRate);
            return !now || now->height == scrolling.height();
        },
        kWindowMs);
    const std::optional<XWindow> grown = windowOf(manager, isRate);
    ASSERT_TRUE(grown.has_value()) << "the sample-rate window closed";
    ASSERT_EQ(grown->height, scrolling.height()) << "the note does not scroll in a window of the form's height";
    ASSERT_TRUE(m_x->settled(*grown, kWindowMs)) << "the connection manager does not answer";
    screenshot("1-sampling-rate-at-96");
    EXPECT_GE(grown->x, 0);
    EXPECT_GE(grown->y, 0);
    EXPECT_LE(grown->x + grown->width, m_x->screenWidth()) << "the window lies beyond the screen's right edge";
    EXPECT_LE(grown->y + grown->height, m_x->screenHeight()) << "the window lies below the screen";

    const PaneBox cancel = scrolling.widget("cancel");
    m_x->click(grown->x + cancel.centreX(), grown->y + cancel.centreY());
    EXPECT_TRUE(m_x->waitUntil([&] { return !windowOf(manager, isRate).has_value(); }, kWindowMs))
        << "Cancel, clicked where the window shows it, did not close the window:\n" << windowList();
    EXPECT_EQ(failuresToldBy(manager), std::vector<std::string>{});
}

}  // namespace
