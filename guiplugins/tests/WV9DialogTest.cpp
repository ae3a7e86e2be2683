// The WV9's dialog over a recording device: the transition-speed list follows the channel lock only on changes.
#include <memory>

#include <gtest/gtest.h>

#include "GuiFakes.h"
#include "WV9PropertiesPlugin.h"

namespace {

// The lock is already set when the dialog is built, yet only the two channel lists start disabled.
TEST(WV9DialogTest, TheTransitionSpeedListFollowsTheLockOnlyOnAChange) {
    tarn_test::GuiStudio studio;
    wv9::PropertiesDialog form;
    studio.properties.values["DisableChanSelectionControls"] = "1";
    auto implementation =
        std::make_unique<wv9::PropertiesDialogImplementation>(&form, &studio.device, &studio.properties);
    EXPECT_FALSE(form.inputChannels->isEnabled());
    EXPECT_FALSE(form.outputChannels->isEnabled());
    EXPECT_TRUE(form.wordClockTransSpeedComboBox->isEnabled());

    // The property has nothing to do with the lock: a change of any kind makes the dialog read the
    // lock again.
    studio.properties.setValue("ShowDebugMenu", "0");
    EXPECT_FALSE(form.wordClockTransSpeedComboBox->isEnabled());

    // Stored directly, this value waits for the setValue below, so one refresh sees both: the
    // input list is freed while the output list stays disabled for the forced maximum.
    studio.properties.values["ForceMaxDeviceOutputChannels"] = "1";
    studio.properties.setValue("DisableChanSelectionControls", "0");
    EXPECT_TRUE(form.wordClockTransSpeedComboBox->isEnabled());
    EXPECT_TRUE(form.inputChannels->isEnabled());
    EXPECT_FALSE(form.outputChannels->isEnabled());
    studio.properties.setValue("ForceMaxDeviceOutputChannels", "0");
    EXPECT_TRUE(form.outputChannels->isEnabled());
}

}  // namespace
