#include "detail/Coverage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace platform::qd {

Coverage::Coverage(QRect box) : m_box(box.isValid() ? box : QRect()) {
    if (m_box.isValid()) {
        m_bits.assign(static_cast<std::size_t>(m_box.width()) * static_cast<std::size_t>(m_box.height()), 0);
    }
}

Coverage Coverage::Whole(QRect box) {
    Coverage c;
    c.m_box = box.isValid() ? box : QRect();
    c.m_whole = c.m_box.isValid();
    return c;
}

void Coverage::keepBits() {
    if (!m_whole) return;
    m_bits.assign(static_cast<std::size_t>(m_box.width()) * static_cast<std::size_t>(m_box.height()), 1);
    m_whole = false;
}

void Coverage::set(int x, int y) {
    if (!m_whole && m_box.contains(x, y)) m_bits[index(x, y)] = 1;
}

void Coverage::clear(int x, int y) {
    if (!m_box.contains(x, y)) return;
    keepBits();
    m_bits[index(x, y)] = 0;
}

void Coverage::fill(QRect r) {
    if (m_whole) return;
    const QRect part = r & m_box;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) m_bits[index(x, y)] = 1;
    }
}

void Coverage::subtract(const Coverage& other) {
    const QRect part = m_box & other.m_box;
    if (part.isEmpty()) return;
    keepBits();
    for (int y = part.top(); y <= part.bottom(); ++y) {
        for (int x = part.left(); x <= part.right(); ++x) {
            if (other.test(x, y)) m_bits[index(x, y)] = 0;
        }
    }
}

void Coverage::clipTo(const QRegion& region) {
    // A whole coverage under a clip of one rect stays whole: the common part of the two rects.
    if (m_whole && region.rectCount() <= 1) {
        *this = Whole(m_box & region.boundingRect());
        return;
    }
    Coverage kept(m_box & region.boundingRect());
    for (const QRect& r : region) {
        const QRect part = r & kept.m_box;
        for (int y = part.top(); y <= part.bottom(); ++y) {
            for (int x = part.left(); x <= part.right(); ++x) {
                if (test(x, y)) kept.set(x, y);
            }
        }
    }
    *this = std::move(kept);
}

bool Coverage::isEmpty() const {
    if (m_whole) return false;
    return std::none_of(m_bits.begin(), m_bits.end(), [](std::uint8_t b) { return b != 0; });
}

Coverage RectCoverage(const QRect& limit, QRect r) {
    return Coverage::Whole(r & limit);
}

Coverage RegionCoverage(const QRect& limit, const QRegion& region) {
    if (region.rectCount() == 1) return Coverage::Whole(region.boundingRect() & limit);
    Coverage c(region.boundingRect() & limit);
    for (const QRect& r : region) c.fill(r);
    return c;
}

Coverage OvalCoverage(const QRect& limit, QRect r) {
    Coverage c(r & limit);
    if (!r.isValid() || !c.box().isValid()) return c;
    // QRect's right() is the last pixel; the oval's edges are the rect's outer edges.
    const double left = r.left();
    const double top = r.top();
    const double a = r.width() / 2.0;
    const double b = r.height() / 2.0;
    const double cx = left + a;
    const double cy = top + b;
    const QRect box = c.box();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const double dy = (y + 0.5 - cy) / b;
        if (dy * dy > 1.0) continue;
        const double half = a * std::sqrt(1.0 - dy * dy);
        for (int x = box.left(); x <= box.right(); ++x) {
            if (std::abs(x + 0.5 - cx) <= half) c.set(x, y);
        }
    }
    return c;
}

Coverage ArcCoverage(Coverage shape, QRect r, int startAngle, int arcAngle) {
    if (arcAngle == 0) return Coverage();
    if (std::abs(arcAngle) >= 360) return shape;
    if (arcAngle < 0) {
        startAngle += arcAngle;
        arcAngle = -arcAngle;
    }
    startAngle = ((startAngle % 360) + 360) % 360;
    const double a = r.width() / 2.0;
    const double b = r.height() / 2.0;
    const double cx = r.left() + a;
    const double cy = r.top() + b;
    const QRect box = shape.box();
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!shape.test(x, y)) continue;
            // Angles against the rect, not the circle: normalise both axes to the unit square first.
            const double dx = (x + 0.5 - cx) / a;
            const double dy = (y + 0.5 - cy) / b;
            double angle = std::atan2(dx, -dy) * 180.0 / std::numbers::pi;
            if (angle < 0) angle += 360.0;
            double past = angle - startAngle;
            if (past < 0) past += 360.0;
            if (past >= arcAngle) shape.clear(x, y);
        }
    }
    return shape;
}

Coverage FrameRectCoverage(const QRect& limit, QRect r, int penWidth, int penHeight) {
    const QRect inner = r.adjusted(penWidth, penHeight, -penWidth, -penHeight);
    if (!inner.isValid()) return RectCoverage(limit, r);
    // The four sides, within the box they span inside limit: a frame around a small drawn part costs the sides
    // that reach it, not the rect.
    const QRect sides[] = {QRect(r.left(), r.top(), r.width(), penHeight) & limit,
                           QRect(r.left(), inner.bottom() + 1, r.width(), penHeight) & limit,
                           QRect(r.left(), inner.top(), penWidth, inner.height()) & limit,
                           QRect(inner.right() + 1, inner.top(), penWidth, inner.height()) & limit};
    QRect box;
    for (const QRect& side : sides) box |= side;
    Coverage c(box);
    for (const QRect& side : sides) c.fill(side);
    return c;
}

Coverage FrameOvalCoverage(const QRect& limit, QRect r, int penWidth, int penHeight) {
    Coverage c = OvalCoverage(limit, r);
    const QRect inner = r.adjusted(penWidth, penHeight, -penWidth, -penHeight);
    if (inner.isValid()) c.subtract(OvalCoverage(limit, inner));
    return c;
}

Coverage FrameRegionCoverage(const QRect& limit, const QRegion& region, int penWidth, int penHeight) {
    // A pixel is on the frame when the pen, moved by its size in any of the four directions, leaves the region.
    const QRegion inner = region & region.translated(penWidth, 0) & region.translated(-penWidth, 0) &
                          region.translated(0, penHeight) & region.translated(0, -penHeight);
    return RegionCoverage(limit, region - inner);
}

Coverage LineCoverage(const QRect& limit, QPoint from, QPoint to, int penWidth, int penHeight) {
    if (penWidth <= 0 || penHeight <= 0) return Coverage();
    // The corners by hand: QRect::normalized() of a line drawn leftward or upward would drop its end points.
    const QRect box = Common(QRect(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                                   QPoint(std::max(from.x(), to.x()) + penWidth - 1,
                                          std::max(from.y(), to.y()) + penHeight - 1)),
                             limit);
    // A horizontal or vertical line sweeps the pen over exactly the box: whole at once, so a long line clipped
    // to a small part costs that part.
    if (from.x() == to.x() || from.y() == to.y()) return Coverage::Whole(box);
    Coverage c(box);
    // Bresenham over the pen's top-left corner; both end points are drawn.
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1;
    const int sy = y < to.y() ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        c.fill(QRect(x, y, penWidth, penHeight));
        if (x == to.x() && y == to.y()) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    return c;
}

}  // namespace platform::qd
