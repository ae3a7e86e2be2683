// One cable on a connection panel: pairs of output and input plugs and the polyline it is drawn along.
#pragma once

#include <cstdint>
#include <vector>

#include "TarnPlug.h"
#include "TarnValueTypes.h"

class CConnection {
public:
    CConnection() = default;
    virtual ~CConnection() = default;
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    void GetInputPlugs(std::vector<CTarnBasePlug*>& plugs) const { plugs = m_InputPlugs; }
    void GetOutputPlugs(std::vector<CTarnBasePlug*>& plugs) const { plugs = m_OutputPlugs; }
    void GetCablePoints(std::vector<CPoint>& points) const { points = m_Points; }
    bool IsGroupConnection() const { return m_InputPlugs.size() > 1; }
    // The colour of the device the first output belongs to; grey without an output or for a disabled device.
    COLORREF GetCableColor() const;
    std::uint32_t GetPointsNum() const { return static_cast<std::uint32_t>(m_InputPlugs.size()); }

    // Pair i is output i feeding input i; both vectors always have the same length.
    std::vector<CTarnBasePlug*> m_InputPlugs;
    std::vector<CTarnBasePlug*> m_OutputPlugs;
    std::vector<CPoint> m_Points;
    std::uint32_t m_nBusNo = 0;
};
