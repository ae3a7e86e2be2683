// The patchbay's GUI services: the class registry's order, the about, confirm and message boxes run modally
// with their answers posted to them, the error alerts, and the resources the program registers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "Answerer.h"
#include "CRoutaDialogs.h"
#include "CRoutaGUI.h"
#include "LCaption.h"
#include "NodeColorTable.h"
#include "NumberedWords.h"
#include "PPTestSupport.h"
#include "PatchbayDialogs.h"
#include "PatchbayMessages.h"
#include "PatchbayResourceIds.h"
#include "Resources.h"
#include "Script.h"
#include "TarnMessageBox.h"
#include "TarnResources.h"
#include "TarnTestRoot.h"
#include "TestMainBundle.h"
#include "UControlRegistry.h"

namespace {

// A pane that is missing or is no caption leaves the zeroed Str255 as it is, so the result is an
// empty string; a test that expects some text still fails on it.
std::string TextOf(LView* view, PaneIDT id) {
    Str255 text = {0};
    if (auto* caption = dynamic_cast<LCaption*>(view->FindPaneByID(id))) caption->GetDescriptor(text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The first byte is the length and no terminator follows the characters, so the length has to be
// passed on.
std::string PascalText(const unsigned char* text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

// Runs the actions one per pass of the dialog's loop, each on the front dialog; an action that finds no dialog
// records that it came too late.
struct Turns {
    // Must hold at least one action before Post is called: the first turn takes actions[0] without
    // looking at the size.
    std::vector<std::function<void(LDialogBox*)>> actions;
    // The index of the next action, which is also the number of actions started so far.
    std::size_t ran = 0;
    bool cameTooLate = false;

    // Queues one turn on the application's event queue. Nothing runs until events are processed,
    // which the modal box does in its own loop, so a test calls Post first and shows the box after
    // it. The queued call holds this object's address: the Turns must live until its last turn has
    // run.
    void Post() {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this] {
                auto* dialog = dynamic_cast<LDialogBox*>(LWindow::FetchFrontWindow());
                // With no dialog in front the chain ends: no further turn is posted, and the
                // actions left over never run.
                if (dialog == nullptr) {
                    cameTooLate = true;
                    return;
                }
                // The index moves on before the action is called, and the next turn is posted only
                // after the action has returned. With three actions, the third leaves ran at 3 and
                // no fourth turn follows.
                actions[ran++](dialog);
                if (ran < actions.size()) Post();
            },
            Qt::QueuedConnection);
    }
};

// Gives each test newly registered messages, strings and dialog layouts, an answerer with nothing
// left in it, and a plain commander as both the current target and the owner of the boxes.
class GuiServicesTest : public pptest::PPTest {
protected:
    void SetUp() override {
        PPTest::SetUp();
        // Comes before the registrations, which would otherwise be forgotten again.
        TarnForgetResources();
        ASSERT_TRUE(RegisterPatchbayMessages());
        ASSERT_TRUE(RegisterPatchbayStrings());
        RegisterPatchbayDialogs();
        CRoutaGUI::Initialize();
        platform::answerer::reset();
        LCommander::sTarget = &owner;
    }
    void TearDown() override {
        // The about box test leaves its last case's modifiers set; without this they would outlast
        // the test.
        TarnSetCurrentKeyModifiers(0);
        platform::answerer::reset();
        TarnForgetResources();
        PPTest::TearDown();
    }

    LCommander owner{nullptr};
};

// The class ids as their four characters, so that a difference reads as one.
std::vector<std::string> Codes(const std::vector<ClassIDT>& ids) {
    std::vector<std::string> codes;
    for (ClassIDT id : ids) {
        // The first character is in the highest byte, and each cast keeps the lowest byte of the
        // shifted value: 'Abut' is 0x41627574, so the shift by 24 gives 0x41, 'A', and the
        // unshifted id gives 0x74, 't'.
        codes.push_back({static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                         static_cast<char>(id)});
    }
    return codes;
}

TEST_F(GuiServicesTest, EveryLayoutClassIsRegisteredInItsPlaceAndOnlyOnce) {
    // The framework's controls register as one family in their place.
    URegistrar::TarnForgetRegistrationLog();
    // Registers the controls by themselves to learn their order from the log. That list is then
    // spliced into the expected one, so the test fixes where the family stands but not what it
    // holds.
    UControlRegistry::RegisterClasses();
    const std::vector<std::string> controls = Codes(URegistrar::TarnRegistrationLog());
    // An empty family would drop out of both lists, and the comparison below would pass without
    // any controls.
    ASSERT_FALSE(controls.empty());
    // Printouts ('prnt') and the undoer ('undo') are left out: the patchbay neither prints nor undoes.
    std::vector<std::string> expected{"pane", "wind", "plac", "ksca", "cers", "view", "radg",
                                      "tabg", "capt", "scrl", "pict", "pnta", "cicn", "offv"};
    expected.insert(expected.end(), controls.begin(), controls.end());
    for (const char* code : {"SclV", "TbHd", "ClWt", "MPVx", "TPic", "CPAt", "TrnC", "CICN",
                             // the bandwidth information dialog and its views
                             "RsrI", "rsrG", "brda", "clrS", "PnTb", "cLVw",
                             // the connected-plug list window
                             "CnWn", "CnLs",
                             "Abut", "Cdlg", "LCtl", "AatD", "MatD", "GMvw", "IPdg", "OPdg", "LAvw", "LMvw", "GAvw",
                             "GWvw", "PSwd", "PSTb", "PrBW", "SBTe", "ColV", "3DEc", "Msbx", "NadD"}) {
        expected.emplace_back(code);
    }

    // Forgetting the log first leaves it with the registrations of the next call alone.
    URegistrar::TarnForgetRegistrationLog();
    CRoutaGUI::RegisterClasses();
    const std::vector<std::string> registered = Codes(URegistrar::TarnRegistrationLog());
    // Runs to the end of the longer list, so a missing or surplus class reads as "(none)" on one
    // side. A class out of place in the middle also shifts those behind it, so the first
    // difference reported is the one to look at.
    for (std::size_t i = 0; i < std::max(registered.size(), expected.size()); ++i) {
        EXPECT_EQ(i < registered.size() ? registered[i] : "(none)", i < expected.size() ? expected[i] : "(none)")
            << "registration " << i + 1;
    }

    URegistrar::TarnForgetRegistrationLog();
    // SetUp has initialised the GUI already, so this call is a repeated one.
    CRoutaGUI::Initialize();
    EXPECT_TRUE(URegistrar::TarnRegistrationLog().empty()) << "a second Initialize registers nothing";
}

TEST_F(GuiServicesTest, TheConfirmBoxEndsOnlyOnOKOrCancel) {
    struct Case {
        const char* name;
        MessageT last;
        bool result;
    };
    for (const Case& c : {Case{"ok", msg_OK, true}, Case{"cancel", msg_Cancel, false}}) {
        Turns turns;
        bool stillRunning = false;
        // The first two messages must leave the box open; the third turn checks that it is still
        // there and then sends the message that ends it.
        turns.actions = {[](LDialogBox* d) { d->ListenToMessage(950, nullptr); },
                         [](LDialogBox* d) { d->ListenToMessage(msg_TabSelect, nullptr); },
                         [&](LDialogBox* d) {
                             // Had an earlier message ended the box, this action would not run:
                             // its turn would find no dialog, stillRunning would stay false and
                             // cameTooLate would be set.
                             stillRunning = dynamic_cast<CRoutaConfirmBox*>(d) != nullptr;
                             d->ListenToMessage(c.last, nullptr);
                         }};
        turns.Post();
        EXPECT_EQ(CRoutaGUI::ShowConfirmBox(&owner), c.result) << c.name;
        EXPECT_TRUE(stillRunning) << c.name;
        EXPECT_FALSE(turns.cameTooLate) << c.name;
        EXPECT_EQ(LWindow::FetchFrontWindow(), nullptr) << c.name;
    }
}

// The confirm and message boxes are alerts too: what goes before every alert of the patchbay (the main window's
// "Working" window taken down) has run when each shows.
TEST_F(GuiServicesTest, TheConfirmAndMessageBoxesComeAfterWhatGoesBeforeEveryAlert) {
    struct Case {
        const char* name;
        std::function<void()> show;
    };
    char text[] = "The studio was changed elsewhere.";
    const Case cases[] = {
        {"confirm", [this] { CRoutaGUI::ShowConfirmBox(&owner); }},
        {"message", [&] { CRoutaGUI::ShowMessageBox(&owner, text); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ran = false;
        std::vector<bool> ranWhenShown;
        // The hook refers to the local ran and is registered under this fixture's address, so it
        // is cleared under the same address before ran goes out of scope.
        TarnSetBeforeAlert(this, [&] { ran = true; });
        Turns turns;
        turns.actions = {[&](LDialogBox* d) {
            // Noted while the box is open: a hook that ran only after the box had closed would
            // record false here. If the box never took a turn, the vector would stay empty and the
            // comparison would fail as well.
            ranWhenShown.push_back(ran);
            d->ListenToMessage(msg_OK, nullptr);
        }};
        turns.Post();
        c.show();
        TarnClearBeforeAlert(this);
        EXPECT_EQ(ranWhenShown, std::vector<bool>{true});
    }
}

TEST_F(GuiServicesTest, TheMessageBoxShowsItsTextUntilOK) {
    std::string shown;
    bool keptAfterCancel = false;
    Turns turns;
    turns.actions = {[&](LDialogBox* d) {
                         shown = TextOf(d, kMessageBoxTextPane);
                         // If Cancel ended the box, the second turn would find no dialog and
                         // keptAfterCancel would stay false.
                         d->ListenToMessage(msg_Cancel, nullptr);
                     },
                     [&](LDialogBox* d) {
                         keptAfterCancel = true;
                         d->ListenToMessage(msg_OK, nullptr);
                     }};
    turns.Post();
    char text[] = "The studio was changed elsewhere.";
    CRoutaGUI::ShowMessageBox(&owner, text);
    EXPECT_EQ(shown, text);
    EXPECT_TRUE(keptAfterCancel) << "only OK ends the message box";
}

// The box holds 255 characters: a longer text ends with its last whole word that fits and an ellipsis.
TEST_F(GuiServicesTest, TheMessageBoxCutsALongTextAfterAWholeWord) {
    std::string text = tarn_test::numberedWords("device", 300);
    std::string shown;
    Turns turns;
    turns.actions = {[&](LDialogBox* d) {
        shown = TextOf(d, kMessageBoxTextPane);
        d->ListenToMessage(msg_OK, nullptr);
    }};
    turns.Post();
    // The expected text is ten words of 7 characters, nineteen of 8 and 28 spaces, 250 in all, and
    // the ellipsis makes 251. One more word with its space would bring the text to 259.
    CRoutaGUI::ShowMessageBox(&owner, text.data());
    // The box's caption holds Mac Roman, whose ellipsis is one character; " device29" would take the text past 254.
    EXPECT_EQ(shown,
              "device0 device1 device2 device3 device4 device5 device6 device7 device8 device9 device10 device11 "
              "device12 device13 device14 device15 device16 device17 device18 device19 device20 device21 device22 "
              "device23 device24 device25 device26 device27 device28\xC9");
}

TEST_F(GuiServicesTest, TheAboutBoxShowsTheBuildWithTheOptionKeyAlone) {
    TarnTestRoot root;
    // The short version string becomes "Version 1.2.0" and the bundle version becomes the "(120)"
    // of the build text.
    root.writeFile("/Applications/Tarn Tools/TarnRouta.app/Contents/Info.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleShortVersionString</key><string>1.2.0</string>"
                   "<key>CFBundleVersion</key><string>120</string></dict></plist>\n");
    TestMainBundle bundle("/Applications/Tarn Tools/TarnRouta.app");
    struct Case {
        UInt32 modifiers;
        std::string build;
    };
    // In Carbon's modifier bits 0x0800 is Option, 0x0200 Shift and 0x0100 Command. The second
    // case, 0x0A00, is Option with Shift and expects no build, so a check of the Option bit alone
    // would fail the test.
    for (const Case& c : {Case{0x0800, "(120)"}, Case{0x0A00, ""}, Case{0, ""}, Case{0x0100, ""}}) {
        TarnSetCurrentKeyModifiers(c.modifiers);
        std::string version;
        std::string build;
        PaneIDT defaultButton = 0;
        Turns turns;
        turns.actions = {[&](LDialogBox* d) {
            // The panes are read during the turn, while the box is open; the OK that follows ends
            // it.
            version = TextOf(d, kAboutVersionText);
            build = TextOf(d, kAboutBuildText);
            defaultButton = d->GetDefaultButton();
            d->ListenToMessage(msg_OK, nullptr);
        }};
        turns.Post();
        CRoutaGUI::ShowAboutBox(&owner);
        EXPECT_EQ(version, "Version 1.2.0") << c.modifiers;
        EXPECT_EQ(build, c.build) << c.modifiers;
        EXPECT_EQ(defaultButton, kAboutOKButton);
    }
}

TEST_F(GuiServicesTest, ErrorAlertsShowAFixedTextAsAStopAlert) {
    // Neither alert shows its number: -43L adds "(OS Error)" to the fixed text, 7UL gives the
    // fixed text alone.
    CRoutaGUI::ErrorAlert(-43L);
    CRoutaGUI::ErrorAlert(7UL);
    const auto& asked = platform::answerer::asked();
    // Stops the test here when an alert is missing, before both entries are indexed.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "Routa Error.(OS Error)");
    EXPECT_EQ(asked[1].text, "Routa Error.");
    for (const platform::Question& q : asked) {
        EXPECT_EQ(q.icon, platform::AlertIcon::Stop);
        EXPECT_EQ(q.detail, "");
        ASSERT_EQ(q.choices.size(), 1u);
        EXPECT_EQ(q.choices[0].text, "OK");
        EXPECT_EQ(q.defaultChoice, 0);
    }
}

TEST_F(GuiServicesTest, TheProgramsStringsAreRegisteredUnderTheirFixedNumbers) {
    StringHandle manual = GetString(PatchbayResourceIdsFor(langEnglish).STR_MANUAL);
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(PascalText(*manual), kPatchbayManualItemText);
    Str255 text = {0};
    GetIndString(text, STRx_ApplicationName, 1);
    EXPECT_EQ(PascalText(text), "TarnRouta");
    // String lists count from 1 and the array of names from 0, so string 4 is compared with name
    // 3.
    for (SInt16 index = 1; index <= 4; ++index) {
        GetIndString(text, STRx_ManualNames, index);
        EXPECT_EQ(PascalText(text), PatchbayManualNames()[static_cast<std::size_t>(index - 1)]);
    }
    // Every message the patchbay shows has a text of its own.
    for (int message : {8, 12, 13, 16, 19, 20, 21, 22, 23, 24, 29, 30, 31, 32, 33, 38, 39, 40, 41, 46, 49, 50,
                          53, 65, 66, 69, 70, 72, 77, 78, 84}) {
        GetIndString(text, PatchbayResourceIdsFor(langEnglish).STR_LanguageType, static_cast<SInt16>(message));
        // The length byte is above 0 only when the text is not empty.
        EXPECT_GT(text[0], 0) << message;
    }
}

TEST(NodeColours, ThePaletteHasFiveSetsOfSixteenHues) {
    // An entry's index is its set times 16 plus its hue: 0 and 16 are the first hue of the first
    // two sets, and 79, which is 4 * 16 + 15, is the last hue of the fifth.
    EXPECT_EQ(NodeColorTbl[0], (COLORREF{236, 107, 118}));
    EXPECT_EQ(NodeColorTbl[16], (COLORREF{0xE1, 0x00, 0x52}));
    EXPECT_EQ(NodeColorTbl[79], (COLORREF{108, 0, 10}));
    // Each darker set is darker than the medium set of the same hue.
    for (std::size_t hue = 0; hue < 16; ++hue) {
        // Darkness is judged by the plain sum of the three components: the first entry gives 236 +
        // 107 + 118 = 461, the last one 108 + 0 + 10 = 118.
        const auto sum = [](const COLORREF& c) { return c.red + c.green + c.blue; };
        EXPECT_GT(sum(NodeColorTbl[hue]), sum(NodeColorTbl[48 + hue])) << hue;
        EXPECT_GT(sum(NodeColorTbl[48 + hue]), sum(NodeColorTbl[64 + hue])) << hue;
    }
}

}  // namespace
