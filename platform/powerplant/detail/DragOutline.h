// The gray outline of what is dragged, following the mouse above every window as the Drag Manager shows it: a
// top-level widget of the region's shape (the windows below show around and through it) that takes no input and
// never becomes active.
#pragma once

#include <memory>

#include "QuickDrawTypes.h"

class QWidget;

namespace detail {

class DragOutline {
public:
    // The region in global coordinates, where the drag starts; nothing shows for an empty one.
    explicit DragOutline(RgnHandle region);
    ~DragOutline();
    DragOutline(const DragOutline&) = delete;
    DragOutline& operator=(const DragOutline&) = delete;

    // The outline moved by the mouse's way from the press.
    void Follow(Point press, Point mouse);
    // Gone for good (the button is up).
    void Hide();

    // Object name of the outline's widget.
    static constexpr const char* kObjectName = "TarnDragOutline";

private:
    std::unique_ptr<QWidget> mWidget;
    Rect mBounds = {0, 0, 0, 0};
};

}  // namespace detail
