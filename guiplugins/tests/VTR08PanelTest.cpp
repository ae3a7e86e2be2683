// The VTR08 control panel over a recording device: the name written on Close, and no Identify. (What the VTR08
// keeps of a name is judged in its memory: GuiPluginStudioTest.cpp.)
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
    panel.deviceName->insert("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    panel.close();
    EXPECT_TRUE(entriesStartingWith(studio.log, {"Desk name"}).empty());
    panel.show();
    panel.closeButton->click();
    EXPECT_EQ(studio.device.names[5], "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_TRUE(entriesStartingWith(studio.log, {"Desk Identify"}).empty());
}

}  // namespace
