// Which pixels one drawing operation touches. QuickDraw draws whole pixels (no antialiasing) and every operation
// applies its transfer mode once per pixel, so an XOR outline drawn twice restores the image. Shapes are first
// rasterised into a coverage, then clipped, then transferred.
#pragma once

#include <cstdint>
#include <vector>

#include <QPoint>
#include <QRect>
#include <QRegion>

namespace platform::qd {

class Coverage {
public:
    Coverage() = default;
    // An empty coverage whose pixels may lie within box (pixel coordinates).
    explicit Coverage(QRect box);
    // Every pixel of box covered. Rects and straight lines, most of what is drawn, cover their whole box: they
    // keep no bit per pixel until a pixel is taken away, so making one costs nothing per pixel.
    static Coverage Whole(QRect box);

    const QRect& box() const { return m_box; }
    // True while every pixel of the box is covered (no bits kept).
    bool whole() const { return m_whole; }
    // Asked once per pixel of every transfer: compared by hand, which QRect::contains is not.
    bool test(int x, int y) const {
        return x >= m_box.left() && x <= m_box.right() && y >= m_box.top() && y <= m_box.bottom() &&
               (m_whole || m_bits[index(x, y)] != 0);
    }
    void set(int x, int y);
    void clear(int x, int y);
    void fill(QRect r);
    // Removes every pixel that other covers.
    void subtract(const Coverage& other);
    // Keeps only the pixels inside the region.
    void clipTo(const QRegion& region);
    bool isEmpty() const;

private:
    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(y - m_box.top()) * static_cast<std::size_t>(m_box.width()) +
               static_cast<std::size_t>(x - m_box.left());
    }
    // Gives a whole coverage its bits, all set, before it loses a pixel.
    void keepBits();

    QRect m_box;
    bool m_whole = false;
    std::vector<std::uint8_t> m_bits;
};

// The pixels two rects (each empty or with its corners in order) share, inline where QRect's & is a call: asked
// for every shape drawn, many a few pixels large.
inline QRect Common(const QRect& a, const QRect& b) {
    if (a.isEmpty() || b.isEmpty()) return QRect();
    const int left = a.left() > b.left() ? a.left() : b.left();
    const int top = a.top() > b.top() ? a.top() : b.top();
    const int right = a.right() < b.right() ? a.right() : b.right();
    const int bottom = a.bottom() < b.bottom() ? a.bottom() : b.bottom();
    return left <= right && top <= bottom ? QRect(QPoint(left, top), QPoint(right, bottom)) : QRect();
}

// Shapes in pixel coordinates (a rect's right and bottom edges are outside it, as in QuickDraw), covering only
// pixels inside limit (the pixels drawing may touch), so that a shape far larger than the port costs no more
// than the port.
Coverage RectCoverage(const QRect& limit, QRect r);
Coverage RegionCoverage(const QRect& limit, const QRegion& region);
// The pixels whose centres lie inside the ellipse inscribed in r.
Coverage OvalCoverage(const QRect& limit, QRect r);
// The pixels of shape whose centres lie in the wedge from startAngle over arcAngle degrees, clockwise from
// 12 o'clock, with angles measured against r as QuickDraw does (45 degrees points at r's top-right corner).
Coverage ArcCoverage(Coverage shape, QRect r, int startAngle, int arcAngle);
// QuickDraw frames lie inside the shape: the shape less the shape inset by the pen.
Coverage FrameRectCoverage(const QRect& limit, QRect r, int penWidth, int penHeight);
Coverage FrameOvalCoverage(const QRect& limit, QRect r, int penWidth, int penHeight);
Coverage FrameRegionCoverage(const QRect& limit, const QRegion& region, int penWidth, int penHeight);
// A line drawn with a penWidth x penHeight pen whose top-left corner follows the line from one point to the other.
Coverage LineCoverage(const QRect& limit, QPoint from, QPoint to, int penWidth, int penHeight);

}  // namespace platform::qd
