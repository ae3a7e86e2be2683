// The patchbay launched from the connection manager's status menu, as a person meets it on the built-in studio:
// "Open TarnRouta" while the patchbay runs behind another window, without the keyboard, brings its window to the
// front with the keyboard (no second patchbay starts); Ctrl+W then closes its only document, which ends it; and
// "Open TarnRouta" starts it again. A person's clicks and keys reach the programs through the X server's XTEST
// extension; every wait is on a condition with a bound. Screenshots stay in studio-run-patchbay-from-the-manager of
// the build folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ManagerPerson.h"
#include "StudioBounds.h"
#include "StudioProcesses.h"
#include "StudioFixture.h"
#include "XServer.h"

using namespace studiotest;

namespace {

class PatchbayFromTheManager : public StudioFixture {
protected:
    PatchbayFromTheManager()
        : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-patchbay-from-the-manager"), m_person(*this) {}

    // Whether the window lies in front of every other window on screen (menus and popups aside).
    bool inFront(const XWindow& window) {
        std::uint32_t top = 0;
        for (const XWindow& w : m_x->visibleWindows()) {
            if (!w.popup) top = w.id;
        }
        return top == window.id;
    }

    ManagerPerson m_person;
};

TEST_F(PatchbayFromTheManager, OpenTarnRoutaBringsThePatchbayForwardAndStartsItAgainOnceClosed) {
    ASSERT_EQ(m_person.startDaemon(), "");
    ASSERT_EQ(m_person.prepareUser(), "");
    ASSERT_EQ(m_person.startManager(), "");
    ASSERT_EQ(m_person.restoredAtStart(), "");
    const pid_t managerPid = m_person.manager().pid();

    ManagerPerson::Launch routa = m_person.open("Open TarnR", kRouta);
    ASSERT_EQ(routa.failure, "");
    const XWindow document = routa.window;
    const pid_t routaPid = routa.program->pid();
    ASSERT_TRUE(m_x->shown(document, kWindowMs)) << "the patchbay did not draw its document";

    // The person turns to another program: the patchbay's window goes behind the others, and the manager's status
    // item has the keyboard.
    const std::optional<XWindow> statusItem =
        windowOf(managerPid, [](const XWindow& w) { return w.title == "TarnManager"; });
    ASSERT_TRUE(statusItem.has_value()) << windowList();
    m_x->lower(document);
    m_x->giveKeyboardTo(*statusItem);
    ASSERT_TRUE(m_x->waitUntil([&] { return m_x->focus() == statusItem->id && !inFront(document); }, kWindowMs))
        << "the patchbay's window stays in front with the keyboard:\n" << windowList();
    screenshot("1-TarnRouta-behind");

    // "Open TarnRouta" while it runs: its window comes to the front with the keyboard, and no other starts.
    ASSERT_EQ(m_person.chooseInStatusMenu("Open TarnR"), "");
    const bool forward = m_x->waitUntil([&] { return inFront(document) && m_x->focus() == document.id; }, kWindowMs);
    screenshot("2-TarnRouta-brought-forward");
    EXPECT_TRUE(forward) << "\"Open TarnRouta\" did not bring the running patchbay's window to the front with the "
                            "keyboard (the X focus is on window "
                         << m_x->focus() << "):\n" << windowList();
    EXPECT_TRUE(routa.program->running()) << "the patchbay ended";
    EXPECT_EQ(m_person.manager().launched(kRouta), std::vector<pid_t>{routaPid})
        << "another patchbay started";

    // Ctrl+W, with no click first, closes the only document (unchanged: nothing is asked), and the patchbay ends.
    ASSERT_TRUE(forward);
    m_x->pressKeys({kKeyControl, 'w'});
    const int closed = routa.program->waitForExit(kStartMs);
    if (closed != 0) screenshot("3-TarnRouta-not-ended");
    ASSERT_EQ(closed, 0) << "closing its only document did not end the patchbay:\n" << windowList();
    ASSERT_EQ(m_person.noticedGone(routaPid), "");

    // "Open TarnRouta" starts it again, and Ctrl+Q ends it.
    ManagerPerson::Launch again = m_person.open("Open TarnR", kRouta);
    ASSERT_EQ(again.failure, "");
    screenshot("4-TarnRouta-again");
    ASSERT_TRUE(activate(again.window)) << "the patchbay's window did not take the keyboard";
    m_x->pressKeys({kKeyControl, 'q'});
    EXPECT_EQ(again.program->waitForExit(kStartMs), 0) << "the patchbay did not quit:\n" << windowList();
    EXPECT_EQ(failuresToldBy(managerPid), std::vector<std::string>{});
}

}  // namespace
