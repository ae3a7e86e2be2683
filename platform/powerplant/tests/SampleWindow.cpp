/*
 * Lays out a small window of standard controls and creates it by its layout id. RegisterSample
 * must run before MakeSampleWindow, which looks the layout up.
 */
#include "SampleWindow.h"

#include "PPobLayout.h"
#include "UControlRegistry.h"
#include "UReanimator.h"

namespace ppsample {

namespace {

void build(PPobLayout& l) {
    // The Rect is top, left, bottom, right: 320 wide and 180 high.
    l.Window(LWindow::class_ID, "Sample", Rect{120, 120, 300, 440},
             windAttr_Regular | windAttr_CloseBox | windAttr_Targetable);
    l.BeginSubs();
    l.View(PaneInfoAt(kView, 10, 10, 300, 160));
    l.BeginSubs();
    l.Caption(PaneInfoAt(kCaption, 10, 12, 80, 16), "Studio:");
    l.EditText(PaneInfoAt(kEdit, 90, 8, 190, 24), 0, "Main room", 31);
    l.PopupButton(PaneInfoAt(kPopup, 90, 44, 190, 22), 0, "Rate", 400, {"44.1 kHz", "48 kHz", "96 kHz"}, 2);
    l.ProgressBar(PaneInfoAt(kProgress, 10, 84, 270, 14), 60, 0, 100);
    l.StdButton(PaneInfoAt(kButton, 200, 120, 80, 26), msg_OK, "Apply", true);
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
    // Draws at once, so a caller can read the port's pixels without running an event loop.
    window->UpdatePort();
    return window;
}

}  // namespace ppsample
