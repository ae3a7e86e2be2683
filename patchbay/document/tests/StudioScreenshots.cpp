// Renders the patchbay's main window as a person meets it on the built-in studio and on the 62-device studio, each
// opened from the live simulated network through the real wrapper library and enabler: every panel as it opens,
// the audio panel scrolled to the last device, a selected list row, the "Working" window of an exchange, the
// attribute dialog of a studio device with its values, and the alert texts the patchbay gave. Every window is
// saved whole, frame and title bar included, into the folder given as the only argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>
#include <QDir>

#include "CAudioAttrDlog.h"
#include "CCustomList.h"
#include "CGUIConnectionView.h"
#include "CListPanels.h"
#include "CNodeView.h"
#include "CProgressBarWind.h"
#include "CProgressCtrl.h"
#include "CRoutaGUI.h"
#include "CRoutaMainWind.h"
#include "DocumentStudio.h"
#include "RoutaProgramParts.h"
#include "Display.h"
#include "LControl.h"
#include "LPeriodical.h"
#include "PatchbayResourceIds.h"
#include "RoutaResources.h"
#include "ScreenshotProgram.h"
#include "StDialogHandler.h"
#include "TarnAudioNode.h"
#include "TarnBundleTables.h"
#include "TarnNodeList.h"
#include "UQDGlobals.h"

namespace document_test {
namespace {

QDir gOut;

// A whole studio's window is large; a person's screen holds this much of it.
constexpr SInt16 kScreenWidth = 1280;
constexpr SInt16 kScreenHeight = 900;

class StudioScreenshots : public DocumentStudio {
protected:
    void SetUp() override {
        DocumentStudio::SetUp();
        ASSERT_TRUE(RegisterRoutaResources());
        CRoutaGUI::Initialize();
        // The real main window, not the fixture's recording one.
        UseRoutaMainWindow();
        CRoutaDoc::SetPortNameCheck([] {});
    }
    CRoutaMainWind* OpenWindow() {
        CRoutaDoc* document = Open();
        auto* window = dynamic_cast<CRoutaMainWind*>(document->GetWindow());
        if (window == nullptr) return nullptr;
        window->Show();
        window->Select();
        window->ResizeWindowTo(kScreenWidth, kScreenHeight);
        Idle();
        return window;
    }
    // An idle pass (the window builds the hit-test map of the panel on show) and a periodical pass.
    static void Idle() {
        EventRecord idle{};
        LPeriodical::DevoteTimeToIdlers(idle);
        LPeriodical::DevoteTimeToRepeaters(idle);
    }
    static void Save(LWindow* window, const std::string& name) {
        Idle();
        window->Refresh();
        EXPECT_TRUE(patchbay_test::SaveWindow(window, gOut, QString::fromStdString(name + ".png"))) << name;
    }
    // The graphic panel scrolled so that the box of the device placed last (lowest, then rightmost) is in sight.
    static void ScrollToLastBox(CRoutaMainWind* window, SInt16 panel) {
        auto* view = dynamic_cast<CGUIConnectionView*>(window->GetConnectionView(panel));
        ASSERT_NE(view, nullptr);
        CNodeView* last = nullptr;
        Rect lastFrame{0, 0, 0, 0};
        for (LPane* pane : view->GetSubPanes()) {
            auto* box = dynamic_cast<CNodeView*>(pane);
            if (box == nullptr) continue;
            Rect frame;
            box->CalcLocalFrameRect(frame);
            if (last == nullptr || frame.bottom > lastFrame.bottom ||
                (frame.bottom == lastFrame.bottom && frame.right > lastFrame.right)) {
                last = box;
                lastFrame = frame;
            }
        }
        ASSERT_NE(last, nullptr);
        // How far the box's bottom right lies beyond what the panel shows, in the port's coordinates.
        Rect box;
        last->CalcPortFrameRect(box);
        Rect shown;
        view->CalcPortFrameRect(shown);
        constexpr SInt32 kMargin = 16;
        view->ScrollPinnedImageBy(std::max<SInt32>(0, box.right + kMargin - shown.right),
                                  std::max<SInt32>(0, box.bottom + kMargin - shown.bottom), true);
    }
    // The alerts given so far, one a line, as a person read them, after how many devices the audio panel shows.
    static void SaveAlerts(CRoutaMainWind* window, const std::string& name) {
        std::ofstream out(gOut.filePath(QString::fromStdString(name + ".txt")).toStdString());
        std::size_t boxes = 0;
        if (auto* view = dynamic_cast<CGUIConnectionView*>(window->GetConnectionView(kAudioPanel))) {
            for (LPane* pane : view->GetSubPanes()) if (dynamic_cast<CNodeView*>(pane) != nullptr) ++boxes;
        }
        std::size_t devices = 0;
        for (LDocument* document : LDocument::sDocumentList) {
            if (auto* routa = dynamic_cast<CRoutaDoc*>(document)) devices = Devices(*routa).size();
        }
        out << "The audio panel shows " << boxes << " boxes for the document's " << devices << " devices.\n";
        for (const std::string& alert : Alerts()) out << alert << '\n';
    }
    // The attribute dialog of the device, as its icon opens it, filled from the live document.
    void SaveAttributes(CRoutaMainWind* window, std::uint64_t guid, const std::string& name) {
        CTarnAudioNode* audio = nullptr;
        for (LDocument* document : LDocument::sDocumentList) {
            if (auto* routa = dynamic_cast<CRoutaDoc*>(document)) audio = routa->GetManager().SearchAudioNode(guid);
        }
        ASSERT_NE(audio, nullptr) << name;
        TarnBundleTable table("Device");
        ASSERT_TRUE(table.Loaded());
        StDialogHandler handler(static_cast<ResIDT>(PatchbayResources().PPob_AudioAttributesDlg),
                                window->GetSuperCommander());
        auto* dialog = dynamic_cast<CAudioAttrDlog*>(handler.GetDialog());
        ASSERT_NE(dialog, nullptr);
        for (LDocument* document : LDocument::sDocumentList) {
            if (auto* routa = dynamic_cast<CRoutaDoc*>(document)) dialog->SetData(audio, &routa->GetManager(), table.Array());
        }
        Save(dialog, name);
    }
};

class BuiltInStudio : public StudioScreenshots {
protected:
    void StartStudio() override { start(fwsim::SimNetwork::defaultStudio()); }
};

class LargeStudio : public StudioScreenshots {
protected:
    void StartStudio() override {
        start(fwsim::SimNetwork::fromScenarioText(fileText(TARN_LARGE_STUDIO_SCENARIO)));
    }
};

constexpr std::uint64_t kQD4 = 0x4C7E1500000000D4ull;

TEST_F(BuiltInStudio, Renders) {
    CRoutaMainWind* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    Save(window, "Studio-audio");
    ScrollToLastBox(window, kAudioPanel);
    Save(window, "Studio-audio-last-device");
    window->ProcessCommand(cmd_RoutaShowMIDI, nullptr);
    Save(window, "Studio-midi");
    window->ProcessCommand(cmd_RoutaShowWordClock, nullptr);
    Save(window, "Studio-word-clock");
    window->ProcessCommand(cmd_RoutaShowAudio, nullptr);
    window->FindPaneByID(kMainListSwitch)->SetValue(1);
    auto* lists = dynamic_cast<CListConnectionView*>(window->GetConnectionView(kAudioPanel));
    if (lists != nullptr && lists->GetOutputList() != nullptr) {
        LCommander::SwitchTarget(lists->GetOutputList());
        lists->GetOutputList()->SelectCell(STableCell(2, 1));
    }
    Save(window, "Studio-audio-list");
    window->FindPaneByID(kMainListSwitch)->SetValue(0);
    // An exchange under way: the "Working" window in front of the document.
    window->ShowProgressBarWindow(1000);
    window->GetProgressCtrl()->SetPos(400);
    Save(window->GetProgressBarWind(), "Studio-working");
    window->HideProgressBarWindow();
    SaveAttributes(window, kQD4, "Studio-attributes-QD4");
    SaveAlerts(window, "Studio-alerts");
}

TEST_F(LargeStudio, Renders) {
    CRoutaMainWind* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    SaveAlerts(window, "LargeStudio-alerts");
    Save(window, "LargeStudio-audio");
    ScrollToLastBox(window, kAudioPanel);
    Save(window, "LargeStudio-audio-last-device");
    window->ProcessCommand(cmd_RoutaShowMIDI, nullptr);
    ScrollToLastBox(window, kMIDIPanel);
    Save(window, "LargeStudio-midi-last-device");
    // Apply on the whole studio, and what it said.
    window->ProcessCommand(cmd_RoutaShowAudio, nullptr);
    window->ProcessCommand(cmd_RoutaApply, nullptr);
    Save(window, "LargeStudio-after-apply");
    SaveAlerts(window, "LargeStudio-alerts-after-apply");
}

}  // namespace
}  // namespace document_test

int main(int argc, char** argv) {
    if (!platform::HasDisplay()) {
        std::fprintf(stderr, "patchbay_studio_screenshots: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n");
        return platform::kNoDisplayExitStatus;
    }
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: patchbay_studio_screenshots <output folder>\n");
        return 2;
    }
    document_test::gOut = QDir(QString::fromLocal8Bit(argv[1]));
    // The enabler and the wrapper trace every step on standard output: kept beside the pictures.
    if (std::freopen(document_test::gOut.filePath("trace.log").toLocal8Bit().constData(), "w", stdout) == nullptr) {
        std::fprintf(stderr, "patchbay_studio_screenshots: the trace goes to standard output\n");
    }
    QApplication qt(argc, argv);
    UQDGlobals::InitializeToolbox();
    return RUN_ALL_TESTS();
}
