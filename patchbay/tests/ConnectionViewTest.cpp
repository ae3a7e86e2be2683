// The connection panels' view base: the empty defaults a list presentation keeps, and commands sent up the chain.
#include <gtest/gtest.h>

#include <vector>

#include "CConnectionView.h"
#include "LCommander.h"

namespace {

// A list presentation: only the operations it must have, each counting its calls.
class ListView : public CConnectionView {
public:
    void ChangeNode(std::vector<strNodeInfo>*, std::vector<CTarnBaseNode*>*) override { ++calls; }
    void SetNodeList(std::vector<strNodeInfo>*) override { ++calls; }
    CTarnBaseNode* GetCurrentNode() override { return nullptr; }
    void AttributeChanged(CTarnBaseNode*) override { ++calls; }
    void AttributeChanged(CTarnBasePlug*) override { ++calls; }
    bool CloseAllSelectorWind() override { return false; }
    std::vector<CConnection*>* GetConnectionList() override { return &cables; }

    // Counts only the four overrides that return void, so a base default that forwards into one of
    // them shows up in the test.
    int calls = 0;
    std::vector<CConnection*> cables;
};

class RecordingCommander : public LCommander {
public:
    using LCommander::LCommander;
    // Answers a single command number and returns false for others, which lets the command go on
    // to the commander above; only a handled one leaves its parameter in received.
    bool ObeyCommand(CommandT command, void* param) override {
        if (command != handled) return false;
        received.push_back(param);
        return true;
    }
    CommandT handled = 0;
    std::vector<void*> received;
};

TEST(ConnectionView, ListViewKeepsTheEmptyDefaults) {
    ListView view;
    CConnection cable;
    std::vector<CConnection*> others{&cable};
    view.SetConnectionList(&others);
    view.SetConnectionsMap(nullptr);
    view.SetAreaInfo(ENodeAreaType{0}, Rect{0, 0, 10, 10});
    view.RefreshCables();
    view.MasterSlaveChanged(nullptr);
    view.WindowMoved(5, -5);
    view.RefresNodes(nullptr);
    view.SetSaveTarget(42);
    view.RefreshError();
    EXPECT_EQ(view.calls, 0);
    // others held one cable, so an empty list shows that the default SetConnectionList passed
    // nothing on to the view's own list.
    EXPECT_TRUE(view.GetConnectionList()->empty());
    EXPECT_EQ(view.GetMainWindow(), nullptr);
    // The pointer is only compared here, so an address of another type will do; it must not be
    // used as a window.
    auto* window = reinterpret_cast<CRoutaMainWind*>(&view);
    view.SetMainWindow(window);
    EXPECT_EQ(view.GetMainWindow(), window);
}

TEST(ConnectionView, PostCommandClimbsTheTargetsChain) {
    RecordingCommander window;
    RecordingCommander pane(&window);
    window.handled = 3001;
    pane.handled = 3002;
    ASSERT_TRUE(LCommander::SwitchTarget(&pane));
    ListView view;
    int record = 0;
    // pane is the target but handles 3002 only, so 3001 is refused there and climbs to window.
    view.PostCommand(3001, &record);
    view.PostCommand(3002, nullptr);
    EXPECT_EQ(window.received, (std::vector<void*>{&record}));
    EXPECT_EQ(pane.received, (std::vector<void*>{nullptr}));
    // pane is a local, so the target is cleared before it goes out of scope.
    LCommander::SwitchTarget(nullptr);
}

}  // namespace
