// How the node manager hands a node to the connection views: where it sits and where its plugs are drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "TarnValueTypes.h"

class CTarnBaseNode;

using ENodeAreaType = std::uint8_t;

struct strNodeInfo {
    CTarnBaseNode* node = nullptr;
    ENodeAreaType area = 0;
    std::uint32_t slot = 0;
    std::uint32_t sizeClass = 0;
    CPoint position;
    std::vector<CPoint> inputPoints;
    std::vector<CPoint> outputPoints;

    // 1 up to 8 plugs on the busier side, 2 up to 16, else 3.
    static std::uint32_t SizeClassFor(std::uint32_t inputs, std::uint32_t outputs) {
        const std::uint32_t most = inputs > outputs ? inputs : outputs;
        return most <= 8 ? 1 : (most <= 16 ? 2 : 3);
    }
};
