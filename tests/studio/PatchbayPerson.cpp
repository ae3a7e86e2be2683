#include "PatchbayPerson.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <utility>

namespace fs = std::filesystem;

namespace studiotest {

namespace {

// The splash window's height; the patchbay's message boxes are lower.
constexpr int kSplashHeight = 284;
// The splash's width; the program takes no command while it shows.
constexpr int kSplashWidth = 422;
// Scrolling to an end turns the wheel this many times at most.
constexpr int kMostWheelTurns = 400;
constexpr int kWheelTurnsAtOnce = 5;
// A plug selector's first row: below a 28-pixel title, rows 16 high; the plug number's button at the left.
constexpr int kSelectorRowX = 18;
constexpr int kSelectorLastRowFromBottom = 9;
constexpr int kSelectorMostWidth = 150;
constexpr int kSelectorCloseMs = 2000;

const std::string kStage = TARN_STUDIO_STAGE_DIR;
const std::string kRouta = kStage + "/Applications/Tarn Tools/TarnRouta.app/Contents/MacOS/TarnRouta";

const std::string kStudioScenario = kStage + "/Library/Application Support/Tarn/Simulator/studio.json";

// Every device a scenario file lists, by GUID as the configuration files write them; the computer, which the
// documents name by GUID 0, left out.
std::set<std::string> scenarioGuids(const std::string& file) {
    std::set<std::string> found;
    std::string text = readFile(file);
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
    return std::regex_search(text, match, std::regex("\"computer\"\\s*:\\s*\\{\\s*\"guid\"\\s*:\\s*\"0[xX]([0-9A-Fa-f]+)\""))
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

PatchbayPerson::PatchbayPerson()
    : StudioFixture(std::string(TARN_PERSON_ARTIFACTS) + "/" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

void PatchbayPerson::TearDown() {
    if (m_routa) m_routa->stop(kWindowMs);
    if (m_daemon) m_daemon->stop(kWindowMs);
}

void PatchbayPerson::start(const std::string& scenario, std::size_t fewestDevices) {
    const std::string& described = scenario.empty() ? kStudioScenario : scenario;
    m_studio = scenarioGuids(described);
    m_computer = scenarioComputer(described);
    ASSERT_GE(m_studio.size(), fewestDevices) << described;
    std::vector<std::string> environment = programEnvironment();
    if (!scenario.empty()) environment.push_back("TARN_SIM_SCENARIO=" + scenario);
    m_daemon.emplace(Process::withOutputPipe({TARN_SIMD_PROGRAM}, environment, log("tarn-simd")));
    const std::string startLine = m_daemon->readLine(kStartMs);
    ASSERT_EQ(startLine.rfind("tarn-simd: serving ", 0), 0u) << "start line: " << startLine;

    const std::string readBack = m_home + "/Tarn/updatetemp.tnc";
    m_routa.emplace(std::vector<std::string>{kRouta}, programEnvironment(), log("TarnRouta"));
    // A note the patchbay shows before its document (message 70 on a studio larger than it shows) is read and
    // acknowledged with Return, as a person does.
    const auto isDocument = [&](const XWindow& w) { return w.title.rfind("untitled", 0) == 0; };
    for (;;) {
        const XWindow w = m_x->waitForWindow(
            [&](const XWindow& c) { return c.pid == m_routa->pid() && (isDocument(c) || isNote(c)); }, kStartMs);
        if (w.id == 0 || isDocument(w)) {
            m_main = w;
            break;
        }
        screenshot("00-note");
        activate(w);
        m_x->typeKey(kKeyReturn);
        if (!gone(w)) break;
    }
    ASSERT_NE(m_main.id, 0u) << "the patchbay's main window never showed:\n" << windowList();
    // While the splash shows it has the keyboard, and every command is disabled: a key sent then does nothing.
    const auto isSplash = [](const XWindow& w) {
        return w.title == "TarnRouta" && !w.popup && w.width == kSplashWidth && w.height == kSplashHeight;
    };
    ASSERT_TRUE(m_x->waitUntil([&] { return !windowOf(m_routa->pid(), isSplash).has_value(); }, kStartMs))
        << "the splash stays:\n" << windowList();
    ASSERT_TRUE(waitForFileChange(
        m_home + "/Tarn", [&] { return devicesOf(Configuration::of(readBack)) == m_studio; }, kStartMs))
        << "the patchbay's network is not the studio: " << describe(Configuration::of(readBack).devices);
    const bool shown = m_x->waitUntil([&] { return !nodeBoxes().empty(); }, kStartMs);
    ASSERT_TRUE(shown) << "the patchbay shows no device:\n" << windowList() << "panel top " << panelTop();
    screenshot("01-opened");
}

bool PatchbayPerson::saidByRouta(const std::string& words) const {
    for (const std::string& line : toldBy(m_routa->pid())) {
        if (line.find(words) != std::string::npos) return true;
    }
    return false;
}

bool PatchbayPerson::isNote(const XWindow& w) { return w.title == "TarnRouta" && !w.popup && w.height < kSplashHeight; }

XWindow PatchbayPerson::mainWindow() {
    if (auto now = windowOf(m_routa->pid(), [&](const XWindow& w) { return w.id == m_main.id; })) m_main = *now;
    return m_main;
}

bool PatchbayPerson::activateMain() {
    const XWindow w = mainWindow();
    // A window that has the keyboard keeps its chosen box: no click then.
    if (m_x->focus() == w.id) return true;
    m_x->click(w.x + w.width / 2, w.y + chromeHeight() + kBarBelowButtons);
    return m_x->waitUntil([&] { return m_x->focus() == w.id; }, kWindowMs);
}

XImage PatchbayPerson::settledPicture() {
    const auto isMenu = [](const XWindow& w) { return w.popup; };
    m_x->waitUntil([&] { return !windowOf(m_routa->pid(), isMenu).has_value(); }, kWindowMs);
    // The first look only takes the picture; the next ones, each after the X server's next news or a short while,
    // compare it with the one before.
    XImage last = m_x->capture(mainWindow());
    bool first = true;
    m_x->waitUntil(
        [&] {
            if (std::exchange(first, false)) return false;
            XImage now = m_x->capture(mainWindow());
            const bool same = now.width == last.width && now.height == last.height && now.pixels == last.pixels;
            last = std::move(now);
            return same;
        },
        kWindowMs);
    return last;
}

int PatchbayPerson::chromeHeight() { return chromeHeightIn(settledPicture()); }

int PatchbayPerson::chromeHeightIn(const XImage& picture) {
    // The bar of controls begins with the first row that is white across the window (its title bar's rows are
    // striped, its menu bar grey).
    for (int y = 0; y < picture.height; ++y) {
        bool white = true;
        for (int x = 1; white && x + 1 < picture.width; ++x) white = picture.at(x, y) == 0xffffff;
        if (white) return y;
    }
    return 0;
}

ScrollBarLine PatchbayPerson::scrollBar(const XImage& picture, bool sideways) {
    // Both bars lie inside the window's frame of a pixel, along its right and bottom edges.
    const int middle = 1 + kScrollBar / 2;
    if (sideways) return ScrollBarLine{false, picture.height - middle, 1, picture.width - kScrollBar};
    return ScrollBarLine{true, picture.width - middle, panelTopIn(picture),
                         picture.height - kScrollBar};
}

ListPanel PatchbayPerson::listPanel() {
    // The panel fills the window's content below the bar of controls; the frame is a pixel wide.
    const XWindow w = mainWindow();
    const int top = panelTop();
    return ListPanel{1, top, w.width - 1, w.height - 1};
}

std::vector<NodeBox> PatchbayPerson::nodeBoxes() { return nodeBoxesIn(settledPicture()); }

std::vector<NodeBox> PatchbayPerson::nodeBoxesIn(const XImage& picture) {
    if (picture.width == 0) return {};
    return studiotest::nodeBoxesIn(picture, 1, panelTopIn(picture) + 1, picture.width - kScrollBar,
                                   picture.height - kScrollBar);
}

std::vector<NodeBox> PatchbayPerson::deviceBoxes(const std::map<std::uint32_t, std::string>& byColour,
                                                 const std::string& computer) {
    std::vector<NodeBox> boxes;
    for (const NodeBox& box : nodeBoxes()) {
        if (byColour.count(box.colour) != 0 && byColour.at(box.colour) != computer) boxes.push_back(box);
    }
    return boxes;
}

void PatchbayPerson::clickIn(int x, int y) {
    const XWindow w = mainWindow();
    m_x->click(w.x + x, w.y + y);
}

std::optional<XWindow> PatchbayPerson::newWindow(const std::function<bool(const XWindow&)>& match) {
    const XWindow w = m_x->waitForWindow(
        [&](const XWindow& candidate) { return candidate.pid == m_routa->pid() && match(candidate); }, kWindowMs);
    if (w.id == 0) return std::nullopt;
    m_x->waitUntil([&] { return m_x->painted(w); }, kWindowMs);
    return w;
}

bool PatchbayPerson::gone(const XWindow& window) {
    return m_x->waitUntil(
        [&] { return !windowOf(m_routa->pid(), [&](const XWindow& w) { return w.id == window.id; }); }, kWindowMs);
}

std::function<bool(const XWindow&)> PatchbayPerson::otherThanMain() {
    return [id = m_main.id](const XWindow& w) { return w.id != id && !w.popup && w.title != "TarnRouta"; };
}

bool PatchbayPerson::chooseMenuItem(int menu, int item) {
    const auto isPopup = [&](const XWindow& w) { return w.pid == m_routa->pid() && w.popup; };
    if (!activateMain()) return false;
    m_x->typeKey(kKeyAlt);
    for (int i = 0; i < menu; ++i) m_x->typeKey(kKeyRight);
    m_x->typeKey(kKeyDown);
    if (m_x->waitForWindow(isPopup, kWindowMs).id == 0) return false;
    for (int i = 0; i < item; ++i) m_x->typeKey(kKeyDown);
    m_x->typeKey(kKeyReturn);
    return m_x->waitUntil([&] { return !windowOf(m_routa->pid(), isPopup).has_value(); }, kWindowMs);
}

void PatchbayPerson::typePath(const XWindow& dialog, const std::string& path) {
    activate(dialog);
    m_x->pressKeys({kKeyControl, 'a'});
    m_x->typeText(path);
    m_x->typeKey(kKeyReturn);
}

bool PatchbayPerson::save(const std::string& path) {
    return saveThroughDialog([&] {
        activateMain();
        m_x->pressKeys({kKeyControl, 's'});
    }, path);
}

bool PatchbayPerson::saveThroughDialog(const std::function<void()>& open, const std::string& path) {
    const fs::file_time_type before = modified(path);
    const std::set<std::uint32_t> shown = [&] {
        std::set<std::uint32_t> ids;
        for (const XWindow& w : m_x->visibleWindows()) ids.insert(w.id);
        return ids;
    }();
    // The document is written in parts: it is whole once its root element is closed.
    const auto written = [&] {
        return modified(path) > before && readFile(path).find("</TarnConfiguration>") != std::string::npos;
    };
    const auto isNew = [&](const XWindow& w) { return otherThanMain()(w) && shown.count(w.id) == 0; };
    // A window that asks (the file dialog, then whether to replace a file that is there) or the file written at
    // once, whichever comes first: a titled document asks nothing.
    const auto askedOrWritten = [&](const std::function<bool(const XWindow&)>& asks) -> std::optional<XWindow> {
        std::optional<XWindow> asking;
        m_x->waitUntil([&] { return written() || (asking = windowOf(m_routa->pid(), asks)).has_value(); }, kWindowMs);
        if (asking) m_x->waitUntil([&] { return m_x->painted(*asking); }, kWindowMs);
        return asking;
    };
    open();
    if (auto dialog = askedOrWritten(isNew)) {
        typePath(*dialog, path);
        // A file that is there already is replaced when the person says so.
        if (auto replace = askedOrWritten([&](const XWindow& w) { return isNew(w) && w.id != dialog->id; })) {
            activate(*replace);
            m_x->typeKey(kKeyReturn);
        }
    }
    return waitForFileChange(fs::path(path).parent_path().string(), written, kWindowMs);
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
    // A change of the picture alone may be a repaint while the step is still queued in the program: the thumb
    // tells that the panel scrolled, and the next reader waits for the picture to settle.
    const XImage before = settledPicture();
    const ScrollBarLine bar = scrollBar(before, sideways);
    if (thumbAgainstEnd(before, bar, steps > 0)) return false;
    const int thumb = thumbAt(before, bar);
    const XWindow w = mainWindow();
    m_x->wheelWith(sideways ? std::vector<std::uint32_t>{kKeyShift} : std::vector<std::uint32_t>{},
                   w.x + w.width / 2, w.y + (panelTopIn(before) + w.height) / 2, steps);
    return m_x->waitUntil([&] { return thumbAt(m_x->capture(mainWindow()), bar) != thumb; }, kWindowMs);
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

std::set<std::uint32_t> PatchbayPerson::clickEveryBox(const std::string& step,
                                                      const std::map<std::uint32_t, std::string>& byColour) {
    std::set<std::uint32_t> clicked;
    scrollToTop();
    for (int turn = 0; turn < kMostWheelTurns; ++turn) {
        for (const NodeBox& box : deviceBoxes(byColour, "0")) {
            if (clicked.count(box.colour) != 0) continue;
            clickIn(box.iconX(), box.iconY());
            const std::optional<XWindow> dialog = newWindow(otherThanMain());
            EXPECT_TRUE(dialog.has_value()) << "no attribute dialog for the box at " << box.left << "," << box.top
                                            << " (" << std::hex << box.colour << ")";
            if (!dialog) continue;
            // The first dialog is closed with Escape, as a person closes a dialog without changing anything; the
            // others with Cancel.
            bool closed = false;
            if (clicked.empty()) {
                screenshot(step + "-attribute-dialog");
                activate(*dialog);
                m_x->typeKey(kKeyEscape);
                closed = gone(*dialog);
                EXPECT_TRUE(closed) << "Escape did not close the attribute dialog";
            }
            clicked.insert(box.colour);
            if (!closed) {
                EXPECT_TRUE(closeAttributeDialog(*dialog, kCancelFromRight))
                    << "Cancel did not close the attribute dialog:\n" << windowList();
            }
        }
        if (!turnWheel(1)) break;
    }
    screenshot(step + "-scrolled-to-the-end");
    return clicked;
}

bool PatchbayPerson::closeAttributeDialog(const XWindow& dialog, int buttonFromRight) {
    m_x->click(dialog.x + dialog.width - buttonFromRight,
               dialog.y + dialog.height - kAudioAttributesHeight + kButtonsY);
    return gone(dialog);
}

std::uint32_t PatchbayPerson::pickPlug(const std::string& step, std::uint32_t before) {
    const std::optional<XWindow> selector = newWindow([&](const XWindow& w) {
        return w.id != before && w.title == "TarnRouta" && !w.popup && w.width < kSelectorMostWidth;
    });
    if (!selector) return 0;
    screenshot(step);
    // The selector's rows lie at its bottom, below its title; its frame's title bar above them. A click on a
    // selector that is not yet in front may only bring it there: a person who sees the plug not taken (its mark
    // unchanged, the selector still there) clicks again.
    constexpr int kAttempts = 3;
    const auto here = [&] {
        return windowOf(m_routa->pid(), [&](const XWindow& w) { return w.id == selector->id; }).has_value();
    };
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const XImage unpicked = m_x->capture(*selector);
        m_x->click(selector->x + kSelectorRowX, selector->y + selector->height - kSelectorLastRowFromBottom);
        if (m_x->waitUntil([&] { return !here() || m_x->capture(*selector).pixels != unpicked.pixels; },
                           kWindowMs)) {
            break;
        }
    }
    return selector->id;
}

bool PatchbayPerson::connectThroughSelectors(const NodeBox& from, const NodeBox& to, const std::string& step) {
    clickIn(from.outX(), from.plugY());
    const std::uint32_t output = pickPlug(step + "-output-selector", 0);
    if (output == 0) return false;
    // The output selector may stay open beside the input selector, or close and come back as it.
    const bool outputClosed = m_x->waitUntil(
        [&] { return !windowOf(m_routa->pid(), [&](const XWindow& w) { return w.id == output; }); },
        kSelectorCloseMs);
    clickIn(to.inX(), to.plugY());
    return pickPlug(step + "-input-selector", outputClosed ? 0 : output) != 0;
}

bool PatchbayPerson::dragBox(const NodeBox& box, int toX, int toY, const std::function<bool()>& dropped) {
    // The patchbay follows a held button through the mouse events it has taken in: when the press, the moves and
    // the release all reach it at once, it takes them for a click, as it would a hand too quick. A person who
    // sees the box stay drags it again.
    constexpr int kAttempts = 3;
    constexpr int kDropMs = 3000;
    const XWindow w = mainWindow();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        m_x->press(w.x + box.nameX(), w.y + box.nameY());
        m_x->moveAlong(w.x + box.nameX(), w.y + box.nameY(), w.x + toX, w.y + toY);
        m_x->release();
        if (m_x->waitUntil(dropped, kDropMs)) return true;
    }
    return false;
}

bool PatchbayPerson::closeSelectors() {
    const auto isSelector = [](const XWindow& w) {
        return w.title == "TarnRouta" && !w.popup && w.width < kSelectorMostWidth;
    };
    for (int click = 0; click < 4; ++click) {
        const std::optional<XWindow> selector = windowOf(m_routa->pid(), isSelector);
        if (!selector) return true;
        m_x->click(selector->x + kCloseBoxX, selector->y + kCloseBoxY);
        m_x->waitUntil([&] {
            return !windowOf(m_routa->pid(), [&](const XWindow& w) { return w.id == selector->id; }).has_value();
        }, kSelectorCloseMs);
    }
    return !windowOf(m_routa->pid(), isSelector).has_value();
}

std::set<std::string> PatchbayPerson::devicesOf(const Configuration& configuration) const {
    std::set<std::string> devices = configuration.devices;
    devices.erase("0");
    devices.erase(m_computer);
    return devices;
}

}  // namespace studiotest
