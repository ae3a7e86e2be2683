/*
 * Each shape call converts its rectangle or region to pixels of the current port, builds a
 * Coverage within the port's clip bounds, and hands it to a helper that picks the pattern and
 * mode. The helper cuts the coverage to the clip region and then transfers or inverts it. The port
 * holds all the state: pen location, size, mode and patterns are read from it at the time of the
 * call, and the line calls leave the pen where the next one starts. Without a current port nothing
 * is drawn or moved.
 */
#include "QDShapes.h"

#include "detail/Coverage.h"
#include "detail/Port.h"
#include "detail/Region.h"
#include "detail/Transfer.h"

using namespace platform::qd;

namespace {

// Keeps the pixels drawing in port may touch; clipBounds are the port's PixelClipBounds. Shapes are made within
// them, so a clip of one rect (as most are) leaves them whole, which takes no region arithmetic to tell.
void ClipToPort(Coverage& coverage, const OpaqueGrafPtr& port, const QRect& clipBounds) {
    const QRect& box = coverage.box();
    if (box.isEmpty()) return;
    // Both conditions are needed: the clip must be a single rect, and the coverage's box must lie
    // wholly inside its bounds. With several rects the bounds also take in pixels outside the
    // clip, so the region has to be applied.
    if (port.clip.rectCount() == 1 && Common(clipBounds, box) == box) return;
    coverage.clipTo(PixelClip(port));
}

void ClipToPort(Coverage& coverage, const OpaqueGrafPtr& port) {
    ClipToPort(coverage, port, PixelClipBounds(port));
}

// The coverage comes by value because clipping changes it in place. clipBounds must be those of
// this same port, or the shortcut in ClipToPort would judge by the wrong rect.
void Put(OpaqueGrafPtr& port, Coverage coverage, const Pattern& pattern, SInt16 mode, const QRect& clipBounds) {
    ClipToPort(coverage, port, clipBounds);
    Source source;
    source.pattern = pattern;
    Transfer(port, coverage, source, mode);
}

void Put(OpaqueGrafPtr& port, Coverage coverage, const Pattern& pattern, SInt16 mode) {
    Put(port, std::move(coverage), pattern, mode, PixelClipBounds(port));
}

// The pen's mode goes through ShapeMode before the transfer, while Erase and Fill pass patCopy
// directly and ignore the pen.
void WithPen(Coverage coverage) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port == nullptr) return;
    Put(*port, std::move(coverage), port->pen.pnPat, ShapeMode(port->pen.pnMode));
}

void Erase(Coverage coverage) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port != nullptr) Put(*port, std::move(coverage), port->backPat, patCopy);
}

void Fill(Coverage coverage, const Pattern* pattern) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port != nullptr && pattern != nullptr) Put(*port, std::move(coverage), *pattern, patCopy);
}

void InvertCovered(Coverage coverage) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port == nullptr) return;
    ClipToPort(coverage, *port);
    Invert(*port, coverage);
}

// The pixels drawing in the current port may touch.
QRect Limit() {
    // No port gives an empty rect, so callers can build a coverage first and leave the null check
    // to WithPen, Erase, Fill or InvertCovered.
    const OpaqueGrafPtr* port = CurrentPort();
    return port != nullptr ? PixelClipBounds(*port) : QRect();
}

// The pixels of a rect given in the current port's local coordinates (an empty rect covers none).
QRect Pixels(const Rect* r) {
    const OpaqueGrafPtr* port = CurrentPort();
    return port != nullptr && r != nullptr ? PixelRect(*port, *r) : QRect();
}

QRegion RegionPixels(RgnHandle region) {
    const OpaqueGrafPtr* port = CurrentPort();
    return port != nullptr ? LocalToPixels(*port, RegionOf(region)) : QRegion();
}

int PenWidth() {
    return CurrentPort() != nullptr ? CurrentPort()->pen.pnSize.h : 0;
}

int PenHeight() {
    return CurrentPort() != nullptr ? CurrentPort()->pen.pnSize.v : 0;
}

// Also false without a port, as both sizes then read as 0. A pen with either side at 0 or less
// frames nothing.
bool PenDraws() {
    return PenWidth() > 0 && PenHeight() > 0;
}

}  // namespace

void MoveTo(SInt16 h, SInt16 v) {
    if (OpaqueGrafPtr* port = CurrentPort()) port->pen.pnLoc = Point{v, h};
}

// The sum is made as int and cut back to 16 bits, so h 32760 moved by 10 ends at -32766, not
// 32770.
void Move(SInt16 dh, SInt16 dv) {
    if (OpaqueGrafPtr* port = CurrentPort()) {
        MoveTo(static_cast<SInt16>(port->pen.pnLoc.h + dh), static_cast<SInt16>(port->pen.pnLoc.v + dv));
    }
}

void LineTo(SInt16 h, SInt16 v) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port == nullptr) return;
    const Point to{v, h};
    // The port asked once: lines come by the hundred in a redraw, most of them a few pixels inside the clip.
    const int width = port->pen.pnSize.h;
    const int height = port->pen.pnSize.v;
    // A pen without width or height skips only the drawing; the pen location still moves below.
    if (width > 0 && height > 0) {
        const QRect clipBounds = PixelClipBounds(*port);
        Put(*port,
            LineCoverage(clipBounds, PixelPoint(*port, port->pen.pnLoc), PixelPoint(*port, to), width, height),
            port->pen.pnPat, ShapeMode(port->pen.pnMode), clipBounds);
    }
    // Set after drawing, because pnLoc is the line's starting point until then.
    port->pen.pnLoc = to;
}

void Line(SInt16 dh, SInt16 dv) {
    if (OpaqueGrafPtr* port = CurrentPort()) {
        LineTo(static_cast<SInt16>(port->pen.pnLoc.h + dh), static_cast<SInt16>(port->pen.pnLoc.v + dv));
    }
}

void FrameRect(const Rect* r) {
    if (PenDraws()) WithPen(FrameRectCoverage(Limit(), Pixels(r), PenWidth(), PenHeight()));
}

void PaintRect(const Rect* r) {
    WithPen(RectCoverage(Limit(), Pixels(r)));
}

void EraseRect(const Rect* r) {
    Erase(RectCoverage(Limit(), Pixels(r)));
}

void InvertRect(const Rect* r) {
    InvertCovered(RectCoverage(Limit(), Pixels(r)));
}

void FillRect(const Rect* r, const Pattern* pattern) {
    Fill(RectCoverage(Limit(), Pixels(r)), pattern);
}

void FrameOval(const Rect* r) {
    if (PenDraws()) WithPen(FrameOvalCoverage(Limit(), Pixels(r), PenWidth(), PenHeight()));
}

void PaintOval(const Rect* r) {
    WithPen(OvalCoverage(Limit(), Pixels(r)));
}

// The whole box goes along with the oval, since the angles are measured against the full rectangle
// and not against the part left inside the clip.
void PaintArc(const Rect* r, SInt16 startAngle, SInt16 arcAngle) {
    const QRect box = Pixels(r);
    WithPen(ArcCoverage(OvalCoverage(Limit(), box), box, startAngle, arcAngle));
}

void FrameRgn(RgnHandle region) {
    if (PenDraws()) WithPen(FrameRegionCoverage(Limit(), RegionPixels(region), PenWidth(), PenHeight()));
}

void InvertRgn(RgnHandle region) {
    InvertCovered(RegionCoverage(Limit(), RegionPixels(region)));
}

void ScrollRect(const Rect* r, SInt16 dh, SInt16 dv, RgnHandle updateRegion) {
    OpaqueGrafPtr* port = CurrentPort();
    if (port == nullptr || r == nullptr) return;
    // The pixels that move are those of r that drawing may touch; so are the ones they land on.
    const QRegion area = QRegion(PixelRect(*port, *r)) & PixelClip(*port);
    // A pixel may land only where area also reaches. With area covering columns 0 to 9 and dh 3,
    // landed is columns 3 to 9 and the uncovered part is 0 to 2; with dh 12 nothing lands and all
    // of area is uncovered.
    const QRegion landed = area.translated(dh, dv) & area;
    // Source and destination overlap, so the pixels are read from a copy; reading the live image
    // could pick up pixels already moved.
    const QImage before = port->image.copy();
    Source moved;
    moved.kind = Source::Kind::image;
    moved.image = &before;
    // The whole image is mapped with the shift, and the coverage of landed decides which pixels
    // are written.
    moved.from = before.rect();
    moved.to = before.rect().translated(dh, dv);
    Transfer(*port, RegionCoverage(Limit(), landed), moved, srcCopy);
    const QRegion uncovered = area - landed;
    Put(*port, RegionCoverage(Limit(), uncovered), port->backPat, patCopy);
    // Adding the origin turns pixels back into local coordinates: with origin.h 20, pixel column 0
    // is local 20.
    SetRegion(updateRegion, uncovered.translated(port->origin.h, port->origin.v));
}
