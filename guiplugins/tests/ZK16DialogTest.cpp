// The ZK16's dialog over a recording device: lists in steps of 8, the single-item input list, the mode display.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuiFakes.h"
#include "ZK16PropertiesPlugin.h"

namespace {

class ZK16DialogTest : public ::testing::Test {
protected:
    // May run several times in a test; each call puts a fresh implementation on the same form, so
    // the lists must be refilled and not appended to.
    void bind() {
        implementation = std::make_unique<zk16::PropertiesDialogImplementation>(&form, &studio.device,
                                                                               &studio.properties);
    }
    QStringList inputItems() {
        QStringList items;
        for (int i = 0; i < form.inputChannels->count(); ++i) items << form.inputChannels->itemText(i);
        return items;
    }

    tarn_test::GuiStudio studio;
    zk16::PropertiesDialog form;
    std::unique_ptr<zk16::PropertiesDialogImplementation> implementation;
};

// Only full steps of 8 are offered: 20 channels give the same two items as 16, and the remaining 4
// get none. Below 8, as with 7 or 0 channels, the list falls back to the one item "1 Channel",
// which disables the input list but not the output list.
TEST_F(ZK16DialogTest, ListsComeInStepsOfEightAndASingleInputItemIsDisabled) {
    struct Case {
        std::string types;
        QStringList items;
        bool inputEnabled;
    };
    const std::vector<Case> cases{{std::string(16, 'A'), {"8 Channels", "16 Channels"}, true},
                                  {std::string(20, 'A'), {"8 Channels", "16 Channels"}, true},
                                  {std::string(7, 'A'), {"1 Channel"}, false},
                                  {"", {"1 Channel"}, false}};
    for (const Case& c : cases) {
        studio.device.setChannels(true, c.types, std::string(c.types.size(), 'X'));
        studio.device.setChannels(false, "AAAA", "XXXX");
        bind();
        EXPECT_EQ(inputItems(), c.items) << c.types.size();
        EXPECT_EQ(form.inputChannels->isEnabled(), c.inputEnabled) << c.types.size();
        EXPECT_TRUE(form.outputChannels->isEnabled());  // one item, still enabled
        // A property change leaves a single input item disabled.
        studio.properties.setValue("DisableChanSelectionControls", "0");
        EXPECT_EQ(form.inputChannels->isEnabled(), c.inputEnabled) << c.types.size();
    }
}

// Four channels give one item and a disabled list. After growth to 16 with the first 8 selected,
// the state change must rebuild the list, enable it and show item 0, "8 Channels".
TEST_F(ZK16DialogTest, APresetLocksBothListsAndAGrownInputListIsOfferedAgain) {
    studio.device.setChannels(true, "AAAA", "XXXX");
    bind();
    EXPECT_FALSE(form.inputChannels->isEnabled());
    studio.device.setChannels(true, std::string(16, 'A'), std::string(8, 'X') + std::string(8, '-'));
    studio.device.stateChange.raiseEvent();
    EXPECT_TRUE(form.inputChannels->isEnabled());
    EXPECT_EQ(form.inputChannels->currentIndex(), 0);
    studio.properties.setValue("DisableChanSelectionControls", "1");
    EXPECT_FALSE(form.inputChannels->isEnabled());
    EXPECT_FALSE(form.outputChannels->isEnabled());
}

// The comparison is exact: lower case, a trailing space or an empty mode all count as Others. The
// buttons are disabled, so they only display the mode and the user can't change it.
TEST_F(ZK16DialogTest, TheModeDisplayFollowsCurrentModeExactly) {
    bind();
    const std::vector<std::pair<std::string, bool>> cases{{"ZC2", true}, {"zc2", false}, {"", false},
                                                          {"ZC2 ", false}, {"Others", false}};
    for (const auto& [mode, zc2] : cases) {
        studio.device.halProperties["CurrentMode"] = mode;
        // The dialog reads the mode again on this event, so one bound dialog serves all the cases.
        studio.device.stateChange.raiseEvent();
        EXPECT_EQ(form.radioButtonZC2->isChecked(), zc2) << mode;
        EXPECT_EQ(form.radioButtonOthers->isChecked(), !zc2) << mode;
        EXPECT_FALSE(form.radioButtonZC2->isEnabled());
    }
}

}  // namespace
