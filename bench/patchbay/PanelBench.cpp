// The audio panel of the main window on the enabler's saves of patched studios of 8, 16, 32 and 62 devices in
// the spread layout (the devices dealt in turn to the left, top, bottom and right strips, so the panel grows both
// ways): the rebuild of its hit map after an edit, and a click on a cable or on an empty place of the panel.
// Each line prints the CPU time per node or per click, the map's memory and the page faults of a rebuild, the
// pixels a click redraws and the cables drawn again in them, and the ratio to the smallest studio measured in the
// same run. patchbay-instructions.sh counts the instructions of
// the same work under callgrind.
//   ./patchbay_panel_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QRegion>

#include "Answerer.h"
#include "BenchFigures.h"
#include "CConnectionMap.h"
#include "CGUIConnectionView.h"
#include "CLoadACXMLData.h"
#include "CNodeManager.h"
#include "CRoutaGUI.h"
#include "CRoutaMainWind.h"
#include "CableInk.h"
#include "LApplication.h"
#include "LPeriodical.h"
#include "RoutaResources.h"
#include "StudioSaves.h"
#include "TarnAppMgr.h"
#include "TarnAudioNode.h"
#include "TarnFileMgr.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"
#include "QDRects.h"
#include "TarnQuickDraw.h"
#include "TarnQuickDrawQt.h"
#include "UMouseTracking.h"
#include "UQDGlobals.h"

// The work measured, named for the instruction counts of patchbay-instructions.sh.
namespace patchbay_bench {

[[gnu::noinline]] void RebuildHitMap(CRoutaMainWind* window) { window->UpdateConnectionsMap2(); }

// A press at a port point of the window and its release, as a person's click arrives.
[[gnu::noinline]] void Press(LWindow* window, Point port) {
    Point global = port;
    window->PortToGlobalPoint(global);
    TarnPPQueueMouse(global, false);
    EventRecord event{};
    event.what = mouseDown;
    event.where = global;
    event.when = TickCount();
    TarnPPMouseMoved(global, true);
    window->HandleClick(event, 3);
}

// The click counted, and the same click where it only sets the scene up.
[[gnu::noinline]] void ClickPanel(LWindow* window, Point port) { Press(window, port); }
[[gnu::noinline]] void Prepare(LWindow* window, Point port) { Press(window, port); }

}  // namespace patchbay_bench

namespace {

using namespace patchbay_bench;

// The strips the spread layout deals devices to, in turn: left, top, bottom, right.
constexpr std::int32_t kStrips = 4;
// A click redraws what its change of selection changes: the drawing of one or two cables, whatever their length.
// The clicks measured are chosen, among the cables nearest the middle of the window, for redrawing about these
// many pixels at every size (one cable for a click on an empty place, two for a click from one cable to another),
// so that the figures compare like with like and show what the size of the studio adds to a click.
constexpr double kEmptyClickRedraws = 3000;
constexpr double kCableClickRedraws = 6000;
// The cables nearest the middle that the choice looks at.
constexpr std::size_t kCandidateCables = 10;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

std::size_t HeapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The main window on the patched studio, its audio panel showing with its hit map built.
class PanelStudio {
public:
    explicit PanelStudio(int devices) : m_devices(devices) {}
    ~PanelStudio() {
        if (m_window == nullptr) return;
        m_window->GetNodeManager()->SetAppMgr(nullptr);
        m_window->SetTarnAppMgrPtr(nullptr);
        delete m_window;
    }
    PanelStudio(const PanelStudio&) = delete;
    PanelStudio& operator=(const PanelStudio&) = delete;

    bool Open(std::string& error) {
        const std::string path = EnablerSaveOfStudio(m_devices, error);
        if (path.empty()) return false;
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            nullptr, reinterpret_cast<const UInt8*>(path.c_str()), static_cast<CFIndex>(path.size()), false);
        CTarnFileMgr files;
        XMLTarnDocInfo info;
        info.fileMgr = &files;
        CLoadACXMLData reader;
        const int read = reader.LoadACXMLData(url, &m_manager, &info, 0);
        CFRelease(url);
        if (read != 0) {
            error = "the patchbay did not read " + path;
            return false;
        }
        m_manager.SetInterfaceList(files.GetNumberOfInterface(), files.DetachInterfaceList());
        m_manager.SetConnectPlugUUIDData();
        Spread();
        m_window = CRoutaMainWind::Instance();
        m_window->GetNodeManager()->SetAppMgr(&m_manager);
        m_window->SetTarnAppMgrPtr(&m_manager);
        m_window->Show();
        m_window->RefreshContents();
        Idle();
        m_panel = dynamic_cast<CGUIConnectionView*>(m_window->GetConnectionView(kAudioPanel));
        if (m_panel == nullptr || m_window->GetConnectionsMap() == nullptr) {
            error = "the audio panel has no hit map";
            return false;
        }
        return true;
    }

    CRoutaMainWind* Window() const { return m_window; }
    CGUIConnectionView* Panel() const { return m_panel; }
    int Nodes() const { return m_devices + 1; }

    void Idle() {
        EventRecord idle{};
        LPeriodical::DevoteTimeToIdlers(idle);
    }

    // The port point of a point of the panel's image.
    Point PortOf(CPoint image) const {
        SPoint32 location;
        m_panel->GetImageLocation(location);
        return Point{static_cast<SInt16>(image.y + location.v), static_cast<SInt16>(image.x + location.h)};
    }

    // Image points on cables, nearest the middle of the panel's visible frame first: each names a distinct cable
    // that the map finds there.
    std::vector<std::pair<CConnection*, CPoint>> CablePoints() const {
        const CConnectionMap* map = m_window->GetConnectionsMap();
        std::map<long, std::pair<CConnection*, CPoint>> byDistance;
        const CPoint middle = VisibleMiddle();
        for (CConnection* cable : *m_panel->GetConnectionList()) {
            std::vector<CPoint> route;
            cable->GetCablePoints(route);
            for (std::size_t i = 1; i < route.size(); ++i) {
                const CPoint p{(route[i - 1].x + route[i].x) / 2, (route[i - 1].y + route[i].y) / 2};
                if (!Visible(p) || map->GetConnection(p) != cable) continue;
                const long d = std::labs(p.x - middle.x) + std::labs(p.y - middle.y);
                byDistance.emplace(d * 4096 + static_cast<long>(byDistance.size()), std::make_pair(cable, p));
                break;
            }
        }
        std::vector<std::pair<CConnection*, CPoint>> points;
        for (const auto& [d, point] : byDistance) {
            if (points.size() < kCandidateCables) points.push_back(point);
        }
        return points;
    }

    // An image point of the panel itself (no cable there or beside it, no box), nearest the middle of the
    // visible frame.
    bool EmptyPoint(CPoint& found) const {
        const CConnectionMap* map = m_window->GetConnectionsMap();
        const CPoint middle = VisibleMiddle();
        for (int r = 0; r < 400; r += 3) {
            for (int dx = -r; dx <= r; dx += 3) {
                for (int dy : {-r, r}) {
                    const CPoint p{middle.x + dx, middle.y + dy};
                    if (!Visible(p) || map->GetConnection(p) != nullptr) continue;
                    const Point port = PortOf(p);
                    if (m_window->FindDeepSubPaneContaining(port.h, port.v) != m_panel) continue;
                    found = p;
                    return true;
                }
            }
        }
        return false;
    }

private:
    // Deals the devices to the four strips in turn, each strip filling slot after slot.
    void Spread() {
        std::int32_t k = 0;
        for (CTarnNodeList* list = m_manager.GetInterfaceList(0)->GetBusList(0)->GetRootNode(); list != nullptr;
             list = list->GetNextNode(), ++k) {
            const CPoint place{k % kStrips, k / kStrips};
            list->GetAudioNode()->SetPosition(place);
            list->GetMIDINode()->SetPosition(place);
        }
    }

    Rect VisibleImage() const {
        Rect revealed = m_panel->GetRevealedRect();
        SPoint32 location;
        m_panel->GetImageLocation(location);
        OffsetRect(&revealed, static_cast<SInt16>(-location.h), static_cast<SInt16>(-location.v));
        return revealed;
    }
    bool Visible(CPoint p) const {
        const Rect r = VisibleImage();
        return p.x >= r.left + 4 && p.x < r.right - 4 && p.y >= r.top + 4 && p.y < r.bottom - 4;
    }
    CPoint VisibleMiddle() const {
        const Rect r = VisibleImage();
        return CPoint{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    int m_devices;
    CTarnAppMgr m_manager;
    CRoutaMainWind* m_window = nullptr;
    CGUIConnectionView* m_panel = nullptr;
};

// Per-unit CPU time of the smallest studio, for the ratios of the larger ones in the same run.
std::map<std::string, double>& Smallest() {
    static std::map<std::string, double> figures;
    return figures;
}

void ReportScaled(benchmark::State& state, const std::string& name, double perUnit) {
    state.counters[name + "_us"] = perUnit * 1e6;
    auto& smallest = Smallest();
    if (state.range(0) == patchbay_bench::kStudioSizes[0]) smallest[name] = perUnit;
    if (smallest.contains(name)) state.counters["vs_smallest"] = perUnit / smallest[name];
}

void BM_HitMapRebuild(benchmark::State& state) {
    PanelStudio studio(static_cast<int>(state.range(0)));
    std::string error;
    if (!studio.Open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    CRoutaMainWind* window = studio.Window();
    // The map's memory: the heap it holds once built.
    window->UpdateConnectionsMap();
    const std::size_t without = HeapBytes();
    window->UpdateConnectionsMap2();
    const std::size_t with = HeapBytes();
    double seconds = 0;
    const long faultsBefore = MinorFaults();
    for (auto _ : state) {
        const double before = ThreadCpuSeconds();
        RebuildHitMap(window);
        seconds += ThreadCpuSeconds() - before;
    }
    const double runs = static_cast<double>(state.iterations());
    const CPoint size = window->GetNodeManager()->GetPanelSize(kAudioData);
    state.counters["panel_kpx"] = static_cast<double>(size.x) * size.y / 1000.0;
    state.counters["cables"] = static_cast<double>(studio.Panel()->GetConnectionList()->size());
    state.counters["map_kB"] = with > without ? static_cast<double>(with - without) / 1024.0 : 0.0;
    state.counters["faults"] = static_cast<double>(MinorFaults() - faultsBefore) / runs;
    ReportScaled(state, "rebuild/node", seconds / runs / studio.Nodes());
}

// The region of the window's port a click at `at` redraws after a click at `before`.
QRegion RedrawnRegion(PanelStudio& studio, CPoint before, CPoint at) {
    LWindow* window = studio.Window();
    Prepare(window, studio.PortOf(before));
    QRegion redrawn;
    TarnQDSetFlushHandler(window->GetMacPort(), [&redrawn](const QRegion& region) { redrawn += region; });
    Prepare(window, studio.PortOf(at));
    TarnQDSetFlushHandler(window->GetMacPort(), nullptr);
    return redrawn;
}

double Pixels(const QRegion& region) {
    double pixels = 0;
    for (const QRect& r : region) pixels += static_cast<double>(r.width()) * r.height();
    return pixels;
}

// The pixels a click at `at` redraws after a click at `before`.
double Redrawn(PanelStudio& studio, CPoint before, CPoint at) { return Pixels(RedrawnRegion(studio, before, at)); }

// The cables whose drawing meets the region, the clicked ones included: each is drawn again there, so a region
// of the same size costs more where more cables cross it.
double CablesThrough(PanelStudio& studio, const QRegion& region) {
    SPoint32 location;
    studio.Panel()->GetImageLocation(location);
    const CPoint toPort{location.h, location.v};
    double count = 0;
    for (const CConnection* cable : *studio.Panel()->GetConnectionList()) {
        std::vector<Rect> ink;
        cableink::AddRouteInk(ink, cable->m_Points, toPort);
        const bool meets = std::any_of(ink.begin(), ink.end(), [&](const Rect& r) {
            return region.intersects(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
        });
        if (meets) ++count;
    }
    return count;
}

// Of the clicks from each `before` to each `at` (other than itself), the one redrawing nearest `pixels`.
std::pair<CPoint, CPoint> ClickRedrawing(PanelStudio& studio, const std::vector<CPoint>& befores,
                                         const std::vector<CPoint>& ats, double pixels) {
    std::pair<CPoint, CPoint> best{befores.front(), ats.front()};
    double bestMiss = -1;
    for (const CPoint before : befores) {
        for (const CPoint at : ats) {
            if (at == before) continue;
            const double miss = std::abs(Redrawn(studio, before, at) - pixels);
            if (bestMiss < 0 || miss < bestMiss) {
                bestMiss = miss;
                best = {before, at};
            }
        }
    }
    return best;
}

// Clicks at `at` after setting the scene up with a click at `before` each time, so every counted click changes
// the selection.
void MeasureClicks(benchmark::State& state, PanelStudio& studio, CPoint before, CPoint at, const std::string& name) {
    LWindow* window = studio.Window();
    const Point setup = studio.PortOf(before);
    const Point click = studio.PortOf(at);
    const QRegion redrawn = RedrawnRegion(studio, before, at);
    state.counters["redrawn_kpx"] = Pixels(redrawn) / 1000.0;
    state.counters["cables_redrawn"] = CablesThrough(studio, redrawn);
    double seconds = 0;
    for (auto _ : state) {
        Prepare(window, setup);
        studio.Idle();
        const double start = ThreadCpuSeconds();
        ClickPanel(window, click);
        seconds += ThreadCpuSeconds() - start;
        studio.Idle();
    }
    state.counters["cables"] = static_cast<double>(studio.Panel()->GetConnectionList()->size());
    ReportScaled(state, name, seconds / static_cast<double>(state.iterations()));
}

void BM_ClickOnCable(benchmark::State& state) {
    PanelStudio studio(static_cast<int>(state.range(0)));
    std::string error;
    if (!studio.Open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<CPoint> points;
    for (const auto& [cable, point] : studio.CablePoints()) points.push_back(point);
    if (points.size() < 2) {
        state.SkipWithError("fewer than two cables in view");
        return;
    }
    const auto [before, at] = ClickRedrawing(studio, points, points, kCableClickRedraws);
    MeasureClicks(state, studio, before, at, "click on cable");
}

void BM_ClickOnEmptyPlace(benchmark::State& state) {
    PanelStudio studio(static_cast<int>(state.range(0)));
    std::string error;
    if (!studio.Open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<CPoint> points;
    for (const auto& [cable, point] : studio.CablePoints()) points.push_back(point);
    CPoint empty;
    if (points.empty() || !studio.EmptyPoint(empty)) {
        state.SkipWithError("no cable or no empty place in view");
        return;
    }
    const auto [before, at] = ClickRedrawing(studio, points, {empty}, kEmptyClickRedraws);
    MeasureClicks(state, studio, before, at, "click on empty");
}

void Sizes(benchmark::internal::Benchmark* bench) {
    for (int devices : patchbay_bench::kStudioSizes) bench->Arg(devices);
    bench->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_HitMapRebuild)->Apply(Sizes);
BENCHMARK(BM_ClickOnCable)->Apply(Sizes);
BENCHMARK(BM_ClickOnEmptyPlace)->Apply(Sizes);

}  // namespace

int main(int argc, char** argv) {
    // The panels draw offscreen: the same pixels on every machine, no display needed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QApplication qt(argc, argv);
    platform::answerer::setMode(platform::answerer::Mode::Scripted);
    UQDGlobals::InitializeToolbox();
    const Rect screen{0, 0, 1024, 1280};
    TarnQDSetScreen(&screen, 22);
    if (!RegisterRoutaResources()) return 1;
    CRoutaGUI::Initialize();
    LApplication application;
    std::fflush(stdout);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
    return RunBenchmarksReportingTo(std::cerr);
}
