// The patchbay on a screen whose pixels are doubled (QT_SCALE_FACTOR=2, as on a high-density display): its window,
// frame, title, menu bar, panel and scroll bars, lies on the screen whole, in a person's session under a private
// Xvfb with no window manager to move it. Screenshots stay in studio-run-scaled of the build folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ManagerPerson.h"
#include "StudioBounds.h"
#include "StudioFixture.h"
#include "StudioProcesses.h"
#include "XServer.h"

using namespace studiotest;

namespace {

class PatchbayScaledScreen : public StudioFixture {
protected:
    PatchbayScaledScreen() : StudioFixture(std::string(TARN_STUDIO_ARTIFACTS) + "-scaled"), m_person(*this) {}
    ManagerPerson m_person;
};

TEST_F(PatchbayScaledScreen, TheWindowLiesWholeOnAScreenOfDoubledPixels) {
    ASSERT_EQ(m_person.startDaemon(), "");
    std::vector<std::string> environment = programEnvironment();
    environment.push_back("QT_SCALE_FACTOR=2");
    Process routa({kRouta}, environment, log("TarnRouta"));
    const auto isDocument = [&](const XWindow& w) { return w.pid == routa.pid() && w.title.rfind("untitled", 0) == 0; };
    const XWindow shown = x().waitForWindow(isDocument, kStartMs);
    ASSERT_NE(shown.id, 0u) << windowList();
    ASSERT_TRUE(x().shown(shown, kStartMs));
    // Once the splash has gone, the window as the patchbay left it after laying out its menu bar and document.
    ASSERT_TRUE(x().waitUntil([&] { return !windowOf(routa.pid(), [&](const XWindow& w) { return !isDocument(w); }); },
                              kStartMs))
        << windowList();
    ASSERT_TRUE(x().settled(shown, kStartMs));
    const std::optional<XWindow> document = windowOf(routa.pid(), isDocument);
    ASSERT_TRUE(document.has_value()) << windowList();
    screenshot("1-document");
    EXPECT_GE(document->x, 0);
    EXPECT_GE(document->y, 0);
    EXPECT_LE(document->x + document->width, x().screenWidth()) << windowList();
    EXPECT_LE(document->y + document->height, x().screenHeight()) << windowList();
    ASSERT_TRUE(activate(*document));
    x().pressKeys({kKeyControl, 'q'});
    EXPECT_EQ(routa.waitForExit(kStartMs), 0);
}

}  // namespace
