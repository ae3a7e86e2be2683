/*
 * Builds the main window for the tests and keeps a record of what it and its panels are asked to
 * do. The base fixture registers the recording classes under the class IDs, then creates the
 * window from its layout, so the window and panels that come out are the recording ones. The model
 * fixture adds devices and sends the model's commands straight into the window; its teardown cuts
 * those ties before the base fixture deletes the window.
 */
#include "MainWindowTestSupport.h"

#include "Answerer.h"
#include "AttributeDialogLayouts.h"
#include "CNodeManager.h"
#include "CRoutaGUI.h"
#include "LMultiPanelView.h"
#include "ListLayouts.h"
#include "MainWindowLayouts.h"
#include "ModelBuilder.h"
#include "PatchbayDialogs.h"
#include "PatchbayMessages.h"
#include "PatchbayResourceIds.h"
#include "PlatformClock.h"
#include "TarnAudioNode.h"
#include "TarnResources.h"
#include "URegistrar.h"

namespace mainwind_test {

int RecordingPanel::Count(const std::string& prefix) const {
    int count = 0;
    for (const std::string& call : calls) {
        // Searching backwards from position 0 can match only at the start, so "SetConnectionsMap"
        // counts both "SetConnectionsMap 0" and "SetConnectionsMap 1".
        if (call.rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

// The jobs run before the window's own handler and between the two notes, so whatever they set off
// is listed between "Disconnect" and "Disconnect done".
void RecordingMainWind::Disconnect(SDisconnectParams* p, bool update) {
    Note("Disconnect", p);
    SRoutaJob job{kJobDisconnect, 0};
    for (int i = 0; i < disconnectJobs; ++i) ProcessCommand(cmd_RoutaJob, &job);
    if (realHandlers) CRoutaMainWind::Disconnect(p, update);
    Note("Disconnect done", nullptr);
}

// Only the record's address is kept. Compare it, but don't read through it later: the caller's
// record may be gone by then.
void RecordingMainWind::Note(const std::string& name, const void* record) { calls.emplace_back(name, record); }

std::vector<std::string> RecordingMainWind::Names() const {
    std::vector<std::string> names;
    for (const auto& call : calls) names.push_back(call.first);
    return names;
}

void MainWindowTest::SetUp() {
    PPTest::SetUp();
    platform::Clock::setVirtual(true);
    DocumentCalls().clear();
    RegisterPatchbayDialogs();
    RegisterAttributeDialogLayouts();
    RegisterMainWindowLayouts();
    RegisterListLayouts();
    CRoutaGUI::Initialize();
    TRegistrar<RecordingPanel>::Register(kAudioPanelClass);
    TRegistrar<RecordingPanel>::Register(kMIDIPanelClass);
    TRegistrar<RecordingPanel>::Register(kWordClockPanelClass);
    TRegistrar<RecordingMainWind>::Register(CRoutaMainWind::class_ID);
    document = new RecordingDocument(nullptr);
    // The cast gives null if the layout produced another window class, and the assertion below
    // then ends the setup.
    window = dynamic_cast<RecordingMainWind*>(
        LWindow::CreateWindow(static_cast<ResIDT>(PatchbayResources().PPob_TarnPbMainWind), document));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(CRoutaMainWind::Instance(), window);
}

void MainWindowTest::TearDown() {
    // The window goes first, because the document is its super commander.
    delete window;
    delete document;
    URegistrar::UnregisterClass(kAudioPanelClass);
    URegistrar::UnregisterClass(kMIDIPanelClass);
    URegistrar::UnregisterClass(kWordClockPanelClass);
    platform::Clock::setVirtual(false);
    PPTest::TearDown();
}

RecordingPanel* MainWindowTest::Panel(SInt16 index) const {
    return dynamic_cast<RecordingPanel*>(window->GetConnectionView(index));
}

void MainWindowTest::PostJob(std::uint32_t code) {
    SRoutaJob job{code, 0};
    window->ProcessCommand(cmd_RoutaJob, &job);
}

std::pair<bool, UInt16> MainWindowTest::Status(CommandT command) {
    bool enabled = false;
    bool usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    window->FindCommandStatus(command, enabled, usesMark, mark, name);
    // A mark value written without usesMark being set is reported as 0.
    return {enabled, usesMark ? mark : UInt16{0}};
}

void ModelWindowTest::SetUp() {
    MainWindowTest::SetUp();
    platform::answerer::reset();
    TarnForgetResources();
    RegisterPatchbayMessages();
    const std::vector<patchbay_test::PlugDesc> two(2);
    std::vector<patchbay_test::NodeDesc> devices;
    for (std::uint64_t guid = 1; guid <= 3; ++guid) {
        devices.push_back({.guid = guid, .nickname = "Rack " + std::to_string(guid), .audioIn = two, .audioOut = two,
                           .midiIn = two, .midiOut = two, .clockIn = {{}}, .clockOut = {{}}});
    }
    patchbay_test::GiveTree(manager, {devices});
    for (std::uint64_t guid = 1; guid <= 3; ++guid) {
        // The nodes can be looked up only once GiveTree has filled the manager.
        Node(guid)->SetMasterFs(0xFFFFFFFFu);
        Node(guid)->SetSlaveFs(0xFFFFFFFFu);
        Node(guid)->SetCurrentFs(48000);
    }
    previous = TarnSetCommandSender([this](std::int32_t command, void* param) {
        // The job is noted before the window handles it, so a job sent during that handling comes
        // later in the list.
        if (command == kTarnJobCommand) jobs.push_back(static_cast<TarnJobRecord*>(param)->job);
        window->ProcessCommand(command, param);
    });
    window->GetNodeManager()->SetAppMgr(&manager);
    window->SetTarnAppMgrPtr(&manager);
    window->realHandlers = true;
    // Cleared last, so that a test sees none of the calls made during setup.
    window->calls.clear();
}

void ModelWindowTest::TearDown() {
    // The sender's lambda uses this fixture and its window, so it is replaced before either goes
    // away.
    TarnSetCommandSender(previous);
    window->GetNodeManager()->SetAppMgr(nullptr);
    window->SetTarnAppMgrPtr(nullptr);
    MainWindowTest::TearDown();
    manager.ReleaseEnablerCtrl();
    platform::answerer::reset();
    TarnForgetResources();
}

}  // namespace mainwind_test
