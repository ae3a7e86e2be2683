// The QD4's dialog over a recording device: the monitoring switch, its enablement and the word-clock list.
#include <memory>

#include <gtest/gtest.h>

#include "GuiFakes.h"
#include "QD4PropertiesPlugin.h"

using tarn_test::CallLog;
using tarn_test::entriesStartingWith;

namespace {

// Members are destroyed in reverse order, so the implementation goes first, while the form and
// studio it points into still exist.
class QD4DialogTest : public ::testing::Test {
protected:
    // Kept apart from the fixture's construction so that a test can first set the channels and
    // properties that the implementation reads when it is built.
    void bind() {
        implementation = std::make_unique<qd4::PropertiesDialogImplementation>(&form, &studio.device,
                                                                              &studio.properties);
    }
    std::string inputSelection() { return studio.device.halProperties["selInputChanMask"]; }

    tarn_test::GuiStudio studio;
    qd4::PropertiesDialog form;
    std::unique_ptr<qd4::PropertiesDialogImplementation> implementation;
};

// Two of the four M channels are selected, which is enough to check the box, and binding widens
// the selection to all four. Clearing the box drops positions 4 to 7 only; the audio part stays
// XX-- throughout.
TEST_F(QD4DialogTest, SomeMonitoringChannelsSelectedBecomeAll) {
    studio.device.setChannels(true, "AAAAMMMM", "XX--XX--");
    bind();
    EXPECT_TRUE(form.enableMonitoring->isChecked());
    EXPECT_EQ(inputSelection(), "XX--XXXX");
    // setChecked emits toggled but not clicked, so the write has to follow the box's state, not a
    // mouse click.
    form.enableMonitoring->setChecked(false);
    EXPECT_EQ(inputSelection(), "XX------");
    form.enableMonitoring->setChecked(true);
    EXPECT_EQ(inputSelection(), "XX--XXXX");
}

TEST_F(QD4DialogTest, WithoutMonitoringChannelsTheBoxStaysOffAndNothingIsWritten) {
    studio.device.setChannels(true, "AAAA", "XX--");
    bind();
    EXPECT_FALSE(form.enableMonitoring->isChecked());
    form.enableMonitoring->setChecked(true);
    form.enableMonitoring->setChecked(false);
    // The prefix matches writes to the input and the output selection alike.
    EXPECT_TRUE(entriesStartingWith(studio.log, {"Desk sel"}).empty());
}

TEST_F(QD4DialogTest, TheChannelLockDisablesTheBoxAndListsButNotTheTransitionSpeed) {
    studio.device.setChannels(true, "AAAAMMMM", "XX------");
    studio.properties.values["DisableChanSelectionControls"] = "1";
    bind();
    EXPECT_FALSE(form.enableMonitoring->isEnabled());
    EXPECT_FALSE(form.inputChannels->isEnabled());
    EXPECT_FALSE(form.outputChannels->isEnabled());
    EXPECT_TRUE(form.wordClockTransSpeedComboBox->isEnabled());
    studio.properties.setValue("DisableChanSelectionControls", "0");
    EXPECT_TRUE(form.enableMonitoring->isEnabled());
    EXPECT_TRUE(form.inputChannels->isEnabled());
}

// One selected M channel of four, XX--X---, is enough: after the event the box is checked and the
// mask has been filled up to XX--XXXX.
TEST_F(QD4DialogTest, AStateChangeRereadsTheMonitoringSelection) {
    studio.device.setChannels(true, "AAAAMMMM", "XX------");
    bind();
    EXPECT_FALSE(form.enableMonitoring->isChecked());
    studio.device.setChannels(true, "AAAAMMMM", "XX--X---");
    studio.device.stateChange.raiseEvent();
    EXPECT_TRUE(form.enableMonitoring->isChecked());
    EXPECT_EQ(inputSelection(), "XX--XXXX");
}

TEST_F(QD4DialogTest, TheTransitionSpeedIsReadAndWritten) {
    studio.device.halProperties["DetectionFastFlag"] = "Off";
    bind();
    EXPECT_EQ(form.wordClockTransSpeedComboBox->currentIndex(), 0);
    // Qt sends activated only for a user's choice, so the test emits it by hand. The log must then
    // hold exactly one entry, which also shows that binding wrote nothing to this property.
    emit form.wordClockTransSpeedComboBox->activated(1);
    EXPECT_EQ(entriesStartingWith(studio.log, {"Desk DetectionFastFlag"}), CallLog({"Desk DetectionFastFlag=On"}));
}

}  // namespace
