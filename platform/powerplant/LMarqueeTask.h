// Drag selection with a marquee: while the button is held, a gray rectangle from the press point to the mouse is
// drawn (in XOR, so it leaves nothing behind) over the receiver's view, and the receiver is told of each change
// so that it can select what the rectangle covers. Rectangles are in the view's image coordinates.
#pragma once

#include "PPTypes.h"

class LView;

class LMarqueeReceiver {
public:
    LMarqueeReceiver() = default;
    LMarqueeReceiver(const LMarqueeReceiver&) = delete;
    LMarqueeReceiver& operator=(const LMarqueeReceiver&) = delete;
    virtual ~LMarqueeReceiver() = default;

    virtual LView* GetTargetView() const = 0;
    virtual void FocusMarqueeArea() = 0;
    // The marquee moved from the old rectangle (empty at first) to the new one.
    virtual void UpdateSelection(const Rect& oldMarquee, const Rect& newMarquee) = 0;
};

class LMarqueeTask {
public:
    LMarqueeTask(LMarqueeReceiver& receiver, const SMouseDownEvent& event);
    LMarqueeTask(const LMarqueeTask&) = delete;
    LMarqueeTask& operator=(const LMarqueeTask&) = delete;

    // Follows the mouse until the button is released (StillDown/GetMouse, so tests queue the drag).
    void DoMarquee();
    const Rect& GetMarqueeRect() const { return mMarquee; }

private:
    void DrawMarquee(const Rect& imageRect) const;

    LMarqueeReceiver& mReceiver;
    SMouseDownEvent mEvent;
    Rect mMarquee = {0, 0, 0, 0};
};
