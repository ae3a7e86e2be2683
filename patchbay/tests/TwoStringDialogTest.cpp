// The manager's two-string message box: dialog 20001 run modally, its texts filled from the message list.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QCoreApplication>

#include "LCaption.h"
#include "LDialogBox.h"
#include "LStdButton.h"
#include "PPTestSupport.h"
#include "PatchbayDialogs.h"
#include "PatchbayMessages.h"
#include "PatchbayResourceIds.h"
#include "TarnAppMgr.h"

namespace {

// What the dialog showed when it first ran.
struct Seen {
    bool shown = false;
    std::string first;
    std::string second;
    PaneIDT defaultButton = 0;
    bool buttonIsDefault = false;
    // The commander two steps above the dialog, past its direct super commander.
    LCommander* handlerSuper = nullptr;
};

// A Pascal string holds its length in byte 0 and its characters from byte 1. The buffer starts
// zeroed, so a pane that is missing or is no caption gives an empty string.
std::string TextOf(LDialogBox* dialog, PaneIDT id) {
    Str255 text = {0};
    if (auto* caption = dynamic_cast<LCaption*>(dialog->FindPaneByID(id))) caption->GetDescriptor(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// A click in the middle of the pane, posted to its window.
void PostClickOn(LWindow* window, LPane* pane) {
    Rect frame;
    pane->CalcPortFrameRect(frame);
    pptest::PostClick(window, static_cast<SInt16>((frame.left + frame.right) / 2),
                      static_cast<SInt16>((frame.top + frame.bottom) / 2));
}

class TwoStringDialogTest : public pptest::PPTest {
protected:
    void SetUp() override {
        PPTest::SetUp();
        ASSERT_TRUE(RegisterPatchbayMessages());
        RegisterPatchbayDialogs();
        LCommander::sTarget = &owner;
    }

    // Runs the box; the first pass of its loop records the dialog and then answers it with act.
    Seen Run(short first, short second, const std::function<void(LDialogBox*)>& act) {
        Seen seen;
        // ShowMessageBox returns only once the dialog has ended, so the probe is queued beforehand
        // and runs inside the box's own loop. Capturing seen and act by reference is sound because
        // Run is still waiting in that call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [&] {
                auto* dialog = dynamic_cast<LDialogBox*>(LWindow::FetchFrontWindow());
                // Without a dialog in front, nothing is recorded and act is not called; shown
                // stays false, which the tests assert on first.
                if (dialog == nullptr) return;
                seen.shown = true;
                seen.first = TextOf(dialog, kTwoStringFirstText);
                seen.second = TextOf(dialog, kTwoStringSecondText);
                seen.defaultButton = dialog->GetDefaultButton();
                auto* ok = dynamic_cast<LStdButton*>(dialog->FindPaneByID(kTwoStringOKButton));
                seen.buttonIsDefault = ok != nullptr && ok->IsDefaultButton();
                seen.handlerSuper = dialog->GetSuperCommander()->GetSuperCommander();
                // This comes last because act may end the dialog; everything the tests compare has
                // been copied out by then.
                act(dialog);
            },
            Qt::QueuedConnection);
        manager.ShowMessageBox(first, second);
        return seen;
    }

    LCommander owner{nullptr};
    CTarnAppMgr manager;
};

// Message numbers count from 1 and the text list from 0, so messages 33 and 40 are entries 32 and
// 39.
TEST_F(TwoStringDialogTest, ShowsBothMessagesUnderTheTargetAndOKEndsIt) {
    const Seen seen = Run(33, 40, [](LDialogBox* dialog) {
        PostClickOn(dialog, dialog->FindPaneByID(kTwoStringOKButton));
    });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.first, PatchbayMessageTexts()[32]);
    EXPECT_EQ(seen.second, PatchbayMessageTexts()[39]);
    EXPECT_EQ(seen.defaultButton, kTwoStringOKButton);
    EXPECT_TRUE(seen.buttonIsDefault);
    EXPECT_EQ(seen.handlerSuper, &owner);
    EXPECT_EQ(LWindow::FetchFrontWindow(), nullptr) << "the dialog is gone when the box returns";
}

TEST_F(TwoStringDialogTest, ReturnPressesTheDefaultButton) {
    const Seen seen = Run(8, 16, [](LDialogBox* dialog) {
        // Keys go to the target, so the dialog must be it before Return is posted. Run coming back
        // at all shows that the key ended the box.
        LCommander::SwitchTarget(dialog);
        pptest::PostKey(dialog, Qt::Key_Return, "\r");
    });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.first, PatchbayMessageTexts()[7]);
    EXPECT_EQ(seen.second, PatchbayMessageTexts()[15]);
}

}  // namespace

