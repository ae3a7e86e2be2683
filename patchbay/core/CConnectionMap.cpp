#include "CConnectionMap.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

using Run = CConnectionMap::Run;

bool RunBefore(const Run& a, const Run& b) { return std::tie(a.line, a.from) < std::tie(b.line, b.from); }

// The cells a segment marks along its own axis: from its first point towards its second, the second excluded,
// cut to [0, limit). False when none is left.
bool SegmentCells(std::int64_t start, std::int64_t end, std::int64_t limit, std::int32_t& from, std::int32_t& to) {
    std::int64_t first = end > start ? start : end + 1;
    std::int64_t last = end > start ? end - 1 : start;
    first = std::max<std::int64_t>(first, 0);
    last = std::min<std::int64_t>(last, limit - 1);
    if (first > last) return false;
    from = static_cast<std::int32_t>(first);
    to = static_cast<std::int32_t>(last);
    return true;
}

// The two lines a segment marks (its own and the next), those inside [0, limit).
template <typename Add>
void MarkTwoLines(std::int64_t line, std::int64_t limit, std::int32_t from, std::int32_t to, std::uint32_t cable,
                  Add&& add) {
    for (std::int64_t l : {line, line + 1}) {
        if (l >= 0 && l < limit) add(Run{static_cast<std::int32_t>(l), from, to, cable});
    }
}

// Resolves raw marks (any order, overlapping) into disjoint runs per line, sorted, each naming the cable of the
// highest index among the marks covering it: what painting the marks in cable order leaves.
// `active` is a heap of (cable, last cell), the highest cable first.
void Resolve(std::vector<Run>& raw, std::vector<Run>& out, std::vector<std::int64_t>& bounds,
             std::vector<std::pair<std::uint32_t, std::int64_t>>& active) {
    out.clear();
    // Pieces of a mark cut by later marks: at most one more per mark than there are marks.
    out.reserve(2 * raw.size());
    bounds.reserve(2 * raw.size());
    active.reserve(raw.size());
    std::sort(raw.begin(), raw.end(), RunBefore);
    for (std::size_t group = 0; group < raw.size();) {
        const std::int32_t line = raw[group].line;
        std::size_t end = group + 1;
        while (end < raw.size() && raw[end].line == line) ++end;
        if (end == group + 1) {  // one mark on its line, the usual case: nothing to resolve
            out.push_back(raw[group]);
            group = end;
            continue;
        }
        bounds.clear();
        for (std::size_t i = group; i < end; ++i) {
            bounds.push_back(raw[i].from);
            bounds.push_back(std::int64_t{raw[i].to} + 1);
        }
        std::sort(bounds.begin(), bounds.end());
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
        active.clear();
        std::size_t next = group;
        for (std::size_t k = 0; k + 1 < bounds.size(); ++k) {
            const std::int64_t at = bounds[k];
            for (; next < end && raw[next].from == at; ++next) {
                active.emplace_back(raw[next].cable, raw[next].to);
                std::push_heap(active.begin(), active.end());
            }
            while (!active.empty() && active.front().second < at) {
                std::pop_heap(active.begin(), active.end());
                active.pop_back();
            }
            if (active.empty()) continue;
            const auto from = static_cast<std::int32_t>(at);
            const auto to = static_cast<std::int32_t>(bounds[k + 1] - 1);
            const std::uint32_t cable = active.front().first;
            if (!out.empty() && out.back().line == line && out.back().cable == cable &&
                std::int64_t{out.back().to} + 1 == at) {
                out.back().to = to;
            } else {
                out.push_back(Run{line, from, to, cable});
            }
        }
        group = end;
    }
}

// The cable index of the run of `runs` that covers cell `at` of `line`, or -1.
std::int64_t CoveringCable(const std::vector<Run>& runs, std::int32_t line, std::int32_t at) {
    const Run key{line, at, at, 0};
    auto after = std::upper_bound(runs.begin(), runs.end(), key, RunBefore);
    if (after == runs.begin()) return -1;
    const Run& run = *(after - 1);
    return run.line == line && run.from <= at && at <= run.to ? std::int64_t{run.cable} : -1;
}

}  // namespace

CConnectionMap::CConnectionMap(CPoint size, const std::vector<CConnection*>& cables) {
    BuildConnectionMap(size, cables);
}

void CConnectionMap::BuildConnectionMap(CPoint size, const std::vector<CConnection*>& cables) {
    m_nWidth = static_cast<std::uint32_t>(std::max(size.x, 0));
    m_nHeight = static_cast<std::uint32_t>(std::max(size.y, 0));
    m_cables.assign(cables.begin(), cables.end());
    // Points may lie on the last row or column, or outside the panel: only cells inside are marked.
    const std::int64_t width = m_nWidth;
    const std::int64_t height = m_nHeight;
    m_rawRows.clear();
    m_rawColumns.clear();
    // Each straight segment marks two lines: room for all of them at once.
    std::size_t horizontal = 0;
    std::size_t vertical = 0;
    for (const CConnection* cable : m_cables) {
        if (cable == nullptr) continue;
        for (std::size_t k = 1; k < cable->m_Points.size(); ++k) {
            const CPoint p = cable->m_Points[k - 1];
            const CPoint q = cable->m_Points[k];
            if (p.x == q.x) ++vertical;
            else if (p.y == q.y) ++horizontal;
        }
    }
    m_rawRows.reserve(2 * horizontal);
    m_rawColumns.reserve(2 * vertical);
    for (std::size_t i = 0; i < m_cables.size(); ++i) {
        if (m_cables[i] == nullptr) continue;
        const auto cable = static_cast<std::uint32_t>(i);
        const std::vector<CPoint>& points = m_cables[i]->m_Points;
        for (std::size_t k = 1; k < points.size(); ++k) {
            const CPoint p = points[k - 1];
            const CPoint q = points[k];
            std::int32_t from = 0;
            std::int32_t to = 0;
            if (p.x == q.x) {
                if (SegmentCells(p.y, q.y, height, from, to)) {
                    MarkTwoLines(p.x, width, from, to, cable, [&](const Run& run) { m_rawColumns.push_back(run); });
                }
            } else if (p.y == q.y && SegmentCells(p.x, q.x, width, from, to)) {
                MarkTwoLines(p.y, height, from, to, cable, [&](const Run& run) { m_rawRows.push_back(run); });
            }
        }
    }
    Resolve(m_rawRows, m_rows, m_bounds, m_active);
    Resolve(m_rawColumns, m_columns, m_bounds, m_active);
}

std::int64_t CConnectionMap::CableAt(std::int32_t x, std::int32_t y) const {
    return std::max(CoveringCable(m_rows, y, x), CoveringCable(m_columns, x, y));
}

CConnection* CConnectionMap::GetConnection(const CPoint& point) const {
    if (point.x < 0 || point.y < 0) return nullptr;
    const auto x = static_cast<std::uint32_t>(point.x);
    const auto y = static_cast<std::uint32_t>(point.y);
    if (x >= m_nWidth || y >= m_nHeight) return nullptr;
    const std::int32_t px = point.x;
    const std::int32_t py = point.y;
    // The point's own cell, then above, below, left and right, each inside the panel.
    std::int64_t found = CableAt(px, py);
    if (found < 0 && y > 0) found = CableAt(px, py - 1);
    if (found < 0 && y + 1 < m_nHeight) found = CableAt(px, py + 1);
    if (found < 0 && x > 0) found = CableAt(px - 1, py);
    if (found < 0 && x + 1 < m_nWidth) found = CableAt(px + 1, py);
    return found < 0 ? nullptr : m_cables[static_cast<std::size_t>(found)];
}
