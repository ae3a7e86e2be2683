// Two programs on one studio, one after the other and both ways, as a person new to the suite met them on a
// live-broadcast truck (tests/studios/kept/live-broadcast-truck.json: the computer at S400, two studio KSVs told
// apart by nickname, "Stage Box" and "Commentary", a WV9, a QD4, a ZK16, an HB7 host board no plug-in drives, an
// S200 test node "Talkback" at the end of the chain, and another bus client's channels 0-2 and 600 units), under a
// private Xvfb with only the X server's XTEST mouse and keys:
// - the menu application at 96 kHz connects the QD4 and then the Stage Box and saves the configuration; the patchbay
//   opens it, shows a word-clock cable from the computer to each of them, applies it (both devices then follow the
//   computer's clock, as their registers say) and saves it again holding every clock link the file held;
// - the patchbay makes the WV9 the only master, draws QD4 OUT 1 -> ZK16 IN 1, applies, saves the document and a
//   template; the menu application on a fresh studio loads each of them at the first try, every device connected and
//   nothing told;
// - the menu application at 96 kHz connects the Talkback and the WV9, in either order: the second joins where the bus
//   has room for it, and is refused, named, for the bandwidth where it has not;
// - the patchbay opens a 48 kHz document on a network the menu application set to 96 kHz: the bar's Apply and
//   Network > Apply are offered alike, and withdrawn alike once applied;
// - the menu application on a device's clock joins the Stage Box and the WV9 and disconnects the Stage Box: the WV9
//   then clocks the computer, and the QD4 joined afterwards follows it.
// After each step the files (the saved documents, the hand-off file each program writes from the network it reads
// back), the daemon's network (its resource manager and the devices' registers) and the journal of what the
// programs told the person say what the step did. Every wait is on the X server, a file or a process, with a bound;
// nothing sleeps. Screenshots and logs stay in person-run/<suite>-<case> of the build folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "CouplaPerson.h"
#include "NodeViewIds.h"
#include "PPTypes.h"
#include "PatchbayPerson.h"
#include "RoutaAppCommands.h"
#include "RoutaCommandRecords.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

const std::string kTruck = TARN_BROADCAST_TRUCK_SCENARIO;

// The truck's devices as the files write their GUIDs and as the menu application's Devices menu names them.
struct TruckDevice {
    std::string guid;
    std::string menuName;
};
const TruckDevice kQD4{"4c7e1500000d1161", "QD4"};
const TruckDevice kWV9{"4c7e1500000f1161", "WV9"};
const TruckDevice kZK16{"4c7e15000a121161", "ZK16"};
const TruckDevice kStageBox{"4c7e15f000116001", "KSV Device (Stage Box)"};
const TruckDevice kCommentary{"4c7e15f000116002", "KSV Device (Commentary)"};
const TruckDevice kTalkback{"4c7e150000116101", "Talkback"};
// The devices a plug-in drives, which every program lists; the host board is listed by none.
const std::vector<TruckDevice> kDriven = {kQD4, kWV9, kZK16, kStageBox, kCommentary, kTalkback};
const std::string kHostBoard = "4c7e1500000b1161";

// How a device's registers tell its word clock: whether it follows a clock it is sent (a slave) rather than runs its
// own. The HB7 family says so in its output port's slave bit, the KSV by the sync source its sync group selects (1,
// the time stamps of a stream it receives).
struct ClockRegister {
    std::string guid;
    std::uint64_t address;
    std::uint32_t bytes;
    std::function<bool(const std::vector<std::uint8_t>&)> follows;
};
bool hb7Follows(const std::vector<std::uint8_t>& port) { return (port[0] & fwsim::hb7dev::kOutputPortSlave) != 0; }
bool ksvFollows(const std::vector<std::uint8_t>& selection) {
    constexpr std::uint8_t kReceivedStream = 1;
    return selection[0] == 0 && selection[1] == 0 && selection[2] == 0 && selection[3] == kReceivedStream;
}
const std::uint64_t kHB7OutputPort = fwsim::hb7dev::coreAddress(fwsim::hb7dev::kOutputPort.offset);
const std::uint64_t kKsvSyncSelection =
    fwsim::ksv::coreRegister(fwsim::ksv::syncGroupRegister(fwsim::ksv::kSyncGroupCurrentSel));
const ClockRegister kClocks[] = {
    {kQD4.guid, kHB7OutputPort, 1, hb7Follows},
    {kWV9.guid, kHB7OutputPort, 1, hb7Follows},
    {kZK16.guid, kHB7OutputPort, 1, hb7Follows},
    {kStageBox.guid, kKsvSyncSelection, 4, ksvFollows},
    {kCommentary.guid, kKsvSyncSelection, 4, ksvFollows},
};
// The WV9's word-clock byte with it the master.
constexpr std::uint8_t kWV9Master = 0x20;

using Links = std::set<std::pair<std::string, std::string>>;

std::string caseName() {
    std::string name = std::string(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "-" +
                       testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
        if (c == '/') c = '-';
    return name;
}

// The links of a kind between devices, the computer named "0" as documents name it (a read-back names it by its GUID).
Links linksOfType(const Configuration& configuration, const std::string& type, const std::string& computer) {
    Links links;
    const auto found = configuration.deviceLinksOfType.find(type);
    if (found == configuration.deviceLinksOfType.end()) return links;
    for (auto [from, to] : found->second) {
        if (from == computer) from = "0";
        if (to == computer) to = "0";
        links.insert({from, to});
    }
    return links;
}

// The plug links (pairs of plug locators) whose source plug is a clock output.
Links clockLinks(const std::string& file) {
    const std::string text = readFile(file);
    std::set<std::string> clockPlugs;
    for (std::size_t at = text.find("<TarnDevicePlug "); at != std::string::npos;
         at = text.find("<TarnDevicePlug ", at + 1)) {
        const std::string plug = text.substr(at, text.find('>', at) - at);
        if (plug.find("plugType=\"clock\"") == std::string::npos) continue;
        const std::size_t id = plug.find("uniqueStreamEndpointID=\"");
        if (id != std::string::npos) clockPlugs.insert(plug.substr(id + 24, plug.find('"', id + 24) - id - 24));
    }
    Links links;
    for (const auto& link : Configuration::of(file).links)
        if (clockPlugs.count(link.first) != 0) links.insert(link);
    return links;
}

// The sample rate a file gives the device; empty for none.
std::string rateOf(const Configuration& configuration, const TruckDevice& device) {
    const auto found = configuration.rates.find(device.guid);
    return found != configuration.rates.end() ? found->second : std::string();
}

std::string describe(const Links& links) {
    std::string text;
    for (const auto& [from, to] : links) text += from + " -> " + to + "\n";
    return text;
}

class TwoProgramsOnTheTruck : public ::testing::Test {
protected:
    TwoProgramsOnTheTruck()
        : m_person(std::string(TARN_PERSON_ARTIFACTS) + "/" + caseName()), m_coupla(m_person) {}

    void SetUp() override {
        if (Xvfb::program().empty()) GTEST_SKIP() << "Xvfb is not installed (`make deps` installs it): no run under X";
        becomeSubreaper();
        m_person.open();
        freshStudio();
    }
    void TearDown() override {
        if (!HasFailure()) return;
        m_person.screenshot("failed");
        std::cout << m_person.failureReport();
    }

    // The truck as it powers up, served by a daemon of its own; the devices every program lists (the host board,
    // which no plug-in drives, left out). A person new to the menu application: it has no last configuration to
    // restore.
    void freshStudio() {
        ASSERT_EQ(m_person.startDaemon(kTruck, kDriven.size()), "");
        m_person.m_studio.erase(kHostBoard);
        fs::remove(m_person.home() + "/Tarn/mainsave.tnc");
        fs::remove(m_person.home() + "/Tarn/backupsave.tnc");
    }

    // The boxes a picture of the main window shows, each by its colour, its device and its place, for a failure's
    // message.
    std::string shownBoxes(const XImage& picture, const std::map<std::uint32_t, std::string>& byColour) {
        std::ostringstream text;
        for (const NodeBox& box : m_person.nodeBoxesIn(picture)) {
            text << std::hex << box.colour << std::dec << " "
                 << (byColour.count(box.colour) != 0 ? byColour.at(box.colour) : "(no device)") << " at " << box.left
                 << "," << box.top << "; ";
        }
        text << "the document's colours:";
        for (const auto& [colour, guid] : byColour) text << " " << std::hex << colour << std::dec << " " << guid;
        return text.str();
    }

    std::string path(const std::string& name) { return m_person.home() + "/Tarn/" + name; }
    Configuration network() { return Configuration::of(m_person.handOff()); }
    // Whether the menu application wrote the hand-off file since the mark (writesSoFar).
    bool handedOffSince(std::size_t mark) { return m_person.writtenSince(m_person.handOff(), mark); }
    std::vector<std::string> toldByCoupla(std::size_t since = 0) { return m_person.toldBy(m_coupla.pid(), since); }

    // Whether the device is joined to the computer: a link each way between them.
    bool joined(const Configuration& c, const TruckDevice& device) {
        const Links links = linksOfType(c, "audio", m_person.m_computer);
        const Links midi = linksOfType(c, "midi", m_person.m_computer);
        const auto linked = [&](const std::pair<std::string, std::string>& link) {
            return links.count(link) != 0 || midi.count(link) != 0;
        };
        return linked({device.guid, "0"}) && linked({"0", device.guid});
    }
    bool unlinked(const Configuration& c, const TruckDevice& device) {
        for (const auto& [from, to] : c.deviceLinks)
            if (from == device.guid || to == device.guid) return false;
        return true;
    }

    // The menu application's Devices > the device > the item; the hand-off file then shows what done looks for, or
    // the person was told something.
    void chooseInCoupla(const TruckDevice& device, const std::string& item,
                        const std::function<bool(const Configuration&)>& done) {
        const std::size_t before = m_person.writesSoFar();
        const std::size_t since = m_person.journalLines();
        ASSERT_EQ(m_coupla.chooseDeviceItem(device.menuName, item), "");
        ASSERT_TRUE(m_person.x().waitUntil(
            [&] { return !toldByCoupla(since).empty() || (handedOffSince(before) && done(network())); },
            kApplyMs))
            << device.menuName << ": " << item << " did nothing, and nothing was told";
    }
    // "Connect to Mac": the device joined. "Disconnect": the device without links.
    void connectInCoupla(const TruckDevice& device) {
        chooseInCoupla(device, "Connect", [&](const Configuration& c) { return joined(c, device); });
    }
    void disconnectInCoupla(const TruckDevice& device) {
        chooseInCoupla(device, "Disconnect", [&](const Configuration& c) { return unlinked(c, device); });
    }

    // The menu application, started on the studio as it is, at the rate and clock source given connects the devices in
    // turn, nothing told, saves the configuration as the file named in the hand-off folder and quits; the file's path.
    std::string couplaSaves(int rate, const std::string& clockSource,
                            std::initializer_list<TruckDevice> devices, const std::string& name) {
        const std::string configuration = path(name);
        EXPECT_EQ(m_coupla.start(), "");
        EXPECT_EQ(m_coupla.setPreferences(rate, clockSource), "");
        for (const TruckDevice& device : devices) connectInCoupla(device);
        EXPECT_EQ(toldByCoupla(), std::vector<std::string>{}) << "the menu application told the person something";
        EXPECT_EQ(m_coupla.answerFileDialog('s', "Save configuration", configuration), "");
        EXPECT_TRUE(waitForFileChange(
            m_person.home() + "/Tarn",
            [&] { return readFile(configuration).find("</TarnConfiguration>") != std::string::npos; }, kWindowMs))
            << "the configuration was not saved";
        EXPECT_EQ(m_coupla.quit(), "");
        return configuration;
    }

    // The device's word clock as its registers say it: following a clock it is sent.
    bool followsAClock(const std::string& guid) {
        for (const ClockRegister& clock : kClocks) {
            if (clock.guid == guid)
                return clock.follows(deviceBytes(m_person.studioSocket(), std::stoull(guid, nullptr, 16),
                                                 clock.address, clock.bytes));
        }
        throw std::runtime_error("no clock register for " + guid);
    }
    std::uint8_t wv9ClockByte() {
        return deviceBytes(m_person.studioSocket(), std::stoull(kWV9.guid, nullptr, 16), kHB7OutputPort, 1)[0];
    }

    // The patchbay on the studio as it is: the WV9 made the only word-clock master (its box chosen by a click on its
    // body, Device > Make Only Master), QD4 OUT 1 -> ZK16 IN 1 drawn through the plug selectors (their first rows),
    // the selectors closed, Apply, the document saved (Ctrl+S) and, when a template is named, saved as a template
    // (File > Save As Template...); then Quit.
    void routaMakesTheDocument(const std::string& document, const std::string& templ) {
        ASSERT_EQ(m_person.startRouta(), "");
        ASSERT_TRUE(m_person.save(document)) << "Ctrl+S wrote no document:\n" << m_person.windowList();
        const std::map<std::uint32_t, std::string> byColour = PatchbayPerson::devicesByColour(document);
        std::optional<NodeBox> wv9 = m_person.scrollToBox(byColour, kWV9.guid);
        ASSERT_TRUE(wv9.has_value()) << "the WV9's box does not show";
        const PaneBox body = m_person.panes().freeBodySpot(*wv9);
        m_person.clickIn(body.centreX(), body.centreY());
        ASSERT_TRUE(m_person.chooseMenuItem(nodeview::cmd_Master)) << m_person.windowList();
        const std::optional<NodeBox> qd4 = m_person.scrollToBox(byColour, kQD4.guid);
        ASSERT_TRUE(qd4.has_value()) << "the QD4's box does not show";
        const std::optional<NodeBox> zk16 = m_person.boxOf(byColour, kZK16.guid);
        ASSERT_TRUE(zk16.has_value()) << "the ZK16's box does not show beside the QD4's";
        const std::optional<PatchbayPerson::PlugSelectors> selectors =
            m_person.connectThroughSelectors(*qd4, *zk16, "qd4-out-1-to-zk16-in-1", 0, 0);
        ASSERT_TRUE(selectors.has_value()) << m_person.windowList();
        ASSERT_TRUE(m_person.closeWithCloseBox(selectors->input));
        ASSERT_TRUE(m_person.closeWithCloseBox(selectors->output));
        m_person.screenshot("routa-edited");

        const std::size_t before = m_person.writesSoFar();
        m_person.clickApply();
        ASSERT_TRUE(m_person.handOffSays(
            before,
            [&](const Configuration& c) {
                return linksOfType(c, "audio", m_person.m_computer).count({kQD4.guid, kZK16.guid}) != 0;
            },
            kApplyMs))
            << "Apply did not connect QD4 OUT 1 to ZK16 IN 1";
        ASSERT_TRUE(m_person.settle("Apply"));
        EXPECT_EQ(m_person.toldByRouta(0), std::vector<std::string>{}) << "the patchbay told the person something";
        EXPECT_EQ(wv9ClockByte() & kWV9Master, kWV9Master) << "the WV9 is not the master";
        m_person.screenshot("routa-applied");

        ASSERT_TRUE(m_person.save(document)) << "Ctrl+S did not write the document again";
        if (!templ.empty()) {
            ASSERT_TRUE(m_person.saveThroughDialog([&] { m_person.chooseMenuItem(cmd_TemplateSave); }, templ))
                << "Save As Template... wrote no template:\n" << m_person.windowList();
        }
        ASSERT_EQ(m_person.quitRouta(), "");
        const Configuration saved = Configuration::of(document);
        ASSERT_EQ(linksOfType(saved, "audio", m_person.m_computer).count({kQD4.guid, kZK16.guid}), 1u)
            << "the document does not hold QD4 OUT 1 -> ZK16 IN 1";
        for (const TruckDevice& device : kDriven) EXPECT_EQ(rateOf(saved, device), "48000") << device.menuName;
    }

    PatchbayPerson m_person;  // the session, its daemon and the patchbay
    CouplaPerson m_coupla;
};

class CouplaThenRouta : public TwoProgramsOnTheTruck {};
class CouplaOnADevicesClock : public TwoProgramsOnTheTruck {};
class RoutaThenCoupla : public TwoProgramsOnTheTruck {};
class RoutaAfterCouplasRate : public TwoProgramsOnTheTruck {};

// The menu application at 96 kHz with nothing connected, the QD4 and then the Stage Box connected (a clock output of
// the computer made for each), File > Save configuration..., Quit. The patchbay opens the file: its word-clock panel
// shows a cable from the computer to each device; Apply (the bar's button) gives both devices the computer's clock;
// File > Save As... writes every clock link the file held, locator for locator.
TEST_F(CouplaThenRouta, KeepsEveryClockLinkOfTheConfigurationShownAppliedAndSaved) {
    ASSERT_EQ(m_coupla.start(), "");
    ASSERT_TRUE(network().links.empty()) << "the fresh studio has connections";
    ASSERT_EQ(m_coupla.setPreferences(96000), "");
    for (const TruckDevice& device : {kQD4, kStageBox}) connectInCoupla(device);
    m_person.screenshot("1-coupla-connected");
    ASSERT_EQ(toldByCoupla(), std::vector<std::string>{}) << "the menu application told the person something";
    const std::string configuration = path("truck96.tnc");
    ASSERT_EQ(m_coupla.answerFileDialog('s', "Save configuration", configuration), "");
    ASSERT_TRUE(waitForFileChange(
        m_person.home() + "/Tarn",
        [&] { return readFile(configuration).find("</TarnConfiguration>") != std::string::npos; }, kWindowMs))
        << "the configuration was not saved";
    ASSERT_EQ(m_coupla.quit(), "");
    const Configuration original = Configuration::of(configuration);
    const Links feeds = linksOfType(original, "clock", m_person.m_computer);
    ASSERT_EQ(feeds, (Links{{"0", kQD4.guid}, {"0", kStageBox.guid}}))
        << "the menu application's file does not hold a clock link from the computer to each device";
    const Links originalClockLinks = clockLinks(configuration);
    ASSERT_EQ(originalClockLinks.size(), 2u);
    EXPECT_EQ(rateOf(original, kQD4), "96000");

    // The patchbay opens it and shows its word-clock panel.
    ASSERT_EQ(m_person.startRouta(), "");
    const std::vector<std::uint32_t> withdrawn = m_person.applyButtonLook();
    ASSERT_TRUE(m_person.openFile(configuration)) << m_person.windowList();
    const XWindow opened = m_person.x().waitForWindow(
        [&](const XWindow& w) { return w.pid == m_person.routaPid() && w.title == "truck96.tnc"; }, kStartMs);
    ASSERT_NE(opened.id, 0u) << "the configuration did not open:\n" << m_person.windowList();
    m_person.takeAsMainWindow(opened);
    ASSERT_TRUE(m_person.chooseMenuItem(cmd_RoutaShowWordClock)) << m_person.windowList();
    m_person.scrollToTop();
    const XImage wordClock = m_person.picture();
    m_person.screenshot("2-routa-word-clock");

    // Apply, from the bar: the network read back holds both clock links, and each device follows a clock.
    EXPECT_TRUE(m_person.applyButtonLook() != withdrawn) << "the opened configuration does not offer Apply";
    const std::size_t before = m_person.writesSoFar();
    const std::size_t since = m_person.journalLines();
    m_person.clickApply();
    EXPECT_TRUE(m_person.handOffSays(
        before, [&](const Configuration& c) { return linksOfType(c, "clock", m_person.m_computer) == feeds; },
        kApplyMs))
        << "the network read back after Apply does not hold the file's clock links:\n"
        << describe(linksOfType(network(), "clock", m_person.m_computer));
    ASSERT_TRUE(m_person.settle("Apply"));
    m_person.screenshot("3-routa-applied");
    EXPECT_EQ(m_person.toldByRouta(since), std::vector<std::string>{}) << "Apply told the person something";
    EXPECT_TRUE(followsAClock(kQD4.guid)) << "the QD4 runs on its own clock";
    EXPECT_TRUE(followsAClock(kStageBox.guid)) << "the Stage Box runs on its own clock";

    // Save As: every clock link of the file, the same plugs at each end.
    const std::string again = path("truck96-again.tnc");
    ASSERT_TRUE(m_person.saveThroughDialog([&] { m_person.chooseMenuItem(cmd_SaveAs); }, again))
        << "Save As... wrote no document:\n" << m_person.windowList();
    const Links savedClockLinks = clockLinks(again);
    for (const auto& link : originalClockLinks) {
        EXPECT_EQ(savedClockLinks.count(link), 1u)
            << "Save As lost the clock link " << link.first << " -> " << link.second << "; it wrote:\n"
            << describe(savedClockLinks);
    }
    EXPECT_EQ(linksOfType(Configuration::of(again), "clock", m_person.m_computer), feeds);

    // The word-clock panel as it showed after Open: a cable in the computer's colour ends at each device's box.
    const std::map<std::uint32_t, std::string> byColour = PatchbayPerson::devicesByColour(again);
    std::optional<std::uint32_t> computerColour;
    for (const auto& [colour, guid] : byColour)
        if (guid == "0") computerColour = colour;
    ASSERT_TRUE(computerColour.has_value()) << "the saved document gives the computer no colour";
    const PaneBox panel = m_person.placesIn(wordClock).panel;
    for (const TruckDevice& device : {kQD4, kStageBox}) {
        std::optional<NodeBox> box;
        for (const auto& [colour, guid] : byColour)
            if (guid == device.guid) box = colourBounds(wordClock, colour, panel.left, panel.top, panel.right, panel.bottom);
        ASSERT_TRUE(box.has_value()) << device.menuName << "'s box is not in the word-clock panel's view; it shows "
                                     << shownBoxes(wordClock, byColour);
        EXPECT_TRUE(cableEndsAt(wordClock, *computerColour, *box))
            << "the word-clock panel shows no cable from the computer to " << device.menuName;
    }
    ASSERT_EQ(m_person.quitRouta(), "");
}

// The patchbay makes the document and its template on the truck at 48 kHz; the menu application, each time on a fresh
// studio with nothing connected, loads one of them: at the first try every device the file holds is connected, with
// nothing told, and the network holds what the file says (the same links between the same devices, the WV9 master).
TEST_F(RoutaThenCoupla, LoadsTheConfigurationAndTheTemplateWholeAtTheFirstTry) {
    const std::string document = m_person.home() + "/truck48.tnc";
    const std::string templ = m_person.home() + "/truck48.tnx";
    routaMakesTheDocument(document, templ);
    if (HasFatalFailure()) return;
    const Configuration saved = Configuration::of(document);

    struct Load {
        char key;
        const char* title;
        std::string file;
    };
    for (const Load& load : {Load{'l', "Load configuration", document}, Load{'t', "Load template", templ}}) {
        SCOPED_TRACE(load.title);
        freshStudio();
        ASSERT_EQ(m_coupla.start(), "");
        ASSERT_TRUE(network().links.empty()) << "the fresh studio has connections";
        const std::size_t before = m_person.writesSoFar();
        const std::size_t since = m_person.journalLines();
        ASSERT_EQ(m_coupla.answerFileDialog(load.key, load.title, load.file), "");
        const auto loadedWhole = [&](const Configuration& c) {
            for (const TruckDevice& device : kDriven)
                if (c.devices.count(device.guid) == 0 || unlinked(c, device)) return false;
            return true;
        };
        m_person.x().waitUntil(
            [&] { return !toldByCoupla(since).empty() || (handedOffSince(before) && loadedWhole(network())); },
            kApplyMs);
        ASSERT_TRUE(m_person.x().settled(m_coupla.menuBar(), kWindowMs));
        m_person.screenshot(std::string("coupla-") + load.title);
        EXPECT_EQ(toldByCoupla(since), std::vector<std::string>{}) << "the first load told the person something";
        const Configuration loaded = network();
        EXPECT_TRUE(loadedWhole(loaded)) << "not every device the file holds was connected";
        for (const char* type : {"audio", "midi", "clock"}) {
            EXPECT_EQ(linksOfType(loaded, type, m_person.m_computer), linksOfType(saved, type, "0"))
                << "the network's " << type << " links are not the file's";
        }
        EXPECT_EQ(wv9ClockByte() & kWV9Master, kWV9Master) << "the WV9 is not the master";
        ASSERT_EQ(m_coupla.quit(), "");
    }
}

// The patchbay makes a 48 kHz document; the menu application sets the network to 96 kHz (Preferences) and quits; the
// patchbay, started again, shows the document of the live network, which the network holds: the bar's Apply and
// Network > Apply withdrawn. It opens the document, which the network does not hold: both are offered, each looking
// otherwise than before. The bar's Apply loads it (the devices back at 48 kHz with the document's links), after
// which both look withdrawn again.
TEST_F(RoutaAfterCouplasRate, OffersApplyAlikeInTheBarAndTheMenuForA48kHzDocumentOnA96kHzNetwork) {
    const std::string document = m_person.home() + "/truck48.tnc";
    routaMakesTheDocument(document, {});
    if (HasFatalFailure()) return;
    ASSERT_EQ(m_coupla.start(), "");
    ASSERT_EQ(m_coupla.setPreferences(96000), "");
    ASSERT_EQ(m_coupla.quit(), "");

    ASSERT_EQ(m_person.startRouta(), "");
    const Configuration live = Configuration::of(m_person.readBack());
    ASSERT_EQ(rateOf(live, kQD4), "96000") << "the network does not run at 96 kHz";
    const std::vector<std::uint32_t> barWithdrawn = m_person.applyButtonLook();
    const std::vector<std::uint32_t> menuWithdrawn = m_person.menuItemLook(cmd_RoutaApply);
    ASSERT_FALSE(menuWithdrawn.empty());
    ASSERT_TRUE(m_person.openFile(document)) << m_person.windowList();
    const XWindow opened = m_person.x().waitForWindow(
        [&](const XWindow& w) { return w.pid == m_person.routaPid() && w.title == "truck48.tnc"; }, kStartMs);
    ASSERT_NE(opened.id, 0u) << "the document did not open:\n" << m_person.windowList();
    m_person.takeAsMainWindow(opened);
    m_person.screenshot("opened-48k-on-96k");
    EXPECT_TRUE(m_person.applyButtonLook() != barWithdrawn)
        << "the bar's Apply looks as it did for the document the network holds";
    EXPECT_TRUE(m_person.menuItemLook(cmd_RoutaApply) != menuWithdrawn)
        << "Network > Apply looks as it did for the document the network holds";

    const std::size_t before = m_person.writesSoFar();
    m_person.clickApply();
    EXPECT_TRUE(m_person.handOffSays(
        before,
        [&](const Configuration& c) {
            return rateOf(c, kQD4) == "48000" &&
                   linksOfType(c, "audio", m_person.m_computer).count({kQD4.guid, kZK16.guid}) != 0;
        },
        kApplyMs))
        << "the bar's Apply did not load the document";
    ASSERT_TRUE(m_person.settle("Apply"));
    m_person.screenshot("applied");
    EXPECT_TRUE(m_person.applyButtonLook() == barWithdrawn)
        << "the bar's Apply does not look as it did for the document the network held";
    EXPECT_TRUE(m_person.menuItemLook(cmd_RoutaApply) == menuWithdrawn)
        << "Network > Apply does not look as it did for the document the network held";
    ASSERT_EQ(m_person.quitRouta(), "");
}

// The menu application at 48 kHz on a device's clock (External) joins the Stage Box and then the WV9: the Stage Box
// clocks the computer and the WV9 follows it. Disconnecting the Stage Box leaves neither without a clock: the WV9,
// joined next, clocks the computer (its registers say it is the master), and the QD4 joined afterwards follows the
// WV9 (its registers say it follows a clock), with nothing told.
TEST_F(CouplaOnADevicesClock, TheNextDeviceJoinedClocksTheOthersWhenTheFirstIsDisconnected) {
    ASSERT_EQ(m_coupla.start(), "");
    ASSERT_EQ(m_coupla.setPreferences(48000, "External"), "");
    connectInCoupla(kStageBox);
    connectInCoupla(kWV9);
    ASSERT_EQ(toldByCoupla(), std::vector<std::string>{}) << "the joins told the person something";
    const auto clocks = [&] { return linksOfType(network(), "clock", m_person.m_computer); };
    ASSERT_EQ(clocks(), (Links{{kStageBox.guid, "0"}, {kStageBox.guid, kWV9.guid}})) << describe(clocks());

    disconnectInCoupla(kStageBox);
    ASSERT_TRUE(m_person.x().settled(m_coupla.menuBar(), kWindowMs));
    m_person.screenshot("stage-box-disconnected");
    EXPECT_EQ(toldByCoupla(), std::vector<std::string>{}) << "the disconnection told the person something";
    EXPECT_EQ(clocks(), (Links{{kWV9.guid, "0"}})) << describe(clocks());
    EXPECT_EQ(wv9ClockByte() & kWV9Master, kWV9Master) << "the WV9 is not the master";

    connectInCoupla(kQD4);
    ASSERT_TRUE(m_person.x().settled(m_coupla.menuBar(), kWindowMs));
    EXPECT_EQ(toldByCoupla(), std::vector<std::string>{}) << "the QD4's join told the person something";
    EXPECT_EQ(clocks(), (Links{{kWV9.guid, "0"}, {kWV9.guid, kQD4.guid}})) << describe(clocks());
    EXPECT_TRUE(followsAClock(kQD4.guid)) << "the QD4 runs on its own clock";
    ASSERT_EQ(m_coupla.quit(), "");
}

// The menu application at 48 kHz on a device's clock (External: the QD4, first in its list) connects the QD4, the WV9
// and the Stage Box and saves the configuration. The patchbay applies it and quits: the devices go on sending, and
// the daemon leaves what their streams hold taken. Started again on the same daemon, the patchbay applies the same
// file: what the devices hold goes back when Apply disconnects them, so it is counted once, and the load makes every
// link again, nothing told.
TEST_F(CouplaThenRouta, ThePatchbayStartedAgainAppliesTheConfigurationItsLastRunApplied) {
    const std::string configuration = couplaSaves(48000, "External", {kQD4, kWV9, kStageBox}, "truck48-external.tnc");
    if (HasFailure()) return;
    const Configuration original = Configuration::of(configuration);

    for (const char* run : {"first", "second"}) {
        SCOPED_TRACE(std::string("the patchbay's ") + run + " run");
        ASSERT_EQ(m_person.startRouta(), "");
        const std::vector<std::uint32_t> withdrawn = m_person.applyButtonLook();
        ASSERT_TRUE(m_person.openFile(configuration)) << m_person.windowList();
        const XWindow opened = m_person.x().waitForWindow(
            [&](const XWindow& w) { return w.pid == m_person.routaPid() && w.title == "truck48-external.tnc"; },
            kStartMs);
        ASSERT_NE(opened.id, 0u) << "the configuration did not open:\n" << m_person.windowList();
        m_person.takeAsMainWindow(opened);
        ASSERT_TRUE(m_person.applyButtonLook() != withdrawn) << "the opened configuration does not offer Apply";
        const std::size_t before = m_person.writesSoFar();
        const std::size_t since = m_person.journalLines();
        m_person.clickApply();
        EXPECT_TRUE(m_person.handOffSays(
            before, [&](const Configuration& c) { return c.links.size() == original.links.size(); }, kApplyMs))
            << "the network read back after Apply holds " << network().links.size() << " links of the file's "
            << original.links.size();
        ASSERT_TRUE(m_person.settle("Apply"));
        m_person.screenshot(std::string("routa-applied-") + run);
        EXPECT_EQ(m_person.toldByRouta(since), std::vector<std::string>{}) << "Apply told the person something";
        for (const char* type : {"audio", "midi", "clock"}) {
            EXPECT_EQ(linksOfType(network(), type, m_person.m_computer), linksOfType(original, type, m_person.m_computer))
                << "the network's " << type << " links are not the file's";
        }
        // The document, read back unlike the menu application's file, is kept as the patchbay's own before it quits.
        ASSERT_TRUE(m_person.saveThroughDialog([&] { m_person.chooseMenuItem(cmd_SaveAs); },
                                               path(std::string("truck48-applied-") + run + ".tnc")))
            << "Save As... wrote no document:\n" << m_person.windowList();
        ASSERT_EQ(m_person.quitRouta(), "");
    }
}

// The menu application at 96 kHz, nothing connected, its clock source the computer's or a device's (External), joins
// the Talkback (the S200 node) and the WV9 in either order: the first joins; the second joins where the bus has room
// for it, and is refused where it has not, in a window that names it and says so (never an internal error), the
// first still joined and the bus's resources as they were before the attempt. The WV9 first leaves room for the
// Talkback; the Talkback first has the bus run at S200, where the WV9's streams and the computer's for it need more
// than is left beside the other client's 600 units: the WV9's own streams still fit there, and the computer's streams
// for it, started last, are the ones that find no room, so the window names the computer.
struct JoinOrder {
    const char* name;
    const char* clockSource;
    TruckDevice first;
    TruckDevice second;
    bool secondJoins;
};

class CouplaAt96kHz : public TwoProgramsOnTheTruck, public testing::WithParamInterface<JoinOrder> {};

TEST_P(CouplaAt96kHz, JoinsTheTalkbackAndTheWV9WhereTheBusHasRoomAndElseSaysSo) {
    const JoinOrder& order = GetParam();
    ASSERT_EQ(m_coupla.start(), "");
    ASSERT_EQ(m_coupla.setPreferences(96000, order.clockSource), "");
    connectInCoupla(order.first);
    ASSERT_EQ(toldByCoupla(), std::vector<std::string>{}) << order.first.menuName << " alone was refused";
    const std::vector<std::uint32_t> resources = NetworkSnapshot::of(m_person.studioSocket()).resources();
    const std::size_t since = m_person.journalLines();
    connectInCoupla(order.second);
    ASSERT_TRUE(m_person.x().settled(m_coupla.menuBar(), kWindowMs));
    m_person.screenshot("second-joined-or-refused");
    const Configuration now = network();
    EXPECT_TRUE(joined(now, order.first)) << order.first.menuName << " lost its links";
    if (order.secondJoins) {
        EXPECT_EQ(toldByCoupla(since), std::vector<std::string>{}) << order.second.menuName << " was refused";
        EXPECT_TRUE(joined(now, order.second)) << order.second.menuName << " did not join";
        return;
    }
    const std::string name = order.second.menuName;
    EXPECT_EQ(toldByCoupla(since),
              std::vector<std::string>{"Errors connecting device " + name +
                                       ": Device 'Streaming Driver (Tarn Driver)' /  Insufficient isochronous channels "
                                       "or bus bandwidth."});
    EXPECT_TRUE(unlinked(now, order.second)) << "the refused " << name << " kept links";
    EXPECT_EQ(NetworkSnapshot::of(m_person.studioSocket()).resources(), resources)
        << "the refused join changed the bus's resources";
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, CouplaAt96kHz,
                         testing::Values(JoinOrder{"TalkbackFirst", "Internal (Mac)", kTalkback, kWV9, false},
                                         JoinOrder{"WV9First", "Internal (Mac)", kWV9, kTalkback, true},
                                         JoinOrder{"TalkbackFirstOnAnExternalClock", "External", kTalkback, kWV9, false},
                                         JoinOrder{"WV9FirstOnAnExternalClock", "External", kWV9, kTalkback, true}),
                         [](const testing::TestParamInfo<JoinOrder>& param) { return param.param.name; });

}  // namespace
