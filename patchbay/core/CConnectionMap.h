// A per-pixel map of a connection panel naming the cable under each pixel, so a click finds its cable at once.
#pragma once

#include <cstdint>
#include <vector>

#include "CConnection.h"
#include "MacTypes.h"

class CConnectionMap {
public:
    // The cells, one cable pointer per pixel, row-major, in one block of temporary memory.
    class COneBlockMap {
    public:
        COneBlockMap() = default;
        ~COneBlockMap();
        COneBlockMap(const COneBlockMap&) = delete;
        COneBlockMap& operator=(const COneBlockMap&) = delete;

        // Throws std::bad_alloc when no block is to be had; the new cells are all empty.
        void Resize(std::uint32_t rows, std::uint32_t columns);
        CConnection** operator[](std::uint32_t row);
        CConnection* const* operator[](std::uint32_t row) const;

        CConnection** m_pBase = nullptr;
        std::uint32_t m_nRowBytes = 0;
        Handle m_hBlock = nullptr;
    };

    CConnectionMap(CPoint size, const std::vector<CConnection*>& cables);
    ~CConnectionMap() = default;
    CConnectionMap(const CConnectionMap&) = delete;
    CConnectionMap& operator=(const CConnectionMap&) = delete;

    // The cable at the point, else the first one just above, below, left or right of it; null off the panel.
    CConnection* GetConnection(const CPoint& point) const;
    void BuildConnectionMap(CPoint size, const std::vector<CConnection*>& cables);

private:
    void Mark(std::int64_t x, std::int64_t y, CConnection* cable);

    COneBlockMap m_Map;
    std::uint32_t m_nWidth = 0;
    std::uint32_t m_nHeight = 0;
};
