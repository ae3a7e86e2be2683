#include "MainWindowTestSupport.h"

#include "AttributeDialogLayouts.h"
#include "CRoutaGUI.h"
#include "LMultiPanelView.h"
#include "ListLayouts.h"
#include "MainWindowLayouts.h"
#include "PatchbayDialogs.h"
#include "PatchbayResourceIds.h"
#include "PlatformClock.h"
#include "URegistrar.h"

namespace mainwind_test {

int RecordingPanel::Count(const std::string& prefix) const {
    int count = 0;
    for (const std::string& call : calls) {
        if (call.rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

void RecordingMainWind::Disconnect(SDisconnectParams* p, bool update) {
    Note("Disconnect", p);
    SRoutaJob job{kJobDisconnect, 0};
    for (int i = 0; i < disconnectJobs; ++i) ProcessCommand(cmd_RoutaJob, &job);
    if (realHandlers) CRoutaMainWind::Disconnect(p, update);
    Note("Disconnect done", nullptr);
}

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
    document = new CRoutaDoc(nullptr, nullptr, false, false);
    window = dynamic_cast<RecordingMainWind*>(
        LWindow::CreateWindow(static_cast<ResIDT>(PatchbayResources().PPob_TarnPbMainWind), document));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(CRoutaMainWind::Instance(), window);
}

void MainWindowTest::TearDown() {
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
    return {enabled, usesMark ? mark : UInt16{0}};
}

}  // namespace mainwind_test
