// The VTR08 control panel over a recording device: a 32-character name, and no Identify.
#include <memory>

#include <gtest/gtest.h>

#include "GuiFakes.h"
#include "VTR08ControlPanel.h"

using tarn_test::entriesStartingWith;

namespace {

TEST(VTR08PanelTest, AThirtyTwoCharacterNameIsWrittenOnCloseAndIdentifyNever) {
    tarn_test::GuiStudio studio;
    vtr08::ControlPanel panel;
    vtr08::ControlPanelImplementation implementation(&panel, &studio.device, &studio.properties);
    panel.show();
    panel.deviceName->clear();
    // Typing goes through the same length limit.
    panel.deviceName->insert("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    EXPECT_EQ(panel.deviceName->text().size(), 32);
    panel.close();
    EXPECT_TRUE(entriesStartingWith(studio.log, {"Desk name"}).empty());
    panel.show();
    panel.closeButton->click();
    EXPECT_EQ(studio.device.names[5], "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_TRUE(entriesStartingWith(studio.log, {"Desk Identify"}).empty());
}

}  // namespace
