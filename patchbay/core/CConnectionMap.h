// The hit-test map of a connection panel: which cable is under a point, so a click finds its cable at once.
// Cables are marked two pixels thick along their straight segments; a later cable wins a pixel over an earlier
// one, and a point with no cable of its own takes the first cable just above, below, left or right of it.
//
// The marks are kept as runs along grid lines, not as pixels: each segment is two runs (its line and the next),
// resolved once per build into disjoint runs per line that name the winning cable. Memory and the build follow
// the cables' segments, whatever the panel's size; a lookup is a few binary searches.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "CConnection.h"
#include "TarnValueTypes.h"

class CConnectionMap {
public:
    CConnectionMap(CPoint size, const std::vector<CConnection*>& cables);
    ~CConnectionMap() = default;
    CConnectionMap(const CConnectionMap&) = delete;
    CConnectionMap& operator=(const CConnectionMap&) = delete;

    // The cable at the point, else the first one just above, below, left or right of it; null off the panel.
    CConnection* GetConnection(const CPoint& point) const;
    // Marks the cables on a panel of that size afresh, keeping the memory of the last build.
    void BuildConnectionMap(CPoint size, const std::vector<CConnection*>& cables);

    // One mark along a grid line: cells from..to (both included) of row `line` (of column `line` for vertical
    // marks), and the cable's index in the build's list.
    struct Run {
        std::int32_t line;
        std::int32_t from;
        std::int32_t to;
        std::uint32_t cable;
    };

private:
    // The index of the cable marked at (x, y) inside the panel, or -1.
    std::int64_t CableAt(std::int32_t x, std::int32_t y) const;

    std::vector<CConnection*> m_cables;
    std::vector<Run> m_rows;     // horizontal marks, disjoint and sorted by row, then column
    std::vector<Run> m_columns;  // vertical marks, disjoint and sorted by column, then row
    // The build's working memory, kept for the next build: the raw marks and the sweep's boundaries and cables.
    std::vector<Run> m_rawRows;
    std::vector<Run> m_rawColumns;
    std::vector<std::int64_t> m_bounds;
    std::vector<std::pair<std::uint32_t, std::int64_t>> m_active;
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
};
