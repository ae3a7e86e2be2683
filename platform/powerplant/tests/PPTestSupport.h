// Shared by the framework's tests: the Qt application, a clean slate between tests, and synthetic events.
#pragma once

#include <gtest/gtest.h>

#include <QEvent>
#include <QRect>

#include <cstdint>
#include <functional>
#include <vector>

#include "LWindow.h"
#include "ProgramMenuBar.h"
#include "SampleWindow.h"

namespace pptest {

void EnsureApplication();

// Every test starts with no target, no queued answers or mouse states and a known screen.
class PPTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

// A test with a 300 x 200 window in front; In makes pane info for a pane directly inside it.
class WindowTest : public PPTest {
protected:
    void SetUp() override;
    void TearDown() override;
    SPaneInfo In(PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height) const;
    LWindow* window = nullptr;
};

// A window with its content at (100, 100) and the given size, shown and in front.
LWindow* MakeWindow(SInt16 width, SInt16 height, LCommander* super = nullptr);
// A press at the port point of the window and its release (queued, so the click's tracking ends there).
void ClickAt(LWindow* window, SInt16 h, SInt16 v, EventModifiers modifiers = 0);
// The same through Qt: a press and release posted to the window's widget, handled at the next event pass; with
// the right button or the middle one when asked.
enum class Button { Left, Right, Middle };
void PostClick(LWindow* window, SInt16 h, SInt16 v, Button button = Button::Left);
void PostKey(LWindow* window, int qtKey, const char* text = "");
// A mouse event of the left button at a port point of the window, as the screen sends it to the window's widget;
// moves are made with the button held unless told otherwise.
void SendMouse(LWindow* window, QEvent::Type type, SInt16 h, SInt16 v, bool buttonHeld = true);
// A press at a port point whose tracking finds what `arrive` sends at its first pass over the window events, as a
// busy program finds what a quick hand did meanwhile.
void PressWhile(LWindow* window, SInt16 h, SInt16 v, const std::function<void()>& arrive);
EventRecord KeyEvent(UInt8 character, EventModifiers modifiers = 0, UInt8 keyCode = 0);

// The close box a window's frame shows: the bounds, in the widget's coordinates, of the black pixels its drawing
// puts inside the part of the title bar where a click closes the window (inGoAway); empty when none shows there.
QRect DrawnCloseBox(LWindow* window);

// A person's click in the middle of that close box, posted to the window's widget as PostClick does; false when
// none shows.
bool PostClickOnCloseBox(LWindow* window);

// The windows the stand-in raised while one of these lives, read from the stand-in's own record of its raises
// (offscreen Qt keeps no stacking order of its own to look at, and the stand-in does not ask it to raise).
class RaisedWindows {
public:
    RaisedWindows();
    // The last of these windows that was raised, or null when none was.
    LWindow* LastOf(const std::vector<LWindow*>& windows) const;

private:
    std::uint64_t mSince;
};

}  // namespace pptest
