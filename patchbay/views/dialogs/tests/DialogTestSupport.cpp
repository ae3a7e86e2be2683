/*
 * Stands in for the main window and the person at the screen when a dialog is tested. The fixture
 * registers the pane classes and layouts and writes the application's bundle before a test opens
 * its dialog, and it holds the loaded device table until teardown. Choose, Type and Press then
 * find a pane by its ID or message and work it directly, while ClickAndRun posts a click and lets
 * the dialog's own loop handle it.
 */
#include "DialogTestSupport.h"

#include "Answerer.h"
#include "AttributeDialogLayouts.h"
#include "CAudioAttrDlog.h"
#include "CColorView.h"
#include "CFString.h"
#include "CMIDIAttrDlog.h"
#include "CNodeAdditionDlog.h"
#include "CPlugAttrDlogs.h"
#include "CSingleByteTextEdit.h"
#include "LControl.h"
#include "LEditText.h"
#include "PatchbayMessages.h"
#include "Processes.h"
#include "TarnAppMgr.h"
#include "LTabGroup.h"
#include "URegistrar.h"
#include "TarnPaneText.h"
#include "TarnText.h"

namespace dialogtest {

namespace {

template <class T>
void Register() {
    URegistrar::RegisterClass(T::class_ID, &TRegistrar<T>::CreateFromStream);
}

// A pass of the dialog's loop handles at most the events posted before it; a click is one press and release.
constexpr int kMaxPasses = 4;

}  // namespace

void DialogTest::SetUp() {
    PPTest::SetUp();
    // A fatal failure here ends SetUp, and GoogleTest then skips the test's body.
    ASSERT_TRUE(RegisterPatchbayMessages());
    Register<CAudioAttrDlog>();
    Register<CMIDIAttrDlog>();
    Register<CInputPlugDlog>();
    Register<COutputPlugDlog>();
    Register<CNodeAdditionDlog>();
    Register<CColorView>();
    Register<CSingleByteTextEdit>();
    Register<LTabGroup>();
    RegisterAttributeDialogLayouts();
    TarnForgetLaunchedApplications();
    root.writeFile(std::string(kPatchbayApp) + "/Contents/Info.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleName</key>"
                   "<string>TarnRouta</string></dict></plist>\n");
    LCommander::sTarget = &owner;
}

void DialogTest::TearDown() {
    if (m_devices != nullptr) CFRelease(m_devices);
    m_devices = nullptr;
    PPTest::TearDown();
}

CFArrayRef DialogTest::LoadDevices(const std::string& entries) {
    root.writeFile(
        std::string(kPatchbayApp) + "/Contents/Resources/Device.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>" + entries + "</array></plist>\n");
    CFPropertyListRef list = nullptr;
    EXPECT_TRUE(CTarnAppMgr::LoadDeviceListTable(CFSTR("Device"), CFSTR("plist"), &list));
    // The old list is released after the new one is loaded, so a pointer from an earlier call is
    // good just until the next call or TearDown.
    if (m_devices != nullptr) CFRelease(m_devices);
    m_devices = static_cast<CFArrayRef>(list);
    return m_devices;
}

std::vector<std::string> Items(LPopupButton* popup) {
    std::vector<std::string> items;
    // Menu items count from 1, so the loop includes GetMaxValue itself; a null popup gives an
    // empty list.
    for (SInt16 i = 1; popup != nullptr && i <= popup->GetMaxValue(); ++i) {
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(popup->GetMacMenuH(), static_cast<MenuItemIndex>(i), &text);
        items.push_back(TarnUTF8Of(text));
        if (text != nullptr) CFRelease(text);
    }
    return items;
}

std::vector<std::string> PoppedUpItems(LPopupButton* popup) {
    platform::answerer::reset();
    if (popup != nullptr) popup->TrackHotSpot(kControlButtonPart, Point{0, 0}, 0);
    std::vector<std::string> items;
    if (platform::answerer::asked().empty()) return items;
    for (const platform::Choice& choice : platform::answerer::asked().back().choices) items.push_back(choice.text);
    return items;
}

void Choose(LView* dialog, PaneIDT popup, SInt32 item) {
    auto* button = dynamic_cast<LPopupButton*>(dialog->FindPaneByID(popup));
    // A failed ASSERT leaves just this helper: the test itself goes on after the call.
    ASSERT_NE(button, nullptr);
    button->SetCurrentMenuItem(item);
}

void Type(LView* dialog, PaneIDT field, const std::string& text) {
    auto* edit = dynamic_cast<LEditText*>(dialog->FindPaneByID(field));
    ASSERT_NE(edit, nullptr);
    TarnSetPaneText(*edit, text);
    edit->UserChangedText();
}

namespace {

// Searches depth first in the order of the subpanes and stops at the first match, so of two
// controls sending the same message the earlier one is found. Null means that no control sends it.
LControl* ControlSending(LView* view, MessageT message) {
    for (LPane* pane : view->GetSubPanes()) {
        if (auto* control = dynamic_cast<LControl*>(pane);
            control != nullptr && control->GetValueMessage() == message) {
            return control;
        }
        if (auto* sub = dynamic_cast<LView*>(pane)) {
            if (LControl* found = ControlSending(sub, message)) return found;
        }
    }
    return nullptr;
}

}  // namespace

void Press(LView* dialog, MessageT message) {
    LControl* control = ControlSending(dialog, message);
    ASSERT_NE(control, nullptr);
    control->SimulateHotSpotClick(kControlButtonPart);
}

// Gives msg_Nothing both when the button is missing and when the passes run out with the dialog
// still open; tests read the second as a refused OK. The handler keeps the dialog, so its data can
// be read afterwards.
MessageT ClickAndRun(StDialogHandler& handler, PaneIDT button) {
    LWindow* dialog = handler.GetDialog();
    LPane* pane = dialog->FindPaneByID(button);
    if (pane == nullptr) return msg_Nothing;
    Rect frame;
    pane->CalcPortFrameRect(frame);
    pptest::PostClick(dialog, static_cast<SInt16>((frame.left + frame.right) / 2),
                      static_cast<SInt16>((frame.top + frame.bottom) / 2));
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const MessageT message = handler.DoDialog();
        if (message == msg_OK || message == msg_Cancel) return message;
    }
    return msg_Nothing;
}

}  // namespace dialogtest
