#include "SampleWindow.h"

#include "PPobLayout.h"
#include "UControlRegistry.h"
#include "UReanimator.h"

namespace ppsample {

SPaneInfo PaneInfo(PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height) {
    SPaneInfo info;
    info.paneID = id;
    info.left = left;
    info.top = top;
    info.width = width;
    info.height = height;
    return info;
}

namespace {

void build(PPobLayout& l) {
    l.Window(LWindow::class_ID, "Sample", Rect{120, 120, 300, 440},
             windAttr_Regular | windAttr_CloseBox | windAttr_Targetable);
    l.BeginSubs();
    l.View(PaneInfo(kView, 10, 10, 300, 160));
    l.BeginSubs();
    l.Caption(PaneInfo(kCaption, 10, 12, 80, 16), "Studio:");
    l.EditText(PaneInfo(kEdit, 90, 8, 190, 24), 0, "Main room", 31);
    l.PopupButton(PaneInfo(kPopup, 90, 44, 190, 22), 0, "Rate", 400, {"44.1 kHz", "48 kHz", "96 kHz"}, 2);
    l.ProgressBar(PaneInfo(kProgress, 10, 84, 270, 14), 60, 0, 100);
    l.StdButton(PaneInfo(kButton, 200, 120, 80, 26), msg_OK, "Apply", true);
    l.EndSubs();
    l.EndSubs();
}

}  // namespace

void RegisterSample() {
    UControlRegistry::RegisterClasses();
    UReanimator::RegisterLayout(kSampleWindow, &build);
}

LWindow* MakeSampleWindow(LCommander* super) {
    LWindow* window = LWindow::CreateWindow(kSampleWindow, super);
    window->Show();
    window->Select();
    window->UpdatePort();
    return window;
}

}  // namespace ppsample
