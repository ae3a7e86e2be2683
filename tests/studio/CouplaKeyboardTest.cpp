// The menu application's windows as a person reaches them with the keyboard alone, in a person's session under a
// private Xvfb with no window manager (no one else gives a window the keyboard): the Preferences and a device's
// property dialog, chosen from the menus by their keys, take the keyboard as they show, and Escape closes them; a
// warning takes it too, and Return or Escape closes it; after each the menu bar has the keyboard again, so the next
// key reaches it without a click. Keys reach the program through the X server's XTEST extension; every wait is on a
// condition with a bound. Screenshots stay in studio-run-keyboard of the build folder.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "CouplaPerson.h"
#include "ManagerPerson.h"
#include "StudioBounds.h"
#include "StudioFixture.h"
#include "XServer.h"

using namespace studiotest;

namespace {

class CouplaKeyboard : public StudioFixture {
protected:
    CouplaKeyboard() : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-keyboard"), m_person(*this) {}

    // The program's window titled `title` once it shows and is drawn; a window with id 0 when none came.
    XWindow shownWindow(pid_t pid, const std::string& title) {
        const XWindow window =
            x().waitForWindow([&](const XWindow& w) { return w.pid == pid && !w.popup && w.title == title; }, kWindowMs);
        if (window.id != 0) x().shown(window, kWindowMs);
        return window;
    }
    // Whether the window has the keyboard (the X server's input focus), or comes to have it with no input.
    bool hasTheKeyboard(const XWindow& window) {
        return x().waitUntil([&] { return x().focus() == window.id; }, kWindowMs);
    }
    // Whether the window went from the screen.
    bool gone(pid_t pid, const XWindow& window) {
        return x().waitUntil([&] { return !windowOf(pid, [&](const XWindow& w) { return w.id == window.id; }); },
                             kWindowMs);
    }

    ManagerPerson m_person;
};

TEST_F(CouplaKeyboard, EveryWindowTakesTheKeyboardAsItShowsAndClosesWithItsKeys) {
    ASSERT_EQ(m_person.startDaemon(), "");
    CouplaPerson coupla(*this);
    ASSERT_EQ(coupla.start(), "");
    const pid_t pid = coupla.pid();
    ASSERT_TRUE(coupla.hasTheKeyboard()) << windowList();

    // Help > Preferences... by the keys: Alt+D opens the Devices menu, Left the Help menu, the item typed and taken.
    x().pressKeys({kKeyAlt, 'd'});
    ASSERT_NE(x().waitForWindow([&](const XWindow& w) { return w.pid == pid && w.popup; }, kWindowMs).id, 0u);
    x().typeKey(kKeyLeft);
    x().typeText("Preferences");
    x().typeKey(kKeyReturn);
    const XWindow preferences = shownWindow(pid, "Preferences");
    ASSERT_NE(preferences.id, 0u) << windowList();
    screenshot("1-preferences");
    EXPECT_TRUE(hasTheKeyboard(preferences)) << "the Preferences did not take the keyboard\n" << windowList();
    x().typeKey(kKeyEscape);
    EXPECT_TRUE(gone(pid, preferences)) << "Escape did not close the Preferences";
    EXPECT_TRUE(coupla.hasTheKeyboard()) << "the menu bar did not get the keyboard back";

    // A device's Properties, by the keys through the Devices menu.
    ASSERT_EQ(coupla.chooseDeviceItem("QD4", "Properties"), "");
    const XWindow properties = shownWindow(pid, "QD4 Properties");
    ASSERT_NE(properties.id, 0u) << windowList();
    screenshot("2-properties");
    EXPECT_TRUE(hasTheKeyboard(properties)) << "the property dialog did not take the keyboard\n" << windowList();
    x().typeKey(kKeyEscape);
    EXPECT_TRUE(gone(pid, properties)) << "Escape did not close the property dialog";
    EXPECT_TRUE(coupla.hasTheKeyboard()) << "the menu bar did not get the keyboard back";

    // A warning: a file that is no configuration, loaded with Ctrl+L; Return closes the first, Escape the second.
    const std::string notes = home() + "/notes.tnc";
    std::ofstream(notes) << "not a configuration\n";
    for (const std::uint32_t key : {kKeyReturn, kKeyEscape}) {
        SCOPED_TRACE(key == kKeyReturn ? "Return" : "Escape");
        ASSERT_EQ(coupla.answerFileDialog('l', "Load configuration", notes), "");
        const XWindow warning = shownWindow(pid, "Load configuration failed");
        ASSERT_NE(warning.id, 0u) << windowList();
        screenshot(key == kKeyReturn ? "3-warning" : "4-warning");
        EXPECT_TRUE(hasTheKeyboard(warning)) << "the warning did not take the keyboard\n" << windowList();
        x().typeKey(key);
        EXPECT_TRUE(gone(pid, warning)) << "the key did not close the warning";
        EXPECT_TRUE(coupla.hasTheKeyboard()) << "the menu bar did not get the keyboard back";
    }
    EXPECT_EQ(coupla.quit(), "");
}

}  // namespace
