// A document the network takes as it is stays unmarked, wherever its window is: a window manager may move the
// patchbay's window while Apply waits on the network (as it places the "Working" window), which changes nothing the
// person made. On the built-in studio: the network's document with the KSV its only master, saved and applied, saved
// again, then applied again while its window moves and grows.
#include "MainWindowStudio.h"
#include "RoutaAppCommands.h"

namespace document_test {
namespace {

constexpr std::uint64_t kStudioKSV = 0x4C7E15F000070001ull;

class ApplyWhileTheWindowMoves : public MainWindowStudio {
protected:
    void StartStudio() override { start(fwsim::SimNetwork::defaultStudio()); }
    void Save() {
        platform::answerer::queue(platform::Answer::file(home() + "/Studio.tnc"));
        document->ObeyCommand(cmd_SaveAs, nullptr);
        ASSERT_FALSE(document->IsModified());
    }
};

TEST_F(ApplyWhileTheWindowMoves, LeavesADocumentTheNetworkTookAsItIsUnmarked) {
    OpenInMainWindow();
    MakeOnlyMaster(kStudioKSV);
    ASSERT_NO_FATAL_FAILURE(Save());
    document->Apply(1000);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    ASSERT_NO_FATAL_FAILURE(Save());

    application.measureBandwidth = [this] {
        window->MoveWindowTo(140, 90);
        window->ResizeWindowTo(700, 600);
        return net().irm().bandwidthAvailable();
    };
    platform::answerer::reset();
    document->Apply(1000);
    application.measureBandwidth = nullptr;
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_FALSE(document->IsModified());
}

}  // namespace
}  // namespace document_test
