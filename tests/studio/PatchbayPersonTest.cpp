// The patchbay as a person works it, on the simulator daemon's studio under a private Xvfb, with only the X
// server's XTEST mouse and keys. On the built-in studio: the document saved with Ctrl+S through the file dialog;
// every device's box found by scrolling the audio panel with the wheel and clicked, its attribute dialog opened and
// cancelled; a device renamed in its attribute dialog and the document saved again. On the generated 62-device
// studio: the note that the patchbay leaves devices out acknowledged; the panel scrolled to its end and the last
// box clicked; two devices connected through the plug selectors (a box's OUT, a plug, another box's IN, a plug)
// and saved; Apply refused before the network is touched, naming the device whose word clock is not connected.
//
// After each step the run checks what the files say: the saved documents, the network the patchbay read
// ("$HOME/Tarn/updatetemp.tnc"), the enabler's read-back ("cmsave.tnc"), and what the patchbay told the person
// (TARN_ALERT_JOURNAL). Boxes are found in pictures of the screen by their bodies' colours, and the saved document
// says which device has which colour. Screenshots of each step stay in person-run/ of the build folder. Every
// wait is on a condition (a window, a file, a picture that changes); nothing sleeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

#include "PatchbayScreen.h"
#include "StudioFixture.h"
#include "StudioHandOff.h"
#include "StudioProcesses.h"
#include "XServer.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

constexpr int kStartMs = 60000;
constexpr int kApplyMs = 60000;
constexpr int kWindowMs = 10000;
// The splash window's height; the patchbay's message boxes are lower.
constexpr int kSplashHeight = 284;
// A turn of the wheel that changes nothing on screen within kWheelSettleMs ends the scrolling; this many turns at
// most.
constexpr int kMostWheelTurns = 400;
constexpr int kWheelTurnsAtOnce = 5;
constexpr int kWheelSettleMs = 1000;

// X11 keysyms.
constexpr std::uint32_t kKeyReturn = 0xff0d;
constexpr std::uint32_t kKeyControl = 0xffe3;
constexpr std::uint32_t kKeyEnd = 0xff57;
constexpr std::uint32_t kKeyBackSpace = 0xff08;
// Longer than any device's name.
constexpr int kLongestNickname = 32;

const std::string kStage = TARN_STUDIO_STAGE_DIR;
const std::string kRouta = kStage + "/Applications/Tarn Tools/TarnRouta.app/Contents/MacOS/TarnRouta";
const std::string kStudioScenario = kStage + "/Library/Application Support/Tarn/Simulator/studio.json";
const std::string kLargeStudioScenario = TARN_LARGE_STUDIO_SCENARIO;

// The main window's layout below its title and menu bars: the bar of controls (36 high), Apply's centre 48 from
// the right edge and 18 down; the panels fill the rest, their scroll bars 16 thick.
constexpr int kBarHeight = 36;
constexpr int kApplyFromRight = 48;
constexpr int kApplyY = 18;
constexpr int kScrollBar = 16;
// The attribute dialog's nickname field (140, 66; 240 x 20) in its content.
constexpr int kNicknameX = 200;
constexpr int kNicknameY = 76;
constexpr int kAudioAttributesHeight = 470;
// Its Cancel and OK buttons: 154 and 58 from its right edge, 438 below its content's top.
constexpr int kCancelFromRight = 154;
constexpr int kOKFromRight = 58;
constexpr int kButtonsY = 438;
// A plug selector's first row: below a 28-pixel title, rows 16 high; the plug number's button at the left.
constexpr int kSelectorRowX = 18;
constexpr int kSelectorLastRowFromBottom = 9;
constexpr int kSelectorMostWidth = 150;
constexpr int kSelectorCloseMs = 2000;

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

std::string describe(const std::set<std::string>& guids) {
    std::string text;
    for (const std::string& guid : guids) text += guid + " ";
    return text;
}

class PatchbayPerson : public StudioFixture {
protected:
    PatchbayPerson()
        : StudioFixture(std::string(TARN_PERSON_ARTIFACTS) + "/" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name()) {}

    void TearDown() override {
        if (m_routa) m_routa->stop(kWindowMs);
        if (m_daemon) m_daemon->stop(kWindowMs);
    }

    // The daemon serving the scenario (empty: the built-in studio), then the patchbay started on it as a person
    // starts it; true once its main window shows the network it read.
    void start(const std::string& scenario) {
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
        ASSERT_TRUE(waitForFileChange(
            m_home + "/Tarn", [&] { return devicesOf(Configuration::of(readBack)) == m_studio; }, kStartMs))
            << "the patchbay's network is not the studio: " << describe(Configuration::of(readBack).devices);
        const bool shown = m_x->waitUntil([&] { return !nodeBoxes().empty(); }, kStartMs);
        ASSERT_TRUE(shown) << "the patchbay shows no device:\n" << windowList() << "panel top " << panelTop();
    }

    // Whether the patchbay told the person something with those words.
    bool saidByRouta(const std::string& words) const {
        for (const std::string& line : toldBy(m_routa->pid())) {
            if (line.find(words) != std::string::npos) return true;
        }
        return false;
    }

    // A message box of the patchbay: titled with its name, and smaller than its splash.
    static bool isNote(const XWindow& w) { return w.title == "TarnRouta" && !w.popup && w.height < kSplashHeight; }

    // The main window as it is now (it may have moved or changed size).
    XWindow mainWindow() {
        if (auto now = windowOf(m_routa->pid(), [&](const XWindow& w) { return w.id == m_main.id; })) m_main = *now;
        return m_main;
    }

    // The panel's top in the window: the window's frame and menu bar above the bar of controls, both drawn by the
    // program; the frame's height is what the window is taller than its panes' layout says.
    int panelTop() { return chromeHeight() + kBarHeight; }
    int chromeHeight() {
        // The bar of controls begins with the first row that is white across the window (its title bar's rows are
        // striped, its menu bar grey).
        const XImage picture = m_x->capture(mainWindow());
        for (int y = 0; y < picture.height; ++y) {
            bool white = true;
            for (int x = 1; white && x + 1 < picture.width; ++x) white = picture.at(x, y) == 0xffffff;
            if (white) return y;
        }
        return 0;
    }

    std::vector<NodeBox> nodeBoxes() {
        const XWindow w = mainWindow();
        const XImage picture = m_x->capture(w);
        if (picture.width == 0) return {};
        return nodeBoxesIn(picture, 1, panelTop() + 1, w.width - kScrollBar, w.height - kScrollBar);
    }

    // Clicks at a point of the main window.
    void clickIn(int x, int y) {
        const XWindow w = mainWindow();
        m_x->click(w.x + x, w.y + y);
    }

    std::optional<XWindow> newWindow(const std::function<bool(const XWindow&)>& match) {
        const XWindow w = m_x->waitForWindow(
            [&](const XWindow& candidate) { return candidate.pid == m_routa->pid() && match(candidate); }, kWindowMs);
        if (w.id == 0) return std::nullopt;
        m_x->waitUntil([&] { return m_x->painted(w); }, kWindowMs);
        return w;
    }
    bool gone(const XWindow& window) {
        return m_x->waitUntil(
            [&] { return !windowOf(m_routa->pid(), [&](const XWindow& w) { return w.id == window.id; }); },
            kWindowMs);
    }
    // A window of the patchbay other than its main window and popups: a dialog, a selector, a list window.
    std::function<bool(const XWindow&)> otherThanMain() {
        return [id = m_main.id](const XWindow& w) { return w.id != id && !w.popup && w.title != "TarnRouta"; };
    }

    // Types a path into the file dialog that has the keyboard, replacing what it proposes, and takes it.
    void typePath(const XWindow& dialog, const std::string& path) {
        activate(dialog);
        m_x->pressKeys({kKeyControl, 'a'});
        m_x->typeText(path);
        m_x->typeKey(kKeyReturn);
    }

    // Ctrl+S on the document: an untitled one asks where (the file dialog), a titled one is written at once.
    bool save(const std::string& path) {
        const fs::file_time_type before = modified(path);
        activate(mainWindow());
        m_x->pressKeys({kKeyControl, 's'});
        if (auto dialog = newWindow(otherThanMain())) {
            typePath(*dialog, path);
            // A file that is there already is replaced when the person says so.
            if (auto replace = newWindow([&](const XWindow& w) { return otherThanMain()(w) && w.id != dialog->id; })) {
                m_x->typeKey(kKeyReturn);
            }
        }
        return waitForFileChange(fs::path(path).parent_path().string(), [&] { return modified(path) > before; },
                                 kWindowMs);
    }

    // The GUID of each colour a saved document gives its devices.
    static std::map<std::uint32_t, std::string> devicesByColour(const std::string& document) {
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

    // A turn of the wheel over the panel; false when nothing changed on screen (the panel's end was reached).
    bool turnWheel(int steps) {
        const XWindow w = mainWindow();
        const XImage picture = m_x->capture(w);
        m_x->wheel(w.x + w.width / 2, w.y + (panelTop() + w.height) / 2, steps);
        return m_x->waitUntil([&] { return m_x->capture(mainWindow()).pixels != picture.pixels; }, kWheelSettleMs);
    }
    void scrollToTop() {
        for (int turn = 0; turn < kMostWheelTurns && turnWheel(-kWheelTurnsAtOnce); ++turn) {
        }
    }
    void scrollToEnd() {
        for (int turn = 0; turn < kMostWheelTurns && turnWheel(kWheelTurnsAtOnce); ++turn) {
        }
    }

    // Scrolls the audio panel from its top to its end with the wheel, clicking each device's box (the computer's
    // has no attribute dialog) the first time it shows whole: its attribute dialog opens, and its Cancel button
    // closes it. The colours of the boxes clicked.
    std::set<std::uint32_t> clickEveryBox(const std::string& step, const std::map<std::uint32_t, std::string>& byColour) {
        std::set<std::uint32_t> clicked;
        scrollToTop();
        for (int turn = 0; turn < kMostWheelTurns; ++turn) {
            for (const NodeBox& box : deviceBoxes(byColour, "0")) {
                if (clicked.count(box.colour) != 0) continue;
                clickIn(box.iconX(), box.iconY());
                const std::optional<XWindow> dialog = newWindow(otherThanMain());
                EXPECT_TRUE(dialog.has_value()) << "no attribute dialog for the box at " << box.left << ","
                                                << box.top << " (" << std::hex << box.colour << ")";
                if (!dialog) continue;
                if (clicked.empty()) screenshot(step + "-attribute-dialog");
                clicked.insert(box.colour);
                closeAttributeDialog(*dialog, kCancelFromRight);
            }
            if (!turnWheel(1)) break;
        }
        screenshot(step + "-scrolled-to-the-end");
        return clicked;
    }

    // Clicks the audio attribute dialog's Cancel or OK button; true once the dialog has gone.
    bool closeAttributeDialog(const XWindow& dialog, int buttonFromRight) {
        m_x->click(dialog.x + dialog.width - buttonFromRight, dialog.y + dialog.height - kAudioAttributesHeight + kButtonsY);
        return gone(dialog);
    }

    // Picks a plug (the last row) of the plug selector window a click on a box's IN or OUT opened (not the one
    // given, opened before); the selector's id, 0 when none opened.
    std::uint32_t pickPlug(const std::string& step, std::uint32_t before) {
        const std::optional<XWindow> selector = newWindow([&](const XWindow& w) {
            return w.id != before && w.title == "TarnRouta" && !w.popup && w.width < kSelectorMostWidth;
        });
        if (!selector) return 0;
        screenshot(step);
        // The selector's rows lie at its bottom, below its title; its frame's title bar above them.
        m_x->click(selector->x + kSelectorRowX, selector->y + selector->height - kSelectorLastRowFromBottom);
        return selector->id;
    }

    // Connects an output of box `from` to an input of box `to` as the README says: a click on OUT, a plug picked,
    // a click on IN, a plug picked.
    bool connectThroughSelectors(const NodeBox& from, const NodeBox& to, const std::string& step) {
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

    // The boxes in view of devices other than the computer.
    std::vector<NodeBox> deviceBoxes(const std::map<std::uint32_t, std::string>& byColour, const std::string& computer) {
        std::vector<NodeBox> boxes;
        for (const NodeBox& box : nodeBoxes()) {
            if (byColour.count(box.colour) != 0 && byColour.at(box.colour) != computer) boxes.push_back(box);
        }
        return boxes;
    }

    // The devices of a document or a read-back, the computer left out: documents name it by GUID 0, the
    // read-back by its own.
    std::set<std::string> devicesOf(const Configuration& configuration) const {
        std::set<std::string> devices = configuration.devices;
        devices.erase("0");
        devices.erase(m_computer);
        return devices;
    }

    std::set<std::string> m_studio;
    std::string m_computer;
    std::optional<Process> m_daemon;
    std::optional<Process> m_routa;
    XWindow m_main;
};

TEST_F(PatchbayPerson, WorksTheBuiltInStudio) {
    m_studio = scenarioGuids(kStudioScenario);
    m_computer = scenarioComputer(kStudioScenario);
    ASSERT_GE(m_studio.size(), 8u);
    start("");
    if (HasFatalFailure()) return;
    screenshot("01-opened");

    // The document saved at once: its devices are the studio, and it says which colour each box has.
    const std::string first = m_home + "/first.tnc";
    ASSERT_TRUE(save(first)) << "Ctrl+S wrote no document:\n" << windowList() << readFile(m_journal);
    const std::map<std::uint32_t, std::string> byColour = devicesByColour(first);
    EXPECT_EQ(devicesOf(Configuration::of(first)), m_studio);
    ASSERT_EQ(byColour.size(), m_studio.size() + 1) << "the devices do not each have a colour of their own";
    screenshot("02-saved");

    // Every device's box, scrolled to and clicked.
    const std::set<std::uint32_t> clicked = clickEveryBox("03", byColour);
    std::set<std::string> reached;
    for (std::uint32_t colour : clicked) reached.insert(byColour.at(colour));
    EXPECT_EQ(reached, m_studio) << "boxes not reached: " << m_studio.size() - reached.size();

    // A device renamed in its attribute dialog: Apply gives the device the name.
    scrollToTop();
    const std::vector<NodeBox> devices = deviceBoxes(byColour, "0");
    ASSERT_FALSE(devices.empty()) << "no device in view at the panel's top";
    const std::string renamed = byColour.at(devices[0].colour);
    clickIn(devices[0].iconX(), devices[0].iconY());
    const std::optional<XWindow> dialog = newWindow(otherThanMain());
    ASSERT_TRUE(dialog.has_value()) << "no attribute dialog";
    m_x->click(dialog->x + kNicknameX, dialog->y + dialog->height - kAudioAttributesHeight + kNicknameY);
    ASSERT_TRUE(m_x->waitUntil([&] { return m_x->focus() == dialog->id; }, kWindowMs))
        << "the attribute dialog did not take the keyboard";
    // The name the field shows taken away as a person does it (End, then Backspace), the new one typed.
    m_x->typeKey(kKeyEnd);
    for (int i = 0; i < kLongestNickname; ++i) m_x->typeKey(kKeyBackSpace);
    m_x->typeText("booth");
    screenshot("04-nickname-typed");
    ASSERT_TRUE(closeAttributeDialog(*dialog, kOKFromRight)) << "OK did not close the attribute dialog";
    ASSERT_TRUE(save(first)) << "Ctrl+S did not write the document again";
    const Configuration saved = Configuration::of(first);
    EXPECT_EQ(saved.nicknames.count(renamed) != 0 ? saved.nicknames.at(renamed) : "", "booth");
    screenshot("04-renamed-saved");
}

TEST_F(PatchbayPerson, WorksTheLargeStudio) {
    m_studio = scenarioGuids(kLargeStudioScenario);
    m_computer = scenarioComputer(kLargeStudioScenario);
    ASSERT_GE(m_studio.size(), 60u) << kLargeStudioScenario;
    start(kLargeStudioScenario);
    if (HasFatalFailure()) return;
    screenshot("01-opened");
    const std::string first = m_home + "/large.tnc";
    ASSERT_TRUE(save(first)) << "Ctrl+S wrote no document:\n" << windowList() << readFile(m_journal);
    const std::map<std::uint32_t, std::string> byColour = devicesByColour(first);
    EXPECT_EQ(devicesOf(Configuration::of(first)), m_studio);
    ASSERT_EQ(byColour.size(), m_studio.size() + 1) << "the devices do not each have a colour of their own";

    // The panel's end: the boxes there are devices the top did not show; the last is clicked.
    scrollToTop();
    std::set<std::uint32_t> atTop;
    for (const NodeBox& box : nodeBoxes()) atTop.insert(box.colour);
    scrollToEnd();
    screenshot("02-scrolled-to-the-end");
    std::vector<NodeBox> atEnd;
    for (const NodeBox& box : deviceBoxes(byColour, "0")) {
        if (atTop.count(box.colour) == 0) atEnd.push_back(box);
    }
    ASSERT_GE(atEnd.size(), 2u) << "the wheel reached no devices beyond the panel's top";
    const NodeBox& last = atEnd.back();
    clickIn(last.iconX(), last.iconY());
    const std::optional<XWindow> dialog = newWindow(otherThanMain());
    ASSERT_TRUE(dialog.has_value()) << "no attribute dialog for the last box";
    screenshot("03-last-device-clicked");
    ASSERT_TRUE(closeAttributeDialog(*dialog, kCancelFromRight));

    // Two of those devices connected through the plug selectors, and applied.
    const std::string from = byColour.at(atEnd[0].colour);
    const std::string to = byColour.at(atEnd[1].colour);
    ASSERT_TRUE(connectThroughSelectors(atEnd[0], atEnd[1], "04")) << windowList();
    screenshot("04-connected");
    ASSERT_TRUE(save(first)) << "Ctrl+S did not write the document again";
    EXPECT_NE(Configuration::of(first).deviceLinks.count({from, to}), 0u)
        << "the document holds no connection from " << from << " to " << to;

    // Apply checks the document before it touches the network: the receiving device carries audio now, but its
    // word clock is not connected, and the alert names it; the network is not read back.
    const fs::file_time_type before = modified(m_handOff);
    const XWindow w = mainWindow();
    clickIn(w.width - kApplyFromRight, chromeHeight() + kApplyY);
    ASSERT_TRUE(m_x->waitUntil([&] { return saidByRouta("its word clock is not connected"); }, kApplyMs))
        << readFile(m_journal) << windowList();
    screenshot("05-apply-refused");
    EXPECT_EQ(modified(m_handOff), before) << "the refused Apply read the network back";
}

}  // namespace
