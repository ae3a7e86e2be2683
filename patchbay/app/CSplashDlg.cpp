#include "CSplashDlg.h"

#include <algorithm>

#include "CRoutaApp.h"
#include "CarbonEvents.h"
#include "CarbonTimers.h"
#include "PPobLayout.h"
#include "PatchbayResourceIds.h"
#include "QDOffscreen.h"
#include "QDPen.h"
#include "QDPictures.h"
#include "QDPorts.h"
#include "TarnMessageBox.h"
#include "UReanimator.h"

namespace {

constexpr UInt32 kFullLevel = 65535;
// The last picture stays up this long (ticks) before the window goes.
constexpr UInt32 kClosingPauseTicks = 30;
constexpr SInt16 kWorldDepth = 24;
constexpr SInt16 kBlendMode = 32;
constexpr RGBColor kBlack = {0, 0, 0};
constexpr RGBColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};

// Saves the current port and device, and puts them back at the end of the scope.
class SavedGWorld {
public:
    SavedGWorld() { GetGWorld(&mPort, &mDevice); }
    ~SavedGWorld() { SetGWorld(mPort, mDevice); }
    SavedGWorld(const SavedGWorld&) = delete;
    SavedGWorld& operator=(const SavedGWorld&) = delete;

private:
    CGrafPtr mPort = nullptr;
    GDHandle mDevice = nullptr;
};

}  // namespace

CSplashDlg::CSplashDlg(LStream* stream) : LDialogBox(stream) {}

CSplashDlg::~CSplashDlg() {
    TarnClearBeforeAlert(this);
    StopIdling();
    StopRepeating();
    DestroyOffscreen(m_pictWorld);
    DestroyOffscreen(m_workWorld);
    if (m_app != nullptr) {
        m_app->SplashEnded(this);
        m_app->SetStartUp(false);
    }
}

void CSplashDlg::FinishCreateSelf() {
    LDialogBox::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, PPob_Splash);
    Rect frame;
    CalcLocalFrameRect(frame);
    const Rect bounds = {0, 0, static_cast<SInt16>(frame.bottom - frame.top),
                         static_cast<SInt16>(frame.right - frame.left)};
    if (m_pictWorld == nullptr) {
        CreateOffscreen(m_pictWorld, kWorldDepth, bounds);
        DrawPictureInto(m_pictWorld, PICT_SplashLast, bounds);
    }
    if (m_workWorld == nullptr) CreateOffscreen(m_workWorld, kWorldDepth, bounds);
    m_startTick = TickCount();
    m_step = 0;
    m_stepStart = 0;
    m_stepDelta = 0;
    m_level = 0;
    StartListening();
    StartIdling();
    StartRepeating();
    // A message that shows while the splash fades (an Apply soon after the start) is not covered: the splash goes
    // first, as at a click.
    TarnSetBeforeAlert(this, [this] { delete this; });
}

void CSplashDlg::SpendTime(const EventRecord&) {
    if (m_pictWorld == nullptr || m_workWorld == nullptr) return;
    const UInt32 time = (TickCount() - m_startTick) * 2;
    OnAnimation(time);
    if (m_step > kSplashSteps - 1) {
        Delay(kClosingPauseTicks, nullptr);
        delete this;
    }
}

void CSplashDlg::OnAnimation(UInt32 time) {
    // One step at most per call: after a long gap the next step starts now, from the previous step's end level.
    if (m_step < kSplashSteps && time > m_stepStart + gOpeningAnimTimeTbl[m_step]) {
        ++m_step;
        m_stepStart = time;
        m_stepDelta = m_step < kSplashSteps ? static_cast<SInt32>(gTransLevel[m_step] - gTransLevel[m_step - 1]) : 0;
    }
    if (m_step >= kSplashSteps) {
        // The last step has ended; there is no table entry past it.
        m_level = kFullLevel;
    } else {
        const UInt32 rise = (time - m_stepStart) * static_cast<UInt32>(m_stepDelta) / gOpeningAnimTimeTbl[m_step];
        m_level = std::min<UInt32>(rise + gTransLevel[std::max<SInt16>(m_step - 1, 0)], kFullLevel);
    }
    Draw(nullptr);
}

void CSplashDlg::DrawSelf() {
    if (m_pictWorld == nullptr || m_workWorld == nullptr) return;
    Rect frame;
    CalcLocalFrameRect(frame);
    const Rect r = {0, 0, static_cast<SInt16>(frame.bottom - frame.top), static_cast<SInt16>(frame.right - frame.left)};
    DrawPictureInto(m_workWorld, m_level == kFullLevel ? PICT_SplashLast : PICT_SplashFirst, r);
    if (m_level < kFullLevel) CopyWorldBitsBlend(m_pictWorld, m_workWorld, r, static_cast<UInt16>(m_level));
    CopyWorldBits(m_workWorld, r, frame);
}

void CSplashDlg::Click(SMouseDownEvent&) { delete this; }

void CSplashDlg::FindCommandStatus(CommandT, bool& enabled, bool&, UInt16&, Str255) { enabled = false; }

void CSplashDlg::ListenToMessage(MessageT message, void* param) {
    switch (message) {
        case msg_OK:
            OnOK();
            LDialogBox::ListenToMessage(cmd_Close, param);
            break;
        case msg_Cancel:
            LDialogBox::ListenToMessage(cmd_Close, param);
            break;
        default:
            LDialogBox::ListenToMessage(message, param);
            break;
    }
}

void CSplashDlg::CopyWorldBitsBlend(GWorldPtr from, GWorldPtr to, const Rect& bounds, UInt16 level) {
    SavedGWorld saved;
    SetGWorld(to, nullptr);
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    const RGBColor weight = {level, level, level};
    OpColor(&weight);
    CopyBits(GetPortBitMapForCopyBits(from), GetPortBitMapForCopyBits(to), &bounds, &bounds, kBlendMode, nullptr);
}

void CSplashDlg::CopyWorldBits(GWorldPtr from, const Rect& source, const Rect& destination) {
    GrafPtr port = nullptr;
    GetPort(&port);
    RGBForeColor(&kBlack);
    RGBBackColor(&kWhite);
    CopyBits(GetPortBitMapForCopyBits(from), GetPortBitMapForCopyBits(port), &source, &destination, srcCopy, nullptr);
}

GWorldPtr CSplashDlg::MakeGWorld(SInt16 depth, const Rect& bounds) {
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, depth, &bounds, nullptr, nullptr, 0) != noErr) return nullptr;
    return world;
}

bool CSplashDlg::CreateOffscreen(GWorldPtr& world, SInt16 depth, const Rect& bounds) {
    if (world == nullptr) world = MakeGWorld(depth, bounds);
    return true;
}

void CSplashDlg::DestroyOffscreen(GWorldPtr& world) {
    if (world != nullptr) {
        DisposeGWorld(world);
        world = nullptr;
    }
}

void CSplashDlg::DrawPictureInto(GWorldPtr world, SInt16 pictureID, const Rect& bounds) {
    if (world == nullptr) return;
    SavedGWorld saved;
    SetGWorld(world, nullptr);
    PixMapHandle pixels = GetGWorldPixMap(world);
    LockPixels(pixels);
    if (PicHandle picture = GetPicture(pictureID)) {
        DrawPicture(picture, &bounds);
        KillPicture(picture);
    }
    UnlockPixels(pixels);
}

namespace {

// The splash fades in front of the first document's window, which the program makes at once: a floating window,
// so that it stays in front without taking the keyboard or the commands from the document, nor keeping the
// window system's keys from it (as a modal window would) while the person works on.
void BuildSplashWindow(PPobLayout& l) {
    l.Window(CSplashDlg::class_ID, "", Rect{254, 302, 514, 722},
             windAttr_Floating | windAttr_GetSelectClick | windAttr_CloseBox);
}

}  // namespace

void RegisterSplashLayout() {
    UReanimator::RegisterLayout(PPob_Splash, BuildSplashWindow);
    UReanimator::RegisterListenerList(PPob_Splash, {});
}
