// The hit map's answers, whatever it keeps inside: at every point of a panel the cable that painting each cable's
// two-pixel marks into a grid of pixels, cable after cable, and asking the grid would give. Named points of a
// small scene (crossings, plug ends, neighbours, the panel's edges) and many random scenes checked point by point.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "CConnectionMap.h"

namespace {

// The map as a grid of pixels: what the panel's hit test answers by definition.
class PixelGrid {
public:
    PixelGrid(CPoint size, const std::vector<CConnection*>& cables)
        : m_width(std::max(size.x, 0)), m_height(std::max(size.y, 0)),
          m_cells(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), nullptr) {
        for (CConnection* cable : cables) {
            const std::vector<CPoint>& points = cable->m_Points;
            for (std::size_t i = 1; i < points.size(); ++i) {
                const CPoint p = points[i - 1];
                const CPoint q = points[i];
                if (p.x == q.x) {
                    for (int r = p.y; r != q.y; r += q.y > p.y ? 1 : -1) {
                        Mark(p.x, r, cable);
                        Mark(p.x + 1, r, cable);
                    }
                } else if (p.y == q.y) {
                    for (int c = p.x; c != q.x; c += q.x > p.x ? 1 : -1) {
                        Mark(c, p.y, cable);
                        Mark(c, p.y + 1, cable);
                    }
                }
            }
        }
    }

    CConnection* Find(CPoint p) const {
        if (p.x < 0 || p.y < 0 || p.x >= m_width || p.y >= m_height) return nullptr;
        for (const CPoint at : {p, CPoint{p.x, p.y - 1}, CPoint{p.x, p.y + 1}, CPoint{p.x - 1, p.y},
                                CPoint{p.x + 1, p.y}}) {
            if (CConnection* cable = Cell(at)) return cable;
        }
        return nullptr;
    }

private:
    CConnection* Cell(CPoint p) const {
        if (p.x < 0 || p.y < 0 || p.x >= m_width || p.y >= m_height) return nullptr;
        return m_cells[static_cast<std::size_t>(p.y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(p.x)];
    }
    void Mark(int x, int y, CConnection* cable) {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height) {
            m_cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)] = cable;
        }
    }

    int m_width;
    int m_height;
    std::vector<CConnection*> m_cells;
};

std::vector<CConnection*> Pointers(std::vector<CConnection>& cables) {
    std::vector<CConnection*> list;
    for (CConnection& cable : cables) list.push_back(&cable);
    return list;
}

// Cables on a 100 x 60 panel, in list order: A along row 20 from a plug at (10, 20) to one at (50, 20); a twin
// down column 31; B down column 30, across A and over the twin's first column; C a diagonal, which marks
// nothing; D along row 22, right below A's second row.
struct Scene {
    Scene() {
        Route(0, {{10, 20}, {50, 20}});
        Route(1, {{31, 5}, {31, 40}});
        Route(2, {{30, 5}, {30, 40}});
        Route(3, {{60, 0}, {70, 10}});
        Route(4, {{5, 22}, {25, 22}});
        list = Pointers(cables);
    }
    void Route(std::size_t index, std::vector<CPoint> points) { cables[index].m_Points = std::move(points); }

    std::vector<CConnection> cables = std::vector<CConnection>(5);
    std::vector<CConnection*> list;
};

struct PointCase {
    std::string name;
    CPoint point;
    int cable;  // index in the scene, -1 for none
};

class CableHitMapPoints : public ::testing::TestWithParam<PointCase> {};

TEST_P(CableHitMapPoints, NamesTheCableAPaintedGridNames) {
    Scene scene;
    const CConnectionMap map({100, 60}, scene.list);
    CConnection* expected = GetParam().cable < 0 ? nullptr : &scene.cables[static_cast<std::size_t>(GetParam().cable)];
    EXPECT_EQ(map.GetConnection(GetParam().point), expected);
    EXPECT_EQ(PixelGrid({100, 60}, scene.list).Find(GetParam().point), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Scene, CableHitMapPoints,
    ::testing::Values(PointCase{"OnAsFirstRow", {35, 20}, 0}, PointCase{"OnAsSecondRow", {35, 21}, 0},
                      PointCase{"RightBelowATakesD", {20, 22}, 4}, PointCase{"BelowAPastDsEnd", {27, 22}, 0},
                      PointCase{"CrossingTakesTheLaterCable", {30, 20}, 2},
                      PointCase{"CrossingOfThreeTakesTheLast", {31, 21}, 2},
                      PointCase{"TwinsOwnColumnOverA", {32, 20}, 1}, PointCase{"LeftOfTheCrossing", {29, 20}, 0},
                      PointCase{"TwinOverlapTakesTheLater", {31, 30}, 2}, PointCase{"TwinAlone", {32, 30}, 1},
                      PointCase{"StartPlug", {10, 20}, 0}, PointCase{"EndPlugTakesTheCellLeftOfIt", {50, 20}, 0},
                      PointCase{"PastTheEndPlug", {51, 20}, -1}, PointCase{"BelowTheEndOfAVertical", {30, 40}, 2},
                      PointCase{"TwoBelowTheEndOfAVertical", {30, 41}, -1},
                      PointCase{"OnADiagonal", {65, 5}, -1}, PointCase{"EmptyPlace", {80, 50}, -1},
                      PointCase{"OffTheRightEdge", {100, 20}, -1}, PointCase{"NegativeX", {-1, 20}, -1}),
    [](const ::testing::TestParamInfo<PointCase>& row) { return row.param.name; });

// Random scenes: cables of axis-aligned, diagonal and empty segments, points inside, on and outside the panel's
// edges, every point of the panel and a border around it asked of both.
TEST(CableHitMap, AnswersAsAPaintedGridAtEveryPointOfRandomScenes) {
    std::mt19937 random(1394);
    for (int scene = 0; scene < 150; ++scene) {
        const CPoint size{std::uniform_int_distribution<int>(0, 40)(random),
                          std::uniform_int_distribution<int>(0, 30)(random)};
        std::uniform_int_distribution<int> x(-4, size.x + 4);
        std::uniform_int_distribution<int> y(-4, size.y + 4);
        std::vector<CConnection> cables(static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 10)(random)));
        for (CConnection& cable : cables) {
            CPoint at{x(random), y(random)};
            cable.m_Points.push_back(at);
            const int segments = std::uniform_int_distribution<int>(0, 5)(random);
            for (int s = 0; s < segments; ++s) {
                switch (std::uniform_int_distribution<int>(0, 3)(random)) {
                    case 0: at.x = x(random); break;
                    case 1: at.y = y(random); break;
                    case 2: at = CPoint{x(random), y(random)}; break;  // a diagonal, or either
                    default: break;                                    // a segment of no length
                }
                cable.m_Points.push_back(at);
            }
        }
        const std::vector<CConnection*> list = Pointers(cables);
        const PixelGrid grid(size, list);
        CConnectionMap map({0, 0}, {});
        map.BuildConnectionMap(size, list);  // a map built again gives the new scene's answers
        for (int py = -2; py < size.y + 2; ++py) {
            for (int px = -2; px < size.x + 2; ++px) {
                ASSERT_EQ(map.GetConnection({px, py}), grid.Find({px, py}))
                    << "scene " << scene << " at (" << px << ", " << py << ")";
            }
        }
    }
}

}  // namespace
