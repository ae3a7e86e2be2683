// The connected-plug list window as the main window opens, refreshes and forgets it.
#include <gtest/gtest.h>

#include "CConnectedPlugListWindow.h"
#include "CNodeManager.h"
#include "ListLayouts.h"
#include "MainWindowTestSupport.h"
#include "TarnAudioNode.h"
#include "TarnNodeList.h"
#include "TarnText.h"

namespace mainwind_test {
namespace {

// Drives the list through the main window's commands, with one device node as the audio panel's
// current node, and reads the result from the window's own array of open lists. SetUp registers
// the layouts and the window class before a command can build a list. Open looks the list up
// afresh on each call, because closing a list changes the array.
class PlugListTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        RegisterListLayouts();
        RegisterConnectionListWindowClass();
        rack.SetNickname(DupXMLstr("Rack"));
        rack.SetElementType(2);  // a device, not the computer
        node = rack.GetAudioNode();
        // The close test looks for this GUID, as decimal text, in the call the panel recorded.
        node->SetGuid(0x0000AA0000000001u);
        Panel(kAudioPanel)->currentNode = node;
        window->openPlugLists = true;
    }
    CConnectedPlugListWindow* Open() const {
        // The array counts from 1, so index 1 is the first list; an empty array gives null.
        const auto& windows = window->GetConnectedPlugListWindows();
        return windows.GetCount() > 0 ? windows[1] : nullptr;
    }

    CTarnNodeList rack;
    CTarnAudioNode* node = nullptr;
};

TEST_F(PlugListTest, RefreshingWithoutAnOpenListCreatesNone) {
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaRefreshPlugList, nullptr));
    EXPECT_EQ(window->GetConnectedPlugListWindows().GetCount(), 0);
}

TEST_F(PlugListTest, ShowOpensOneListForTheCurrentNodeAndRefreshKeepsItBehind) {
    window->Show();
    EXPECT_TRUE(window->ProcessCommand(cmd_RoutaShowPlugList, nullptr));
    CConnectedPlugListWindow* list = Open();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->HasListener(window));
    EXPECT_EQ(list->GetAudioNode(), node);
    EXPECT_TRUE(list->IsAudio());
    EXPECT_EQ(list->GetSuperCommander(), document);
    EXPECT_TRUE(list->IsFront());

    // The main window goes to the front first, so a refresh that raised the list would fail the
    // IsFront check below.
    window->Select();
    window->ProcessCommand(cmd_RoutaRefreshPlugList, nullptr);
    EXPECT_EQ(window->GetConnectedPlugListWindows().GetCount(), 1);
    EXPECT_TRUE(window->IsFront());

    // Showing again brings the one list to the front; no second one is made.
    window->ProcessCommand(cmd_RoutaShowPlugList, nullptr);
    EXPECT_EQ(window->GetConnectedPlugListWindows().GetCount(), 1);
    EXPECT_TRUE(list->IsFront());
}

TEST_F(PlugListTest, ClosingTheListMakesItsNodeTheSaveTargetAndForgetsIt) {
    window->ProcessCommand(cmd_RoutaShowPlugList, nullptr);
    ASSERT_NE(Open(), nullptr);
    // Deleting the list is enough: without a call on the main window, the array empties and the
    // audio panel is given the node as save target.
    delete Open();
    EXPECT_EQ(window->GetConnectedPlugListWindows().GetCount(), 0);
    EXPECT_EQ(Panel(kAudioPanel)->Count("SetSaveTarget " + std::to_string(node->GetGuid())), 1);
}

TEST_F(PlugListTest, TheWindowClosesItsListAndTakesOpenListsWithIt) {
    window->ProcessCommand(cmd_RoutaShowPlugList, nullptr);
    window->CloseConnectedPlugListWindow();
    EXPECT_EQ(window->GetConnectedPlugListWindows().GetCount(), 0);
    window->ProcessCommand(cmd_RoutaShowPlugList, nullptr);
    ASSERT_NE(Open(), nullptr);
    // The main window's end deletes the list; nothing is left for the document to delete twice.
    delete window;
    // The pointer no longer names a live window; the document does live on and is asked next.
    window = nullptr;
    EXPECT_TRUE(document->GetSubCommanders().empty());
}

}  // namespace
}  // namespace mainwind_test
