/*
 * Keeps the windows in one front-to-back list and answers from it which port, region or part
 * belongs to a window or point. The list owns the records, and a WindowRef is the plain address of
 * one. Calls that take a WindowRef look it up in the list before using it, so a null or disposed
 * window gets a neutral answer or no action. Each record stores its content rectangle in global
 * coordinates, and the title bar, frame and hit areas are computed from that on demand. A window's
 * port is made, resized, moved and disposed together with its record.
 */
#include "QDWindows.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "MacErrors.h"
#include "QDRects.h"
#include "TarnQuickDraw.h"
#include "TarnQuickDrawQt.h"
#include "detail/Port.h"
#include "detail/Region.h"

// One window's record. content is the only rectangle stored, so TitleBar and Structure cannot fall
// out of step with it. titleBarHeight and frameWidth are held at 0 or more wherever they are set,
// and port is not null once the record is in the list.
struct OpaqueWindowPtr {
    CGrafPtr port = nullptr;
    Rect content{};
    SInt16 titleBarHeight = 0;
    SInt16 frameWidth = 0;
    bool hasCloseBox = false;
    bool hasGrowBox = false;
    bool visible = false;
    SInt32 refCon = 0;
};

namespace {

// The grow box is the content's bottom-right corner; the close box sits at the title bar's left end.
constexpr SInt16 kGrowBoxSize = 15;
constexpr SInt16 kCloseBoxInset = 8;
constexpr SInt16 kCloseBoxSize = 14;

// Front-most first.
std::vector<std::unique_ptr<OpaqueWindowPtr>>& Windows() {
    // Each record is allocated on its own, so its address, which is the WindowRef callers hold,
    // stays the same when the vector grows or is reordered.
    static std::vector<std::unique_ptr<OpaqueWindowPtr>> windows;
    return windows;
}

auto Find(WindowRef window) {
    auto& windows = Windows();
    // Only addresses are compared and window is never dereferenced, so a null or disposed one
    // simply is not found.
    return std::find_if(windows.begin(), windows.end(), [window](const auto& w) { return w.get() == window; });
}

OpaqueWindowPtr* Live(WindowRef window) {
    const auto it = Find(window);
    return it != Windows().end() ? it->get() : nullptr;
}

// Arithmetic on SInt16 gives int, which the braces of a Rect do not accept without a cast.
SInt16 Narrow(int value) {
    return static_cast<SInt16>(value);
}

Rect TitleBar(const OpaqueWindowPtr& w) {
    return Rect{Narrow(w.content.top - w.titleBarHeight), w.content.left, w.content.top, w.content.right};
}

// The frame goes around the title bar and content together. Content top 100, left 50, bottom 300,
// right 450 with a title bar of 20 and a frame of 4 gives top 76, left 46, bottom 304, right 454.
Rect Structure(const OpaqueWindowPtr& w) {
    return Rect{Narrow(w.content.top - w.titleBarHeight - w.frameWidth), Narrow(w.content.left - w.frameWidth),
                Narrow(w.content.bottom + w.frameWidth), Narrow(w.content.right + w.frameWidth)};
}

// The point must already lie in the window's structure: whatever is in neither content nor title
// bar counts as frame, so a point outside would also answer inDrag.
WindowPartCode PartOf(const OpaqueWindowPtr& w, Point p) {
    if (PtInRect(p, &w.content)) {
        const Rect grow{Narrow(w.content.bottom - kGrowBoxSize), Narrow(w.content.right - kGrowBoxSize),
                        w.content.bottom, w.content.right};
        return w.hasGrowBox && PtInRect(p, &grow) ? inGrow : inContent;
    }
    const Rect title = TitleBar(w);
    if (PtInRect(p, &title)) {
        // Centres the close box in the title bar's height. With a title bar from 80 to 100 and
        // left 50, the box covers rows 83 to 96 and columns 58 to 71. In a bar lower than the box,
        // only the part inside the bar can be hit, as the point was tested against the bar first.
        const SInt16 top = Narrow(title.top + (w.titleBarHeight - kCloseBoxSize) / 2);
        const Rect close{top, Narrow(title.left + kCloseBoxInset), Narrow(top + kCloseBoxSize),
                         Narrow(title.left + kCloseBoxInset + kCloseBoxSize)};
        return w.hasCloseBox && PtInRect(p, &close) ? inGoAway : inDrag;
    }
    // The frame around the window drags it too.
    return inDrag;
}

bool ValidContent(const Rect* content) {
    return content != nullptr && !EmptyRect(content);
}

}  // namespace

CGrafPtr GetWindowPort(WindowRef window) {
    const OpaqueWindowPtr* w = Live(window);
    return w != nullptr ? w->port : nullptr;
}

OSStatus GetWindowRegion(WindowRef window, WindowRegionCode which, RgnHandle region) {
    const OpaqueWindowPtr* w = Live(window);
    if (w == nullptr || region == nullptr) return paramErr;
    if (which != kWindowStructureRgn && which != kWindowContentRgn) return paramErr;
    const Rect r = which == kWindowContentRgn ? w->content : Structure(*w);
    // A Rect's right and bottom lie just past its last pixel, while a QRect made from two points
    // includes both, hence the - 1: left 50 and right 450 give columns 50 to 449.
    platform::qd::SetRegion(region, QRegion(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1))));
    return noErr;
}

WindowPartCode FindWindow(Point globalPoint, WindowRef* window) {
    // Cleared first, so the menu-bar and desk answers come with a null window.
    if (window != nullptr) *window = nullptr;
    // The list runs front to back, so the first visible window whose structure holds the point
    // wins over those behind it.
    for (const auto& w : Windows()) {
        const Rect structure = Structure(*w);
        if (!w->visible || !PtInRect(globalPoint, &structure)) continue;
        if (window != nullptr) *window = w.get();
        return PartOf(*w, globalPoint);
    }
    // Reached only when no visible window has the point, so a window lying over the menu bar takes
    // the hit. Only v is compared; a menu-bar height of 0 makes inMenuBar impossible.
    BitMap screen;
    GetQDGlobalsScreenBits(&screen);
    return globalPoint.v >= screen.bounds.top && globalPoint.v < screen.bounds.top + GetMBarHeight() ? inMenuBar
                                                                                                      : inDesk;
}

WindowRef FrontWindow() {
    for (const auto& w : Windows()) {
        if (w->visible) return w.get();
    }
    return nullptr;
}

void SetWRefCon(WindowRef window, SInt32 refCon) {
    if (OpaqueWindowPtr* w = Live(window)) w->refCon = refCon;
}

SInt32 GetWRefCon(WindowRef window) {
    const OpaqueWindowPtr* w = Live(window);
    return w != nullptr ? w->refCon : 0;
}

WindowRef TarnQDNewWindow(const Rect* content, SInt16 titleBarHeight, SInt16 frameWidth, Boolean hasCloseBox,
                          Boolean hasGrowBox) {
    if (!ValidContent(content)) return nullptr;
    CGrafPtr port = TarnQDNewWindowPort(content->right - content->left, content->bottom - content->top,
                                        Point{content->top, content->left});
    // The port is made before the record, so a failure here leaves the list as it was.
    if (port == nullptr) return nullptr;
    auto w = std::make_unique<OpaqueWindowPtr>();
    w->port = port;
    w->content = *content;
    w->titleBarHeight = std::max<SInt16>(titleBarHeight, 0);
    w->frameWidth = std::max<SInt16>(frameWidth, 0);
    w->hasCloseBox = hasCloseBox != 0;
    w->hasGrowBox = hasGrowBox != 0;
    auto& windows = Windows();
    windows.insert(windows.begin(), std::move(w));
    // w was moved into the list and is null by now, so the address is taken from the front
    // element.
    return windows.front().get();
}

void TarnQDDisposeWindow(WindowRef window) {
    const auto it = Find(window);
    if (it == Windows().end()) return;
    // The port goes first, while the record still holds its pointer. Erasing then frees the
    // record, and the WindowRef is no longer valid.
    TarnQDDisposeWindowPort((*it)->port);
    Windows().erase(it);
}

void TarnQDSetWindowContent(WindowRef window, const Rect* content) {
    OpaqueWindowPtr* w = Live(window);
    if (w == nullptr || !ValidContent(content)) return;
    w->content = *content;
    // The port must follow the content in both size and place, since its pixels stand for the
    // content area. A null or empty content has already returned without changing anything.
    TarnQDResizePort(w->port, content->right - content->left, content->bottom - content->top);
    TarnQDMovePort(w->port, Point{content->top, content->left});
}

void TarnQDShowWindow(WindowRef window, Boolean visible) {
    if (OpaqueWindowPtr* w = Live(window)) w->visible = visible != 0;
}

// Hidden windows count too, so the window FrontWindow returns may have a depth above 0.
int TarnQDWindowDepth(WindowRef window) {
    const auto it = Find(window);
    return it == Windows().end() ? -1 : static_cast<int>(it - Windows().begin());
}

// The content stays where it is and the title bar grows upwards: with content top 100, going from
// 20 to 40 moves the bar's top from 80 to 60. The port is not touched.
void TarnQDSetWindowTitleBarHeight(WindowRef window, SInt16 titleBarHeight) {
    if (OpaqueWindowPtr* w = Live(window)) w->titleBarHeight = std::max<SInt16>(titleBarHeight, 0);
}

SInt16 TarnQDWindowTitleBarHeight(WindowRef window) {
    const OpaqueWindowPtr* w = Live(window);
    return w != nullptr ? w->titleBarHeight : 0;
}

SInt16 TarnQDWindowFrameWidth(WindowRef window) {
    const OpaqueWindowPtr* w = Live(window);
    return w != nullptr ? w->frameWidth : 0;
}

// Visibility is not checked, so a hidden window answers as well.
WindowPartCode TarnQDFindWindowPart(WindowRef window, Point globalPoint) {
    const OpaqueWindowPtr* w = Live(window);
    if (w == nullptr) return inDesk;
    const Rect structure = Structure(*w);
    if (!PtInRect(globalPoint, &structure)) return inDesk;
    return PartOf(*w, globalPoint);
}

void TarnQDBringToFront(WindowRef window) {
    const auto it = Find(window);
    // Rotating only the stretch up to the window keeps the others in order: A, B, C with C brought
    // forward becomes C, A, B.
    if (it != Windows().end()) std::rotate(Windows().begin(), it, it + 1);
}
