/*
 * Turns a QuickDraw region into a masked top-level widget once, at construction, and afterwards
 * only moves that widget. The bounds taken at the start remain the base for every move. Hide
 * destroys the widget, and Follow then does nothing.
 */
#include "detail/DragOutline.h"

#include <QApplication>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include "QDRegions.h"
#include "detail/Geometry.h"

namespace detail {

namespace {

// The region's pixels, relative to its bounds' top-left corner, row by row as runs.
QRegion PixelsOf(RgnHandle region, const Rect& bounds) {
    QRegion pixels;
    for (SInt32 v = bounds.top; v < bounds.bottom; ++v) {
        SInt32 runStart = -1;
        // Runs one step past the last column, where nothing counts as inside, so a run still open
        // at the right edge is closed. With bounds from 10 to 14 all inside, the run opens at 10
        // and closes at 14 as 4 pixels from x 0.
        for (SInt32 h = bounds.left; h <= bounds.right; ++h) {
            const bool inside = h < bounds.right && PtInRgn(Point{Clamp16(v), Clamp16(h)}, region);
            if (inside && runStart < 0) runStart = h;
            if (!inside && runStart >= 0) {
                pixels += QRect(runStart - bounds.left, v - bounds.top, h - runStart, 1);
                runStart = -1;
            }
        }
    }
    return pixels;
}

// Gray as QuickDraw's gray pattern: every other pixel black.
class OutlineWidget : public QWidget {
public:
    OutlineWidget()
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput |
                               Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint) {
        setObjectName(DragOutline::kObjectName);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        // The pattern paints only its black pixels, so the white beneath must be filled first.
        painter.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }
};

}  // namespace

DragOutline::DragOutline(RgnHandle region) {
    if (region == nullptr || EmptyRgn(region) || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    GetRegionBounds(region, &mBounds);
    const QRegion pixels = PixelsOf(region, mBounds);
    // Qt takes an empty mask as no mask, which would show the whole rectangle.
    if (pixels.isEmpty()) return;
    mWidget = std::make_unique<OutlineWidget>();
    mWidget->setGeometry(mBounds.left, mBounds.top, mBounds.right - mBounds.left, mBounds.bottom - mBounds.top);
    mWidget->setMask(pixels);
    mWidget->show();
}

// Defined here because unique_ptr needs the complete QWidget to delete it.
DragOutline::~DragOutline() = default;

void DragOutline::Hide() { mWidget.reset(); }

void DragOutline::Follow(Point press, Point mouse) {
    if (mWidget == nullptr) return;
    // Measured from the starting bounds, so repeated calls do not add up: left 100, press 110 and
    // mouse 130 give 120.
    mWidget->move(mBounds.left + mouse.h - press.h, mBounds.top + mouse.v - press.v);
}

}  // namespace detail
