#include "MainWindowLayouts.h"

#include "CProgressBarWind.h"
#include "CRoutaMainWind.h"
#include "LCicnButton.h"
#include "LWindow.h"
#include "PPobLayout.h"
#include "PatchbayResourceIds.h"
#include "Script.h"
#include "UPPobFormat.h"
#include "UReanimator.h"
#include "URegistrar.h"

namespace {

// The window's content: the document's default size (800 x 720) less what the title bar needs on the default
// screen; RestoreWindowSize fits the stored size to the screen.
constexpr SInt16 kWindowWidth = 800;
constexpr SInt16 kWindowHeight = 700;
constexpr Rect kWindowBounds = {44, 12, 44 + kWindowHeight, 12 + kWindowWidth};
// The bar of controls above the panels.
constexpr SInt16 kBarHeight = 36;
constexpr SInt16 kButtonHeight = 22;
constexpr SInt16 kButtonTop = 7;
constexpr SInt16 kPanelHeight = kWindowHeight - kBarHeight;
// A panel's scroll bars are 16 pixels thick and overlap the view's edge by one, as the Mac's do.
constexpr SInt16 kBarOverlap = 15;

SPaneInfo Filling(PaneIDT id, SInt32 top, SInt16 width, SInt16 height) {
    SPaneInfo info = PaneInfoAt(id, 0, top, width, height);
    info.bindings = {true, true, true, true};
    return info;
}

// A panel is a scroller around its connection view (pane id = panel number): the view's image is as large as the
// node manager lays the studio out, and the bars along the right and bottom edges reach all of it. Until the
// panel's class is registered the panel is an empty view with that id, so the window opens without it.
void BuildPanel(PPobLayout& l, PaneIDT id, ClassIDT viewClass) {
    const SPaneInfo pane = Filling(id, 0, kWindowWidth, kPanelHeight);
    if (!URegistrar::IsRegistered(viewClass)) {
        l.View(pane);
        return;
    }
    l.ScrollerView(Filling(kPanelScrollerBase + id, 0, kWindowWidth, kPanelHeight), SViewInfo{}, 0, kBarOverlap, 0,
                   kBarOverlap, id);
    l.BeginSubs();
    LStream& s = l.Object(viewClass);
    WritePaneInfo(s, Filling(id, 0, kWindowWidth - kBarOverlap, kPanelHeight - kBarOverlap));
    WriteViewInfo(s, SViewInfo{});
    // The graphic panel's border strips 10 (left), 11 (top), 12 (bottom), 13 (right): SetAreaInfo places them.
    l.BeginSubs();
    for (PaneIDT strip = 10; strip <= 13; ++strip) l.Pane(PaneInfoAt(strip, 0, 0, 1, 1));
    l.EndSubs();
    l.EndSubs();
}

void BuildAudioPanel(PPobLayout& l) { BuildPanel(l, kAudioPanel, kAudioPanelClass); }
void BuildMIDIPanel(PPobLayout& l) { BuildPanel(l, kMIDIPanel, kMIDIPanelClass); }
void BuildWordClockPanel(PPobLayout& l) { BuildPanel(l, kWordClockPanel, kWordClockPanelClass); }

// The bar: the three panel selectors (command buttons that post 'SAdo', 'SMid', 'SWcl'), the list switch, the
// window's title and the Apply button; under it the panels.
void BuildMainWindow(PPobLayout& l) {
    l.Window(CRoutaMainWind::class_ID, "untitled", kWindowBounds,
             windAttr_Regular | windAttr_CloseBox | windAttr_Resizable | windAttr_Zoomable | windAttr_Targetable,
             SDimension16{480, 320});
    l.BeginSubs();
    // The audio panel shows first, so its selector starts on.
    l.Control(LCmdBevelButton::class_ID, PaneInfoAt(kMainAudioSelector, 8, kButtonTop, 80, kButtonHeight),
              cmd_RoutaShowAudio, 1, 0, 1, "Audio");
    l.CmdBevelButton(PaneInfoAt(kMainMIDISelector, 92, kButtonTop, 80, kButtonHeight), cmd_RoutaShowMIDI, "MIDI");
    l.CmdBevelButton(PaneInfoAt(kMainWordClockSelector, 176, kButtonTop, 100, kButtonHeight), cmd_RoutaShowWordClock,
                     "Word Clock");
    // The switch tells the window its value under its own pane id.
    l.CheckBox(PaneInfoAt(kMainListSwitch, 288, kButtonTop + 2, 70, 18), kMainListSwitch, 0, "Lists");
    // The document's name keeps its place after the switch and narrows with the window, so that it is never drawn
    // over a control of the bar (the window is made narrower on a small screen, or by a person).
    SPaneInfo title = PaneInfoAt(kMainTitleCaption, 370, kButtonTop + 4, 330, 16);
    title.bindings = {true, false, true, false};
    l.Caption(title, "untitled");
    SPaneInfo apply = PaneInfoAt(kMainCommandButton, kWindowWidth - 88, kButtonTop, 80, kButtonHeight);
    apply.bindings = {false, true, true, false};
    apply.enabled = false;
    l.CmdBevelButton(apply, cmd_RoutaApply, "Apply");
    l.MultiPanelView(Filling(kMainMultiPanelView, kBarHeight, kWindowWidth, kPanelHeight),
                     {PPob_AudioPanel, PPob_MIDIPanel, PPob_WordClockPanel}, kAudioPanel);
    l.EndSubs();
}

// One bar, pane 1, counting the steps of an exchange with the network.
void BuildProgressWindow(PPobLayout& l) {
    l.Window(CProgressBarWind::class_ID, "Working", Rect{300, 312, 360, 712}, windAttr_Floating);
    l.BeginSubs();
    l.ProgressBar(PaneInfoAt(CProgressBarWind::kProgressBarPane, 20, 22, 360, 16), 0, 0, 100);
    l.EndSubs();
}

}  // namespace

void RegisterMainWindowLayouts() {
    const ResIDT main = static_cast<ResIDT>(PatchbayResourceIdsFor(langEnglish).PPob_TarnPbMainWind);
    UReanimator::RegisterLayout(main, BuildMainWindow);
    UReanimator::RegisterListenerList(main, {kMainCommandButton, kMainAudioSelector, kMainMIDISelector,
                                             kMainWordClockSelector, kMainListSwitch});
    UReanimator::RegisterLayout(PPob_AudioPanel, BuildAudioPanel);
    UReanimator::RegisterLayout(PPob_MIDIPanel, BuildMIDIPanel);
    UReanimator::RegisterLayout(PPob_WordClockPanel, BuildWordClockPanel);
    UReanimator::RegisterLayout(PPob_ProgressBarWind, BuildProgressWindow);
}
