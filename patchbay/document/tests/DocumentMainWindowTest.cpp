// The document with the patchbay's main window as its window, on the simulated studio: the window is the
// document's sub-commander and holds its model; the window's commands, timer and jobs reach the document.
#include <filesystem>
#include <functional>
#include <utility>

#include <QWindow>

#include "CConnectionView.h"
#include "CProgressBarWind.h"
#include "CRoutaGUI.h"
#include "RoutaProgramParts.h"
#include "CRoutaMainWind.h"
#include "DocumentStudio.h"
#include "LControl.h"
#include "URegistrar.h"
#include "MainWindowLayouts.h"
#include "PatchbayDialogs.h"
#include "PlatformClock.h"
#include "RoutaAppCommands.h"
#include "RoutaCommandRecords.h"
#include "TarnPaneText.h"
#include "detail/WindowWidget.h"

namespace document_test {
namespace {

using tarn_test::kGuidA;
using tarn_test::kGuidB;

// The graphic panels stand in here for the panel classes of the main window's layout.
class QuietPanel : public CConnectionView {
public:
    explicit QuietPanel(LStream* stream) : CConnectionView(stream) {}
    void ChangeNode(std::vector<strNodeInfo>*, std::vector<CTarnBaseNode*>*) override {}
    void SetNodeList(std::vector<strNodeInfo>*) override { ++nodeLists; }
    CTarnBaseNode* GetCurrentNode() override { return nullptr; }
    void AttributeChanged(CTarnBaseNode*) override {}
    void AttributeChanged(CTarnBasePlug*) override {}
    bool CloseAllSelectorWind() override { return false; }
    std::vector<CConnection*>* GetConnectionList() override { return nullptr; }
    int nodeLists = 0;
};

class DocumentMainWindow : public DocumentStudio {
protected:
    void SetUp() override {
        DocumentStudio::SetUp();
        // The GUI services, as the program has them before its first document, and the program's main window.
        CRoutaGUI::Initialize();
        UseRoutaMainWindow();
        RegisterPatchbayDialogs();
        RegisterMainWindowLayouts();
        TRegistrar<QuietPanel>::Register(kAudioPanelClass);
        TRegistrar<QuietPanel>::Register(kMIDIPanelClass);
        TRegistrar<QuietPanel>::Register(kWordClockPanelClass);
        TRegistrar<CRoutaMainWind>::Register(CRoutaMainWind::class_ID);
    }
    static CRoutaMainWind* MainWindow(CRoutaDoc& document) {
        return dynamic_cast<CRoutaMainWind*>(document.GetWindow());
    }
};

// The title the window's system window has: what the screen and the window list show, the modified mark
// included.
std::string ShownTitle(LWindow& window) {
    QWindow* handle = window.GetWidget() != nullptr ? window.GetWidget()->windowHandle() : nullptr;
    return handle != nullptr ? handle->title().toStdString() : "(no system window)";
}

// The mark shows unsaved changes, the ones Quit asks about: a fresh untitled document, at start or after New,
// shows the network as it is, unmarked, until the person changes it; a document saved as a configuration loses
// the mark until the next edit.
class FreshDocumentTitle : public DocumentMainWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(FreshDocumentTitle, IsMarkedOnlyOnceThePersonChangesIt) {
    const bool afterNew = GetParam();
    CRoutaDoc* document = Open(nullptr, false, afterNew);
    CRoutaMainWind* window = MainWindow(*document);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(ShownTitle(*window), "untitled");
    // A cable made in the window, with the plugs the model has now (an edit may rebuild them).
    const auto connect = [&] {
        CTarnAppMgr& manager = document->GetManager();
        SConnectParams cable;
        cable.outputs = {manager.SearchAudioNode(kGuidA)->GetAudioOut(0)};
        cable.inputs = {manager.SearchAudioNode(kGuidB)->GetAudioIn(0)};
        window->ProcessCommand(cmd_RoutaConnect, &cable);
    };
    connect();
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(ShownTitle(*window), "untitled*");
    // Saved as a configuration: titled by its file, clean again.
    platform::answerer::queue(platform::Answer::file(home() + "/Studio.tnc"));
    document->ObeyCommand(cmd_SaveAs, nullptr);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(ShownTitle(*window), "Studio.tnc");
    connect();
    EXPECT_EQ(ShownTitle(*window), "Studio.tnc*");
}

// The unmarked fresh document is what Quit finds: it goes without a question.
TEST_P(FreshDocumentTitle, QuitsWithoutAQuestion) {
    CRoutaDoc* document = Open(nullptr, false, GetParam());
    ASSERT_EQ(ShownTitle(*MainWindow(*document)), "untitled");
    platform::answerer::reset();
    EXPECT_TRUE(document->AttemptQuitSelf(kAEAsk));
    EXPECT_TRUE(platform::answerer::asked().empty());
}

INSTANTIATE_TEST_SUITE_P(AtStartAndAfterNew, FreshDocumentTitle, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "AfterNew" : "AtStart";
                         });

// A document's name as its file has it, in the title bar, the system window's title and the bar under the menus:
// a file opened, and one saved under a name with a letter Mac Roman lacks.
TEST_F(DocumentMainWindow, TheDocumentsNameShowsAsItsFileIsNamed) {
    const std::string konzert = "Konzert M\xC3\xA4rz.tnc";
    const std::string routa = "Routa Sal\xC4\x83 \xE2\x80\x93 M\xC3\xA4rz.tnc";
    platform::answerer::queue(platform::Answer::file(home() + "/" + konzert));
    Open()->ObeyCommand(cmd_SaveAs, nullptr);
    FSSpec file = SpecOf(home() + "/" + konzert);
    CRoutaDoc* document = Open(&file);
    CRoutaMainWind* window = MainWindow(*document);
    ASSERT_NE(window, nullptr);
    const auto caption = [window] { return TarnPaneText(*window->FindPaneByID(kMainTitleCaption)); };
    EXPECT_EQ(ShownTitle(*window), konzert);
    EXPECT_EQ(TarnPaneText(*window), konzert);
    EXPECT_EQ(caption(), konzert);
    platform::answerer::queue(platform::Answer::file(home() + "/" + routa));
    document->ObeyCommand(cmd_SaveAs, nullptr);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(ShownTitle(*window), routa);
    EXPECT_EQ(caption(), routa);
    // The template sheet proposes the name the title shows, with the template's extension.
    platform::answerer::reset();
    document->ObeyCommand(cmd_TemplateSave, nullptr);
    ASSERT_FALSE(platform::answerer::asked().empty());
    EXPECT_EQ(platform::answerer::asked().back().name, "Routa Sal\xC4\x83 \xE2\x80\x93 M\xC3\xA4rz.tnx");
}

TEST_F(DocumentMainWindow, TheMainWindowIsTheDocumentsWindowAndSubCommanderWithItsModel) {
    CRoutaDoc* document = Open();
    CRoutaMainWind* window = MainWindow(*document);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, CRoutaMainWind::Instance());
    EXPECT_EQ(window->GetSuperCommander(), document);
    EXPECT_EQ(window->GetTarnAppMgr(), &document->GetManager());
    EXPECT_EQ(window->GetMPPrivateProp(), static_cast<IMPPrivateProp*>(document));
    // The window added the computer's own node, and the read-back merged the devices.
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));
    EXPECT_EQ(AudioLinks(*document), (std::set<ModelLink>{{kGuidA, 0, kGuidB, 0}}));
    EXPECT_TRUE(Alerts().empty());
}

TEST_F(DocumentMainWindow, TheWindowsApplyAndReloadReachTheNetwork) {
    CRoutaDoc* document = Open(nullptr, false, true);
    Connect(*document, kGuidB, kGuidA);
    MainWindow(*document)->ProcessCommand(cmd_RoutaApply, nullptr);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    ASSERT_EQ(connections().size(), 2u);
    for (const auto& c : connections()) EXPECT_EQ(std::get<0>(c), kGuidB);
    EXPECT_EQ(application.commands, (std::vector<CommandT>{FOUR_CHAR_CODE("CkBW"), FOUR_CHAR_CODE("CkBW")}));
    // Reload reads the network back into the model through the update job.
    CTarnAppMgr& manager = document->GetManager();
    manager.DisconnectAllNodes(true, true, 0);
    ASSERT_TRUE(AudioLinks(*document).empty());
    MainWindow(*document)->ProcessCommand(cmd_RoutaReload, nullptr);
    EXPECT_EQ(AudioLinks(*document), (std::set<ModelLink>{{kGuidB, 0, kGuidA, 0}}));
    EXPECT_TRUE(std::filesystem::exists(home() + "/Tarn/cmsave.tnc"));
}

// A Reload on a network that has gone reads nothing back: the person is told, the document keeps its model and
// stays unchanged, so quitting asks nothing.
TEST_F(DocumentMainWindow, AReloadThatReadsNothingBackLeavesTheDocumentUnchanged) {
    CRoutaDoc* document = Open();
    ASSERT_FALSE(document->IsModified());
    closeNetwork();
    platform::answerer::reset();
    MainWindow(*document)->ProcessCommand(cmd_RoutaReload, nullptr);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(89)});
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(Devices(*document), (std::set<std::uint64_t>{0, kGuidA, kGuidB}));
    platform::answerer::reset();
    EXPECT_TRUE(document->AttemptQuitSelf(kAEAsk));
    EXPECT_TRUE(platform::answerer::asked().empty());
}

// Reload on the network as the document has it (the enabler writes every read-back with ids of its own) leaves the
// untitled document unchanged: its title unmarked, Apply not offered, quitting asks nothing. Once another program
// has changed the network, Reload changes the document and marks it.
TEST_F(DocumentMainWindow, AReloadMarksTheDocumentOnlyWhenTheNetworkReadBackChangedIt) {
    CRoutaDoc* document = Open();
    CRoutaMainWind* window = MainWindow(*document);
    auto* apply = dynamic_cast<LControl*>(window->FindPaneByID(kMainCommandButton));
    ASSERT_NE(apply, nullptr);
    ASSERT_FALSE(document->IsModified());
    const bool applyOffered = apply->IsEnabled();

    for (int reload = 0; reload < 2; ++reload) {
        platform::answerer::reset();
        window->ProcessCommand(cmd_RoutaReload, nullptr);
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        EXPECT_FALSE(document->IsModified()) << "reload " << reload;
        EXPECT_EQ(ShownTitle(*window), "untitled");
        EXPECT_EQ(apply->IsEnabled(), applyOffered);
    }
    platform::answerer::reset();
    EXPECT_TRUE(document->AttemptQuitSelf(kAEAsk));
    EXPECT_TRUE(platform::answerer::asked().empty());

    document = Open();
    window = MainWindow(*document);
    plug(device(kGuidA), tarn_test::kOut, VelmorTarn::kPlugTypeAudio)
        ->disconnect(plug(device(kGuidB), tarn_test::kIn, VelmorTarn::kPlugTypeAudio), false);
    window->ProcessCommand(cmd_RoutaReload, nullptr);
    EXPECT_TRUE(AudioLinks(*document).empty());
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(ShownTitle(*window), "untitled*");
}

// Apply is offered by the bar's button and by Network > Apply alike: not while the network holds the document as it
// is (read from the network, applied, reloaded), and once it does not (a file opened, an edit). The network set to
// 96 kHz by another program, a document saved at 48 kHz is opened: both offer Apply, which runs the devices at 48 kHz.
TEST_F(DocumentMainWindow, TheButtonAndTheMenuOfferApplyAlikeOnlyWhileTheNetworkDoesNotHoldTheDocument) {
    CRoutaDoc* document = Open();
    CRoutaMainWind* window = MainWindow(*document);
    ASSERT_NE(window, nullptr);
    const auto offered = [&](const char* step) {
        auto* button = dynamic_cast<LControl*>(window->FindPaneByID(kMainCommandButton));
        bool menu = false;
        bool usesMark = false;
        UInt16 mark = 0;
        Str255 name = {0};
        window->FindCommandStatus(cmd_RoutaApply, menu, usesMark, mark, name);
        EXPECT_NE(button, nullptr) << step;
        EXPECT_EQ(button != nullptr && button->IsEnabled(), menu) << step << ": the button and the menu disagree";
        return menu;
    };
    EXPECT_FALSE(offered("the network's document"));
    platform::answerer::queue(platform::Answer::file(home() + "/Studio 48.tnc"));
    document->ObeyCommand(cmd_SaveAs, nullptr);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    EXPECT_FALSE(offered("saved"));

    busManager()->setSampleRate(96000);
    for (std::uint64_t guid : {kGuidA, kGuidB}) device(guid)->setSampleRate(96000);
    FSSpec file = SpecOf(home() + "/Studio 48.tnc");
    document = Open(&file);
    window = MainWindow(*document);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(offered("a file opened"));

    window->ProcessCommand(cmd_RoutaApply, nullptr);
    ASSERT_TRUE(Alerts().empty()) << Alerts().front();
    for (std::uint64_t guid : {kGuidA, kGuidB}) EXPECT_EQ(device(guid)->getSampleRate(), 48000u) << std::hex << guid;
    EXPECT_FALSE(offered("applied"));

    SConnectParams cable;
    cable.outputs = {document->GetManager().SearchAudioNode(kGuidB)->GetAudioOut(0)};
    cable.inputs = {document->GetManager().SearchAudioNode(kGuidA)->GetAudioIn(0)};
    window->ProcessCommand(cmd_RoutaConnect, &cable);
    EXPECT_TRUE(offered("edited"));

    window->ProcessCommand(cmd_RoutaReload, nullptr);
    EXPECT_FALSE(offered("reloaded"));
}

// Every alert Apply gives is read with the "Working" window gone: the work it stood for has stopped, and the
// window would stay drawn behind the alert until OK. Each case is one of Apply's alerts: the document's own checks
// (no word-clock master, a device's audio without word clock, the bus's bandwidth), the enabler's refusal, and a
// network that has gone.
TEST_F(DocumentMainWindow, ApplyTakesTheWorkingWindowDownBeforeEachOfItsAlerts) {
    struct Case {
        const char* alert;
        bool newDocument;
        std::function<void(CTarnAppMgr&)> before;
    };
    const Case cases[] = {
        {"no word-clock master", true, [](CTarnAppMgr&) {}},
        {"audio without word clock", true,
         [](CTarnAppMgr& manager) {
             ASSERT_EQ(manager.AudioConnect(manager.SearchAudioNode(kGuidA)->GetAudioOut(0),
                                            manager.SearchAudioNode(kGuidB)->GetAudioIn(0)),
                       0);
         }},
        {"bandwidth", false,
         [this](CTarnAppMgr& manager) {
             net().irm().setPreallocated({}, net().irm().bandwidthAvailable() - 1);
             CTarnAudioNode* computer = manager.SearchAudioNode(0);
             ASSERT_EQ(manager.AudioConnect(computer->GetAudioOut(0), manager.SearchAudioNode(kGuidB)->GetAudioIn(1)),
                       0);
             ASSERT_EQ(manager.WClkConnect(manager.SearchAudioNode(kGuidA)->GetWClkNode()->GetWClkOut(0),
                                           computer->GetWClkNode()->GetWClkIn(0)),
                       0);
         }},
        {"the enabler's refusal", false, [this](CTarnAppMgr&) { script(kGuidB).fail("Start", ioErr); }},
        {"the network gone", false, [this](CTarnAppMgr&) { closeNetwork(); }},
    };
    CRoutaDoc::SetPortNameCheck([] {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alert);
        CRoutaDoc* document = Open(nullptr, false, c.newDocument);
        CRoutaMainWind* window = MainWindow(*document);
        ASSERT_NE(window, nullptr);
        LCommander::SwitchTarget(window);
        c.before(document->GetManager());
        std::vector<bool> workingShown;
        platform::answerer::reset();
        platform::answerer::whenAsked([&](const platform::Question&) {
            CProgressBarWind* working = window->GetProgressBarWind();
            workingShown.push_back(working != nullptr && working->IsVisible());
        });
        window->ProcessCommand(cmd_RoutaApply, nullptr);
        platform::answerer::whenAsked({});
        ASSERT_EQ(Alerts().size(), 1u);
        EXPECT_EQ(workingShown, std::vector<bool>{false}) << Alerts().front();
        EXPECT_EQ(window->GetProgressBarWind(), nullptr);
    }
}

// Apply leaves the document as the network, read back, holds it. A document unchanged since its file that Apply
// leaves otherwise is no longer its file: marked changed, as an edit marks it (its title with "*", quitting asks).
// A configuration the network takes as it is stays unmarked; a template whose devices Apply finds on the network
// becomes the network's document, to be saved (its boxes now stand for those devices).
TEST_F(DocumentMainWindow, AnApplyThatLeavesTheDocumentUnlikeItsFileMarksIt) {
    CRoutaDoc::SetPortNameCheck([] {});
    CRoutaDoc* first = Open();
    for (const auto& [name, asTemplate] : {std::pair{"Studio.tnc", false}, std::pair{"Studio.tnx", true}}) {
        platform::answerer::queue(platform::Answer::file(home() + "/" + name));
        first->ObeyCommand(asTemplate ? cmd_TemplateSave : cmd_SaveAs, nullptr);
    }
    struct Case {
        const char* file;
        bool asTemplate;
        bool marked;
    };
    for (const Case& c : {Case{"Studio.tnc", false, false}, Case{"Studio.tnx", true, true}}) {
        SCOPED_TRACE(c.file);
        FSSpec file = SpecOf(home() + "/" + c.file);
        CRoutaDoc* document = Open(&file, c.asTemplate);
        CRoutaMainWind* window = MainWindow(*document);
        ASSERT_NE(window, nullptr);
        platform::answerer::reset();
        ASSERT_FALSE(document->IsModified());
        window->ProcessCommand(cmd_RoutaApply, nullptr);
        ASSERT_TRUE(Alerts().empty()) << Alerts().front();
        EXPECT_EQ(document->IsModified(), c.marked);
        EXPECT_EQ(window->GetModifiedMark(), c.marked);
        const std::string title = c.asTemplate ? "untitled" : c.file;
        EXPECT_EQ(ShownTitle(*window), c.marked ? title + "*" : title);
    }
}

TEST_F(DocumentMainWindow, TheWindowsJobsRunTheDocumentsMerges) {
    CRoutaDoc* document = Open(nullptr, false, true);
    ASSERT_TRUE(AudioLinks(*document).empty());
    // The update job merges what the file manager holds: here the network read back by the enabler.
    const std::string path = home() + "/Tarn/updatetemp.tnc";
    ASSERT_TRUE(WrapSaveConfiguration(path.c_str()));
    FSSpec fileSpec = SpecOf(path);
    document->OpenUpdateFile(fileSpec, true, kJobUpdateObjects);
    EXPECT_EQ(AudioLinks(*document), (std::set<ModelLink>{{kGuidA, 0, kGuidB, 0}}));
}

TEST_F(DocumentMainWindow, TheWindowsTimerDrivesTheDocumentsErrorChecks) {
    CRoutaDoc* document = Open();
    CRoutaMainWind* window = MainWindow(*document);
    window->ResumeTimer();
    document->GetManager().SetErrorCountdown(400);
    const long before = document->GetManager().GetErrorCountdown();
    platform::Clock::advanceUs(100'000);
    window->TimerCallback(&window->GetTimerTask());
    EXPECT_LT(document->GetManager().GetErrorCountdown(), before);
}

}  // namespace
}  // namespace document_test
