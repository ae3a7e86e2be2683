// The menu application's loading of a device's property dialog from the "Tarn/GUI" folder, over a test bundle.
#include <ostream>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>

#include <gtest/gtest.h>

#include "CPlugInManager.h"
#include "GuiFakes.h"
#include "PropertyDialogLoader.h"
#include "TarnTestRoot.h"

namespace {

// Counts occurrences that do not overlap, as the search resumes behind each match. The part must
// not be empty, or the search would never move on.
int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// Looks through the application's top-level windows, since the dialog is created inside the loaded
// bundle and the test has no pointer to it. A dialog that exists but is hidden counts as none.
QDialog* shownDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == "TestPropertiesDialog" && widget->isVisible()) return qobject_cast<QDialog*>(widget);
    return nullptr;
}

class PropertyDialogLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { root.installStagedBundles("/Library/Application Support/Tarn/GUI", GUI_TEST_STAGE); }
    // Releases the plug-in while the studio still exists, because the dialog observes its device.
    // It also runs after tests that loaded nothing, so a null plug-in has to be accepted.
    void TearDown() override { releasePropertyDialog(plugin); }

    // "Properties" of the device item, with its caption as the item's label gives it; returns the trace.
    std::string open(tarn_test::GuiDevice& device) {
        // The loader reports its steps on standard output, which is captured to tell a fresh load
        // from a reuse. The plug-in pointer is passed on from call to call; once it is set, the
        // next call finds the plug-in already loaded.
        testing::internal::CaptureStdout();
        openDeviecConfiguration(manager, &device, &studio.properties, plugin,
                                [this] { setPropertyDialogCaption(plugin, label); });
        return testing::internal::GetCapturedStdout();
    }

    TarnTestRoot root;
    CPlugInManager manager = makePropertyDialogPlugInManager();
    tarn_test::GuiStudio studio;
    IHALGUIPlugin* plugin = nullptr;
    std::string label = "Desk";
};

TEST_F(PropertyDialogLoaderTest, ADeviceWithoutABundleShowsNothingAndTriesAgain) {
    studio.device.halId = {0x7a3008, 0x8};
    // The second round must give the same trace as the first: a failed load is not remembered, and
    // the pointer stays null.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::string trace = open(studio.device);
        EXPECT_EQ(countOf(trace, "Attempting to load Plugin: GUI-7a3008-000008.bundle\n"), 1) << trace;
        EXPECT_EQ(countOf(trace, "Failed to load plugin\n"), 1) << trace;
        EXPECT_EQ(plugin, nullptr);
        EXPECT_EQ(shownDialog(), nullptr);
    }
}

TEST_F(PropertyDialogLoaderTest, PropertiesLoadsOnceAndShowsTheSameDialog) {
    const std::string trace = open(studio.device);
    EXPECT_NE(trace.find("Attempting to load Plugin: GUI-4c7e15-00f0ff.bundle\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Success\n"), std::string::npos);
    ASSERT_NE(plugin, nullptr);
    // A QPointer turns null when its object is deleted, so it can show later that the release
    // destroyed the dialog and did not just hide it.
    QPointer<QDialog> dialog = shownDialog();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->windowTitle(), "Desk Properties");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("nameLineEdit")->text(), "Desk");

    dialog->close();
    IHALGUIPlugin* held = plugin;
    // Closing has only hidden the dialog. Opening it again traces no load, keeps the plug-in and
    // shows the same window.
    EXPECT_EQ(countOf(open(studio.device), "Attempting to load Plugin"), 0);
    EXPECT_EQ(plugin, held);
    EXPECT_EQ(shownDialog(), dialog.data());

    // A renamed device retitles the dialog when the Devices menu relabels its items.
    label = "Front Desk";
    setPropertyDialogCaption(plugin, label);
    EXPECT_EQ(dialog->windowTitle(), "Front Desk Properties");

    // A bus change deletes the item: the plug-in and its dialog go, and the next item loads anew.
    releasePropertyDialog(plugin);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(countOf(open(studio.device), "Attempting to load Plugin: GUI-4c7e15-00f0ff.bundle"), 1);
    EXPECT_NE(shownDialog(), nullptr);
}

// Loading succeeds here and only the binding throws, so the plug-in is kept but its dialog is not
// shown.
TEST_F(PropertyDialogLoaderTest, ABindingThatFailsKeepsThePluginWithoutADevice) {
    studio.device.failBinding = true;
    open(studio.device);
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(shownDialog(), nullptr);
    studio.device.failBinding = false;
    // The device could be bound by now, yet a plug-in already held is only shown and not bound
    // again. The name field therefore stays empty.
    EXPECT_EQ(countOf(open(studio.device), "Attempting"), 0);
    QDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("nameLineEdit")->text(), "");
}

struct LeafCase {
    const char* name;
    TransporterModelID id;
    const char* leaf;
};

// ctest names stay readable and stable.
[[maybe_unused]] void PrintTo(const LeafCase& tested, std::ostream* out) { *out << tested.name; }

class GuiLeafNameTest : public PropertyDialogLoaderTest, public ::testing::WithParamInterface<LeafCase> {};

TEST_P(GuiLeafNameTest, TheLeafNameHasSixLowerCaseDigitsPerId) {
    // The name is traced before the bundle is looked for, so these ids need no bundle behind them.
    studio.device.halId = GetParam().id;
    EXPECT_NE(open(studio.device).find(std::string("Attempting to load Plugin: ") + GetParam().leaf + "\n"),
              std::string::npos);
}

// Only the low 24 bits of each id enter the name: 0xFF7A3008 becomes 7a3008 and 0xAB000008 becomes
// 000008. Shorter ids are filled with zeros, so 0xD4 becomes 0000d4.
INSTANTIATE_TEST_SUITE_P(Ids, GuiLeafNameTest,
                         ::testing::Values(LeafCase{"qd4", {0x4C7E15, 0xD4}, "GUI-4c7e15-0000d4.bundle"},
                                           LeafCase{"zk16", {0x4C7E15, 0x120000}, "GUI-4c7e15-120000.bundle"},
                                           LeafCase{"wideIds", {0xFF7A3008, 0xAB000008}, "GUI-7a3008-000008.bundle"}),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
