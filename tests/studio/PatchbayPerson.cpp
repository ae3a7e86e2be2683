#include "PatchbayPerson.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <utility>

#include "LWindow.h"
#include "PlugSelectorIds.h"
#include "QDWindows.h"
#include "TarnQuickDraw.h"

namespace fs = std::filesystem;

namespace studiotest {

namespace {

// Scrolling to an end turns the wheel this many times at most.
constexpr int kMostWheelTurns = 400;
constexpr int kWheelTurnsAtOnce = 5;

const std::string kStage = TARN_STUDIO_STAGE_DIR;
const std::string kStudioScenario = kStage + "/Library/Application Support/Tarn/Simulator/studio.json";

// Every device a scenario file lists, by GUID as the configuration files write them; the computer, which the
// documents name by GUID 0, left out.
std::set<std::string> scenarioGuids(const std::string& file) {
    std::set<std::string> found;
    std::string text = readFile(file);
    // The devices of the first interface, which the patchbay manages: those of a second one follow its computer.
    if (const std::size_t first = text.find("\"computer\""); first != std::string::npos) {
        if (const std::size_t second = text.find("\"computer\"", first + 1); second != std::string::npos) {
            text.erase(second);
        }
    }
    text = std::regex_replace(text, std::regex("\"computer\"\\s*:\\s*\\{[^}]*\\}"), "");
    const std::regex pattern("\"guid\"\\s*:\\s*\"0[xX]([0-9A-Fa-f]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it) {
        found.insert(guidText((*it)[1].str()));
    }
    return found;
}

// The computer's GUID in a scenario file.
std::string scenarioComputer(const std::string& file) {
    std::smatch match;
    const std::string text = readFile(file);
    return std::regex_search(text, match,
                             std::regex("\"computer\"\\s*:\\s*\\{\\s*\"guid\"\\s*:\\s*\"0[xX]([0-9A-Fa-f]+)\""))
               ? guidText(match[1].str())
               : std::string();
}

}  // namespace

const std::string kLargeStudioScenario = TARN_LARGE_STUDIO_SCENARIO;

std::string describe(const std::set<std::string>& guids) {
    std::string text;
    for (const std::string& guid : guids) text += guid + " ";
    return text;
}

PatchbayPerson::~PatchbayPerson() {
    if (m_routa) m_routa->stop(kWindowMs);
    if (m_daemon) m_daemon->stop(kWindowMs);
}

std::string PatchbayPerson::start(const std::string& scenario, std::size_t fewestDevices,
                                  const std::vector<std::string>& before, const AfterNote& afterNote) {
    becomeSubreaper();
    open();
    if (const std::string why = startDaemon(scenario, fewestDevices); !why.empty()) return why;
    return startRouta(before, afterNote);
}

std::string PatchbayPerson::startDaemon(const std::string& scenario, std::size_t fewestDevices) {
    const std::string& described = scenario.empty() ? kStudioScenario : scenario;
    m_studio = scenarioGuids(described);
    m_computer = scenarioComputer(described);
    if (m_studio.size() < fewestDevices) return described + " holds fewer than " + std::to_string(fewestDevices) + " devices";
    // A daemon that served before goes first, with its socket: the studio starts afresh.
    if (m_daemon) {
        m_daemon->stop(kWindowMs);
        m_daemon.reset();
    }
    std::vector<std::string> environment = programEnvironment();
    if (!scenario.empty()) environment.push_back("TARN_SIM_SCENARIO=" + scenario);
    m_daemon.emplace(Process::withOutputPipe({TARN_SIMD_PROGRAM}, environment, log("tarn-simd")));
    const std::string startLine = m_daemon->readLine(kStartMs);
    if (startLine.rfind("tarn-simd: serving ", 0) != 0) return "the daemon did not start: " + startLine;
    return {};
}

std::string PatchbayPerson::startRouta(const std::vector<std::string>& before, const AfterNote& afterNote) {
    if (!before.empty()) {
        Process first(before, programEnvironment(), log("before-TarnRouta"));
        const int status = first.waitForExit(kStartMs);
        if (status != 0) {
            return before.front() + " did not end well (exit status " + std::to_string(status) +
                   "):\n" + readFile(log("before-TarnRouta"));
        }
    }

    const std::size_t readBefore = writesSoFar();
    m_routa.emplace(std::vector<std::string>{kRouta}, programEnvironment(), log("TarnRouta"));
    m_routaPid = m_routa->pid();
    // A note the patchbay shows before its document (on a studio larger than it is made for) is read and
    // acknowledged with Return, as a person does.
    const auto isDocument = [&](const XWindow& w) { return w.title.rfind("untitled", 0) == 0; };
    for (;;) {
        const XWindow w = m_x->waitForWindow(
            [&](const XWindow& c) { return c.pid == m_routaPid && (isDocument(c) || isNote(c)); }, kStartMs);
        if (w.id == 0) return "the patchbay's main window never showed:\n" + windowList();
        if (isDocument(w)) {
            m_main = w;
            break;
        }
        screenshot("00-note");
        if (!activate(w)) return "the note did not take the keyboard";
        m_x->typeKey(kKeyReturn);
        if (!gone(w)) return "Return did not acknowledge the note:\n" + windowList();
        if (afterNote) afterNote(w);
    }
    // The splash fades in front of the document's window; the pictures are taken once it has gone.
    const auto isSplash = [&](const XWindow& w) { return hasLayoutSize(w, panes().splash); };
    if (!m_x->waitUntil([&] { return !windowOf(m_routaPid, isSplash).has_value(); }, kStartMs))
        return "the splash stays:\n" + windowList();
    if (!writtenSays(readBack(), readBefore, [&](const Configuration& c) { return devicesOf(c) == m_studio; }, kStartMs))
        return "the patchbay's network is not the studio: " + describe(Configuration::of(readBack()).devices);
    if (!m_x->waitUntil([&] { return !nodeBoxes().empty(); }, kStartMs))
        return "the patchbay shows no device:\n" + windowList();
    m_frame = placesIn(picture()).frame;
    screenshot("01-opened");
    return {};
}

std::string PatchbayPerson::backToTheDocument() {
    if (!m_routa || !m_routa->running()) return "the patchbay is not running";
    if (!windowOf(m_routaPid, [&](const XWindow& w) { return w.id == m_main.id; }))
        return "the patchbay's main window is not on screen:\n" + windowList();
    // What a failed step may have left open, closed as a person closes it: a menu with Escape, a plug selector with
    // its close box, a dialog with Escape (its Cancel).
    for (int window = 0; window < 8; ++window) {
        const std::optional<XWindow> open =
            windowOf(m_routaPid, [&](const XWindow& w) { return w.id != m_main.id && !isWorking(w); });
        if (!open) return {};
        if (!settle("closing what the step before left open")) return "the patchbay does not answer";
        if (open->popup) {
            m_x->typeKey(kKeyEscape);
        } else if (isNote(*open)) {
            activate(*open);
            m_x->typeKey(kKeyReturn);
        } else if (isSelector(*open)) {
            closeWithCloseBox(*open);
            continue;
        } else {
            activate(*open);
            m_x->typeKey(kKeyEscape);
        }
        gone(*open);
    }
    return "windows of the patchbay stay open:\n" + windowList();
}

bool PatchbayPerson::saidByRouta(const std::string& words, std::size_t since) const {
    for (const std::string& line : toldBy(m_routaPid, since)) {
        if (line.find(words) != std::string::npos) return true;
    }
    return false;
}

std::vector<std::string> PatchbayPerson::toldByRouta(std::size_t since) const { return toldBy(m_routaPid, since); }

bool PatchbayPerson::isNote(const XWindow& w) const {
    // The patchbay's alerts and message boxes bear its name as their title, as its splash and its plug selectors
    // do, which their layouts' sizes tell apart.
    return !w.popup && w.title == "TarnRouta" && !hasLayoutSize(w, panes().splash) &&
           !isSelector(w);
}

XWindow PatchbayPerson::mainWindow() {
    if (auto now = windowOf(m_routaPid, [&](const XWindow& w) { return w.id == m_main.id; })) m_main = *now;
    return m_main;
}

bool PatchbayPerson::settle(const std::string& step) {
    const bool answered = m_x->settled(mainWindow(), kApplyMs);
    EXPECT_TRUE(answered) << step << ": the patchbay did not answer (it is busy or hangs):\n" << windowList();
    return answered;
}

bool PatchbayPerson::activateMain() {
    const XWindow w = mainWindow();
    // A window that has the keyboard keeps its chosen box: no click then.
    if (m_x->focus() == w.id) return true;
    // A click on the bar of controls above its controls, where it changes nothing.
    const MainWindowPlaces places = placesIn(picture());
    const ProgramLayout& layout = panes().mainWindow;
    int highest = places.panel.top - places.content.top;
    for (int object : layout.inside(0)) highest = std::min(highest, layout.boxOf(object, layout.width(), layout.height()).top);
    m_x->click(w.x + places.content.left + highest / 2, w.y + places.content.top + highest / 2);
    return m_x->waitUntil([&] { return m_x->focus() == w.id; }, kWindowMs);
}

XImage PatchbayPerson::picture() {
    const auto isMenu = [](const XWindow& w) { return w.popup; };
    m_x->waitUntil([&] { return !windowOf(m_routaPid, isMenu).has_value(); }, kWindowMs);
    settle("looking at the window");
    return m_x->capture(mainWindow());
}

MainWindowPlaces PatchbayPerson::placesIn(const XImage& picture) const {
    // The bar of controls begins with the first row that is white across the window inside its frame (the title
    // bar's rows are striped, the menu bar's grey); the frame is what lies outside it at that row's ends.
    MainWindowPlaces places;
    for (int y = 0; y < picture.height; ++y) {
        int left = 0;
        while (left < picture.width && picture.at(left, y) != 0xffffff) ++left;
        if (left == 0 || left * 2 >= picture.width) continue;
        bool white = true;
        for (int x = left; white && x < picture.width - left; ++x) white = picture.at(x, y) == 0xffffff;
        if (!white || picture.at(picture.width - left, y) == 0xffffff) continue;
        places.frame = left;
        places.content = {left, y, picture.width - left, picture.height - left};
        break;
    }
    const ProgramLayout& layout = panes().mainWindow;
    places.panel = layout.box(panes().multiPanel(), places.content.width(), places.content.height())
                       .movedBy(places.content.left, places.content.top);
    return places;
}

PaneBox PatchbayPerson::mainPane(const XImage& picture, int paneId) const {
    const MainWindowPlaces places = placesIn(picture);
    return panes()
        .mainWindow.box(paneId, places.content.width(), places.content.height())
        .movedBy(places.content.left, places.content.top);
}

ScrollBarLine PatchbayPerson::scrollBar(const XImage& picture, bool sideways) const {
    // The panel is a scroller that fills the multi-panel view; its bars run along its right and bottom edges,
    // each as thick as the scroller's record says and stopping short of the other by its indent.
    const PaneBox panel = placesIn(picture).panel;
    const ProgramLayout& layout = panes().audioPanel;
    const ScrollerBars bars = layout.scrollerBars(panes().audioScroller());
    if (sideways) {
        return ScrollBarLine{false, panel.bottom - bars.thickness / 2, panel.left + bars.horizontalLeft,
                             panel.right - bars.horizontalRight};
    }
    return ScrollBarLine{true, panel.right - bars.thickness / 2, panel.top + bars.verticalTop,
                         panel.bottom - bars.verticalBottom};
}

std::vector<NodeBox> PatchbayPerson::nodeBoxes() { return nodeBoxesIn(picture()); }

std::vector<NodeBox> PatchbayPerson::nodeBoxesIn(const XImage& picture) const {
    if (picture.width == 0) return {};
    const PaneBox panel = placesIn(picture).panel;
    const ScrollerBars bars = panes().audioPanel.scrollerBars(panes().audioScroller());
    return studiotest::nodeBoxesIn(picture, panel.left, panel.top, panel.right - bars.thickness + 1,
                                   panel.bottom - bars.thickness + 1);
}

std::vector<NodeBox> PatchbayPerson::deviceBoxes(const std::map<std::uint32_t, std::string>& byColour,
                                                 const std::string& computer) {
    std::vector<NodeBox> boxes;
    for (const NodeBox& box : nodeBoxes()) {
        if (byColour.count(box.colour) != 0 && byColour.at(box.colour) != computer) boxes.push_back(box);
    }
    return boxes;
}

std::vector<NodeBox> PatchbayPerson::namedDeviceBoxes(const std::map<std::uint32_t, std::string>& byColour,
                                                      const std::string& document) {
    const Configuration saved = Configuration::of(document);
    std::vector<NodeBox> boxes = deviceBoxes(byColour, "0");
    std::erase_if(boxes, [&](const NodeBox& box) {
        const auto model = saved.models.find(byColour.at(box.colour));
        return model != saved.models.end() && model->second.rfind("Tarn Test Node", 0) == 0;
    });
    return boxes;
}

std::optional<NodeBox> PatchbayPerson::boxOf(const std::map<std::uint32_t, std::string>& byColour,
                                             const std::string& guid) {
    for (const NodeBox& box : nodeBoxes()) {
        if (byColour.count(box.colour) != 0 && byColour.at(box.colour) == guid) return box;
    }
    return std::nullopt;
}

std::optional<NodeBox> PatchbayPerson::scrollToBox(const std::map<std::uint32_t, std::string>& byColour,
                                                  const std::string& guid) {
    scrollToTop();
    if (std::optional<NodeBox> box = boxOf(byColour, guid)) return box;
    scrollToEnd();
    return boxOf(byColour, guid);
}

void PatchbayPerson::clickInBox(const NodeBox& box, int paneId) {
    const PaneBox pane = panes().inBox(box, paneId);
    clickIn(pane.centreX(), pane.centreY());
}

void PatchbayPerson::clickIn(int x, int y) {
    const XWindow w = mainWindow();
    m_x->click(w.x + x, w.y + y);
}

std::optional<XWindow> PatchbayPerson::newWindow(const std::function<bool(const XWindow&)>& match) {
    const XWindow w = m_x->waitForWindow(
        [&](const XWindow& candidate) { return candidate.pid == m_routaPid && match(candidate); }, kWindowMs);
    if (w.id == 0) return std::nullopt;
    m_x->shown(w, kWindowMs);
    return w;
}

bool PatchbayPerson::gone(const XWindow& window) {
    return m_x->waitUntil(
        [&] { return !windowOf(m_routaPid, [&](const XWindow& w) { return w.id == window.id; }); }, kWindowMs);
}

std::function<bool(const XWindow&)> PatchbayPerson::otherThanMain() {
    return [id = m_main.id](const XWindow& w) { return w.id != id && !w.popup && !isWorking(w); };
}

bool PatchbayPerson::hasLayoutSize(const XWindow& w, const ProgramLayout& layout) const {
    // Every window of the program has the same frame around its content and its title bar above it.
    const int frame = (w.width - layout.width()) / 2;
    return !w.popup && frame >= 0 && w.width == layout.width() + 2 * frame &&
           w.height == layout.height() + 2 * frame + LWindow::kTitleBarHeight;
}

bool PatchbayPerson::isSelector(const XWindow& w) const {
    // As wide as its layout, and as high as its rows under its title and margins.
    const int frame = (w.width - panes().plugSelector.width()) / 2;
    const int content = w.height - 2 * frame - LWindow::kTitleBarHeight - plugselector::kListMargin;
    return !w.popup && frame >= 0 && w.width == panes().plugSelector.width() + 2 * frame && content > 0 &&
           content % plugselector::kRowHeight == 0;
}

PaneBox PatchbayPerson::paneOnScreen(const XWindow& w, const ProgramLayout& layout, int paneId) const {
    const int frame = (w.width - layout.width()) / 2;
    const int contentTop = frame + LWindow::kTitleBarHeight;
    return layout.box(paneId, w.width - 2 * frame, w.height - contentTop - frame)
        .movedBy(w.x + frame, w.y + contentTop);
}

std::optional<PaneBox> PatchbayPerson::titleBarPart(const XWindow& w, std::int16_t part) const {
    // The platform's window: a frame around the content (as wide as the main window's), the title bar above the
    // content, and its parts where the Window Manager puts them.
    const int frame = m_frame;
    const Rect content{static_cast<SInt16>(w.y + frame + LWindow::kTitleBarHeight), static_cast<SInt16>(w.x + frame),
                       static_cast<SInt16>(w.y + w.height - frame), static_cast<SInt16>(w.x + w.width - frame)};
    WindowRef window = TarnQDNewWindow(&content, LWindow::kTitleBarHeight, static_cast<SInt16>(frame), true, false);
    std::optional<PaneBox> found;
    for (int y = content.top - LWindow::kTitleBarHeight; y < content.top; ++y) {
        for (int x = content.left; x < content.right; ++x) {
            if (TarnQDFindWindowPart(window, Point{static_cast<SInt16>(y), static_cast<SInt16>(x)}) != part) continue;
            if (!found) found = PaneBox{x, y, x + 1, y + 1};
            found->left = std::min(found->left, x);
            found->right = std::max(found->right, x + 1);
            found->bottom = y + 1;
        }
    }
    TarnQDDisposeWindow(window);
    return found;
}

bool PatchbayPerson::closeWithCloseBox(const XWindow& w) {
    const std::optional<PaneBox> box = titleBarPart(w, inGoAway);
    if (!box) {
        ADD_FAILURE() << "the window \"" << w.title << "\" has no close box";
        return false;
    }
    m_x->click(box->centreX(), box->centreY());
    settle("a click on a close box");
    return gone(w);
}

bool PatchbayPerson::showsCloseBox(const XWindow& w) {
    const std::optional<PaneBox> box = titleBarPart(w, inGoAway);
    settle("looking at a close box");
    const XImage picture = m_x->capture(w);
    if (!box || picture.width == 0) return false;
    // The frame's colour is the window's corner's; an inactive title bar is of one lighter colour there.
    int outline = 0;
    for (int y = box->top; y < box->bottom; ++y) {
        for (int x = box->left; x < box->right; ++x) {
            if (picture.at(x - w.x, y - w.y) == picture.at(0, 0)) ++outline;
        }
    }
    // At least two of the square's sides.
    return outline >= 2 * box->width();
}

void PatchbayPerson::clickTitleBar(const XWindow& w) {
    const std::optional<PaneBox> bar = titleBarPart(w, inDrag);
    if (!bar) {
        ADD_FAILURE() << "the window \"" << w.title << "\" has no title bar";
        return;
    }
    m_x->click(bar->centreX(), bar->centreY());
}

bool PatchbayPerson::chooseMenuItem(std::int32_t command) {
    const PatchbayPanes::MenuItem item = panes().menuItem(command);
    const auto isPopup = [&](const XWindow& w) { return w.pid == m_routaPid && w.popup; };
    if (!activateMain()) {
        ADD_FAILURE() << "\"" << item.text << "\": the main window did not take the keyboard";
        return false;
    }
    m_x->typeKey(kKeyAlt);
    for (int i = 0; i < item.menu; ++i) m_x->typeKey(kKeyRight);
    m_x->typeKey(kKeyDown);
    if (m_x->waitForWindow(isPopup, kWindowMs).id == 0) {
        ADD_FAILURE() << "\"" << item.text << "\": its menu did not open:\n" << windowList();
        return false;
    }
    m_x->typeText(item.typed);
    m_x->typeKey(kKeyReturn);
    const bool closed = m_x->waitUntil([&] { return !windowOf(m_routaPid, isPopup).has_value(); }, kWindowMs);
    EXPECT_TRUE(closed) << "\"" << item.text << "\": the menu stayed open (the item is greyed?)";
    return closed && settle(item.text);
}

namespace {

// The pixels of a picture inside a box, row by row.
std::vector<std::uint32_t> pixelsIn(const XImage& picture, const PaneBox& box) {
    std::vector<std::uint32_t> pixels;
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, picture.height); ++y)
        for (int x = std::max(box.left, 0); x < std::min(box.right, picture.width); ++x) pixels.push_back(picture.at(x, y));
    return pixels;
}

}  // namespace

std::vector<std::uint32_t> PatchbayPerson::applyButtonLook() {
    const XImage now = picture();
    return pixelsIn(now, mainPane(now, PatchbayPanes::applyButton()));
}

void PatchbayPerson::clickApply() {
    const PaneBox apply = mainPane(picture(), PatchbayPanes::applyButton());
    clickIn(apply.centreX(), apply.centreY());
}

std::vector<std::uint32_t> PatchbayPerson::menuItemLook(std::int32_t command) {
    const PatchbayPanes::MenuItem item = panes().menuItem(command);
    const auto isPopup = [&](const XWindow& w) { return w.pid == m_routaPid && w.popup; };
    if (!activateMain()) {
        ADD_FAILURE() << "\"" << item.text << "\": the main window did not take the keyboard";
        return {};
    }
    m_x->typeKey(kKeyAlt);
    for (int i = 0; i < item.menu; ++i) m_x->typeKey(kKeyRight);
    m_x->typeKey(kKeyDown);
    const XWindow menu = m_x->waitForWindow(isPopup, kWindowMs);
    if (menu.id == 0 || !m_x->shown(menu, kWindowMs)) {
        ADD_FAILURE() << "\"" << item.text << "\": its menu did not open:\n" << windowList();
        return {};
    }
    // A popup shows its background before its rows: the look is taken once the item's row shows, and the
    // program has then drawn everything it was asked to.
    const auto rowShows = [&] { return popupEntries(m_x->capture(menu)).size() > static_cast<std::size_t>(item.index); };
    if (m_x->waitUntil(rowShows, kWindowMs)) m_x->settled(menu, kWindowMs);
    const XImage shown = m_x->capture(menu);
    const std::vector<std::pair<int, int>> rows = popupEntries(shown);
    if (static_cast<std::size_t>(item.index) >= rows.size()) screenshot("menu-without-its-row");
    m_x->typeKey(kKeyEscape);
    if (!m_x->waitUntil([&] { return !windowOf(m_routaPid, isPopup).has_value(); }, kWindowMs)) {
        ADD_FAILURE() << "\"" << item.text << "\": Escape left its menu open";
        return {};
    }
    // The menu bar keeps the keys until a second Escape, as after any menu closed with Escape.
    settle("a menu closed");
    m_x->typeKey(kKeyEscape);
    settle("the menu bar left");
    if (static_cast<std::size_t>(item.index) >= rows.size()) {
        ADD_FAILURE() << "\"" << item.text << "\": its menu shows " << rows.size() << " rows, not its row "
                      << item.index + 1;
        return {};
    }
    const auto [top, bottom] = rows[static_cast<std::size_t>(item.index)];
    return pixelsIn(shown, PaneBox{0, top, shown.width, bottom});
}

bool PatchbayPerson::save(const std::string& path, const std::function<void(const XWindow&)>& lookAtDialog) {
    return saveThroughDialog(
        [&] {
            activateMain();
            m_x->pressKeys({kKeyControl, 's'});
        },
        path, lookAtDialog);
}

bool PatchbayPerson::saveThroughDialog(const std::function<void()>& open, const std::string& path,
                                       const std::function<void(const XWindow&)>& lookAtDialog) {
    const std::size_t before = writesSoFar();
    const std::set<std::uint32_t> shown = [&] {
        std::set<std::uint32_t> ids;
        for (const XWindow& w : m_x->visibleWindows()) ids.insert(w.id);
        return ids;
    }();
    // The document is written in parts: it is whole once its root element is closed.
    const auto written = [&] {
        return writtenSince(path, before) && readFile(path).find("</TarnConfiguration>") != std::string::npos;
    };
    const auto isNew = [&](const XWindow& w) { return otherThanMain()(w) && shown.count(w.id) == 0; };
    // A window that asks (the file dialog, then whether to replace a file that is there) or the file written at
    // once, whichever comes first: a titled document asks nothing.
    const auto askedOrWritten = [&](const std::function<bool(const XWindow&)>& asks) -> std::optional<XWindow> {
        std::optional<XWindow> asking;
        m_x->waitUntil([&] { return written() || (asking = windowOf(m_routaPid, asks)).has_value(); }, kWindowMs);
        if (asking) m_x->shown(*asking, kWindowMs);
        return asking;
    };
    open();
    if (auto dialog = askedOrWritten(isNew)) {
        if (lookAtDialog) lookAtDialog(*dialog);
        if (!nameFileIn(*dialog, path)) return false;
        // A file that is there already is replaced when the person says so.
        if (auto replace = askedOrWritten([&](const XWindow& w) { return isNew(w) && w.id != dialog->id; })) {
            activate(*replace);
            m_x->typeKey(kKeyReturn);
        }
    }
    return waitForWrites(written, kWindowMs);
}

bool PatchbayPerson::openFile(const std::string& path, bool activateFirst) {
    return openThroughDialog(
        [&] {
            if (activateFirst) activateMain();
            m_x->pressKeys({kKeyControl, 'o'});
        },
        path);
}

bool PatchbayPerson::openThroughDialog(const std::function<void()>& open, const std::string& path) {
    open();
    const std::optional<XWindow> opener = newWindow(otherThanMain());
    if (!opener) return false;
    return nameFileIn(*opener, path) && gone(*opener);
}

std::map<std::uint32_t, std::string> PatchbayPerson::devicesByColour(const std::string& document) {
    std::map<std::uint32_t, std::string> byColour;
    const std::string text = readFile(document);
    // Each device element names its GUID first; its patchbay metadata, colour and all, follows inside it.
    for (std::size_t at = text.find("<IEEE1394Device "); at != std::string::npos;
         at = text.find("<IEEE1394Device ", at + 1)) {
        const std::size_t guid = text.find("GUID=\"", at);
        const std::size_t colour = text.find("<Color rgb=\"", at);
        if (guid == std::string::npos || colour == std::string::npos) break;
        const std::string hex = text.substr(guid + 6, text.find('"', guid + 6) - guid - 6);
        // COLORREF order: red in the low byte.
        const auto rgb = static_cast<std::uint32_t>(std::stoul(text.substr(colour + 12)));
        byColour[(rgb & 0xff) << 16 | (rgb & 0xff00) | (rgb >> 16 & 0xff)] = guidText(hex);
    }
    return byColour;
}

bool PatchbayPerson::turnWheel(int steps, bool sideways) {
    const XImage before = picture();
    const ScrollBarLine bar = scrollBar(before, sideways);
    if (thumbAgainstEnd(before, bar, steps > 0)) return false;
    const int thumb = thumbAt(before, bar);
    const XWindow w = mainWindow();
    const PaneBox panel = placesIn(before).panel;
    m_x->wheelWith(sideways ? std::vector<std::uint32_t>{kKeyShift} : std::vector<std::uint32_t>{},
                   w.x + panel.centreX(), w.y + panel.centreY(), steps);
    // The thumb tells that the panel scrolled; the next look at the panel waits for the program again.
    const bool moved = m_x->waitUntil([&] { return thumbAt(picture(), bar) != thumb; }, kWindowMs);
    EXPECT_TRUE(moved) << "the panel did not follow the wheel (the thumb stays at " << thumb << ")";
    return moved;
}

void PatchbayPerson::scrollToTop() {
    for (int turn = 0; turn < kMostWheelTurns && turnWheel(-kWheelTurnsAtOnce); ++turn) {
    }
}

void PatchbayPerson::scrollToEnd() {
    for (int turn = 0; turn < kMostWheelTurns && turnWheel(kWheelTurnsAtOnce); ++turn) {
    }
}

void PatchbayPerson::scrollToRightEnd() {
    for (int turn = 0; turn < kMostWheelTurns && turnWheel(kWheelTurnsAtOnce, true); ++turn) {
    }
}

bool PatchbayPerson::closeAttributeDialog(const XWindow& dialog, int button) {
    const PaneBox pane = paneOnScreen(dialog, panes().audioAttributes, button);
    m_x->click(pane.centreX(), pane.centreY());
    settle("a click on the attribute dialog's button");
    return gone(dialog);
}

std::vector<XWindow> PatchbayPerson::selectors() {
    std::vector<XWindow> found;
    for (const XWindow& w : m_x->visibleWindows()) {
        if (w.pid == m_routaPid && isSelector(w)) found.push_back(w);
    }
    return found;
}

std::optional<XWindow> PatchbayPerson::pickPlug(const std::string& step, const std::set<std::uint32_t>& open,
                                                bool output, int row) {
    const std::optional<XWindow> selector = newWindow(
        [&](const XWindow& w) { return open.count(w.id) == 0 && isSelector(w); });
    if (!selector) return std::nullopt;
    screenshot(step);
    // The row of the table (the table holds the rows and nothing else), at the row's marker (a click on its number
    // button would ask for the plug's dialog instead).
    const PaneBox table = paneOnScreen(*selector, panes().plugSelector, plugselector::kTable);
    const PaneBox marker = panes().selectorRow.box(plugselector::kRowMarker);
    const int rowHeight = panes().selectorRow.height();
    const int rowTop = row < 0 ? table.bottom - rowHeight : table.top + row * rowHeight;
    if (rowTop + rowHeight > table.bottom) {
        ADD_FAILURE() << step << ": the plug selector has no row " << row + 1;
        return selector;
    }
    const XImage unpicked = m_x->capture(*selector);
    m_x->click(table.left + marker.centreX(), rowTop + marker.centreY());
    // An output's row shows it picked. An input's row picked makes the connection, which resets both selectors;
    // the saved document tells whether it was made.
    if (output) {
        EXPECT_TRUE(m_x->waitUntil(
            [&] {
                settle(step);
                return m_x->capture(*selector).pixels != unpicked.pixels;
            },
            kWindowMs))
            << step << ": the click on the plug's row changed nothing";
    }
    settle(step + ": a plug picked");
    return selector;
}

std::optional<PatchbayPerson::PlugSelectors> PatchbayPerson::connectThroughSelectors(const NodeBox& from,
                                                                                     const NodeBox& to,
                                                                                     const std::string& step,
                                                                                     int outputRow, int inputRow) {
    std::set<std::uint32_t> open;
    for (const XWindow& w : selectors()) open.insert(w.id);
    clickInBox(from, nodeview::kOutputArea);
    const std::optional<XWindow> output = pickPlug(step + "-output-selector", open, true, outputRow);
    if (!output) {
        ADD_FAILURE() << step << ": a click on the box's OUT opened no plug selector:\n" << windowList();
        return std::nullopt;
    }
    open.insert(output->id);
    clickInBox(to, nodeview::kInputArea);
    const std::optional<XWindow> input = pickPlug(step + "-input-selector", open, false, inputRow);
    if (!input) {
        ADD_FAILURE() << step << ": a click on the box's IN opened no plug selector:\n" << windowList();
        return std::nullopt;
    }
    // The two selectors stay open side by side until their close boxes close them.
    EXPECT_TRUE(windowOf(m_routaPid, [&](const XWindow& w) { return w.id == output->id; }).has_value())
        << step << ": the output selector closed when the input selector opened";
    return PlugSelectors{*output, *input};
}

bool PatchbayPerson::dragBox(const NodeBox& box, int toX, int toY, const std::function<bool()>& dropped) {
    const XWindow w = mainWindow();
    const PaneBox name = panes().inBox(box, nodeview::kNameCaption);
    const int fromX = w.x + name.left + name.height();
    const int fromY = w.y + name.centreY();
    m_x->press(fromX, fromY);
    settle("the drag's press");
    m_x->moveAlong(fromX, fromY, w.x + toX, w.y + toY);
    settle("the drag's moves");
    m_x->release();
    return m_x->waitUntil([&] { return dropped(); }, kWindowMs);
}

std::set<std::string> PatchbayPerson::devicesOf(const Configuration& configuration) const {
    std::set<std::string> devices = configuration.devices;
    devices.erase("0");
    devices.erase(m_computer);
    return devices;
}

NetworkSnapshot PatchbayPerson::network() const { return NetworkSnapshot::of(m_runtime + "/simd.sock"); }

std::shared_ptr<void> PatchbayPerson::holdNetwork() {
    const pid_t daemon = m_daemon->pid();
    kill(daemon, SIGSTOP);
    return std::shared_ptr<void>(nullptr, [daemon](void*) { kill(daemon, SIGCONT); });
}

void PatchbayPerson::endHeldNetwork() { kill(m_daemon->pid(), SIGTERM); }

bool PatchbayPerson::daemonSawRoutaGo() { return daemonSawGo(m_routaPid, kStartMs); }

std::string PatchbayPerson::quitRouta() {
    if (!activateMain()) return "the patchbay's window did not take the keyboard";
    m_x->pressKeys({kKeyControl, 'q'});
    const int status = m_routa->waitForExit(kStartMs);
    if (status != 0) {
        screenshot("quit-refused");
        return "Ctrl+Q did not end the patchbay cleanly (exit status " + std::to_string(status) + "):\n" + windowList();
    }
    if (!daemonSawRoutaGo()) return "the daemon did not see the patchbay go";
    return {};
}

}  // namespace studiotest
