// Shared by the dialog tests: the patchbay's bundle with a device table written for the test, the dialogs'
// classes and layouts registered, and a dialog run modally as the main window runs it: made by its handler,
// filled, worked by the steps a person would take, ended by a posted click on OK or Cancel.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "CFArray.h"
#include "LPopupButton.h"
#include "LWindow.h"
#include "PPTestSupport.h"
#include "StDialogHandler.h"
#include "TarnTestRoot.h"
#include "TestMainBundle.h"

namespace dialogtest {

inline constexpr char kPatchbayApp[] = "/Applications/Tarn Tools/TarnRouta.app";

class DialogTest : public pptest::PPTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the bundle's "Device" list (the given dictionaries, as property-list XML) and loads it as the main
    // window does; the fixture releases it.
    CFArrayRef LoadDevices(const std::string& entries);

    TarnTestRoot root;
    TestMainBundle bundle{kPatchbayApp};
    LCommander owner{nullptr};

private:
    CFArrayRef m_devices = nullptr;
};

// Names parameterised cases after their name field.
template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& tested) {
    return tested.param.name;
}

// The texts of a popup's items, in order, as the model keeps texts.
std::vector<std::string> Items(LPopupButton* popup);
// The items a person sees when the popup's menu pops up (nothing chosen); the answerer's record is reset first.
std::vector<std::string> PoppedUpItems(LPopupButton* popup);
// What a person's choice does: the item becomes the value, which the popup broadcasts.
void Choose(LView* dialog, PaneIDT popup, SInt32 item);
// What typing does: the field's text (UTF-8, any characters) changes and the field tells its listeners.
void Type(LView* dialog, PaneIDT field, const std::string& text);
// Presses the control that sends message, as a click on it would.
void Press(LView* dialog, MessageT message);
// Clicks the button and runs the handler's event passes until it reports OK or Cancel (at most a few passes).
MessageT ClickAndRun(StDialogHandler& handler, PaneIDT button);

}  // namespace dialogtest
