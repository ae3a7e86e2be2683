// The cable hit-test map: cables are painted two pixels thick along their straight segments.
#include "CConnectionMap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "CarbonMemory.h"

CConnectionMap::COneBlockMap::~COneBlockMap() {
    if (m_hBlock != nullptr) DisposeHandle(m_hBlock);
}

void CConnectionMap::COneBlockMap::Resize(std::uint32_t rows, std::uint32_t columns) {
    m_nRowBytes = columns * static_cast<std::uint32_t>(sizeof(CConnection*));
    if (m_hBlock != nullptr) DisposeHandle(m_hBlock);
    m_hBlock = nullptr;
    m_pBase = nullptr;
    const auto bytes = static_cast<Size>(std::uint64_t{rows} * m_nRowBytes);
    OSErr error = noErr;
    // An empty panel still gets a block, so every map has one to free.
    m_hBlock = TempNewHandle(std::max<Size>(bytes, 1), &error);
    if (m_hBlock == nullptr || error != noErr) {
        m_hBlock = nullptr;
        throw std::bad_alloc();
    }
    HLockHi(m_hBlock);
    std::memset(*m_hBlock, 0, static_cast<std::size_t>(std::max<Size>(bytes, 1)));
    m_pBase = reinterpret_cast<CConnection**>(*m_hBlock);
}

CConnection** CConnectionMap::COneBlockMap::operator[](std::uint32_t row) {
    return m_pBase + std::size_t{row} * (m_nRowBytes / sizeof(CConnection*));
}

CConnection* const* CConnectionMap::COneBlockMap::operator[](std::uint32_t row) const {
    return m_pBase + std::size_t{row} * (m_nRowBytes / sizeof(CConnection*));
}

CConnectionMap::CConnectionMap(CPoint size, const std::vector<CConnection*>& cables) {
    BuildConnectionMap(size, cables);
}

void CConnectionMap::Mark(std::int64_t x, std::int64_t y, CConnection* cable) {
    // Cable points may lie on the last row or column, or outside the panel: only cells inside are written.
    if (x < 0 || y < 0 || x >= m_nWidth || y >= m_nHeight) return;
    m_Map[static_cast<std::uint32_t>(y)][x] = cable;
}

void CConnectionMap::BuildConnectionMap(CPoint size, const std::vector<CConnection*>& cables) {
    const auto width = static_cast<std::uint32_t>(std::max(size.x, 0));
    const auto height = static_cast<std::uint32_t>(std::max(size.y, 0));
    m_nWidth = 0;
    m_nHeight = 0;
    m_Map.Resize(height, width);
    m_nWidth = width;
    m_nHeight = height;
    for (CConnection* cable : cables) {
        const std::vector<CPoint>& points = cable->m_Points;
        for (std::size_t i = 1; i < points.size(); ++i) {
            const CPoint p = points[i - 1];
            const CPoint q = points[i];
            if (p.x == q.x) {
                const int step = q.y > p.y ? 1 : -1;
                for (std::int64_t r = p.y; r != q.y; r += step) {
                    Mark(p.x, r, cable);
                    Mark(std::int64_t{p.x} + 1, r, cable);
                }
            } else if (p.y == q.y) {
                const int step = q.x > p.x ? 1 : -1;
                for (std::int64_t c = p.x; c != q.x; c += step) {
                    Mark(c, p.y, cable);
                    Mark(c, std::int64_t{p.y} + 1, cable);
                }
            }
        }
    }
}

CConnection* CConnectionMap::GetConnection(const CPoint& point) const {
    if (point.x < 0 || point.y < 0) return nullptr;
    const auto x = static_cast<std::uint32_t>(point.x);
    const auto y = static_cast<std::uint32_t>(point.y);
    if (x >= m_nWidth || y >= m_nHeight) return nullptr;
    if (CConnection* cable = m_Map[y][x]) return cable;
    if (y > 0 && m_Map[y - 1][x] != nullptr) return m_Map[y - 1][x];
    if (y + 1 < m_nHeight && m_Map[y + 1][x] != nullptr) return m_Map[y + 1][x];
    if (x > 0 && m_Map[y][x - 1] != nullptr) return m_Map[y][x - 1];
    if (x + 1 < m_nWidth && m_Map[y][x + 1] != nullptr) return m_Map[y][x + 1];
    return nullptr;
}
