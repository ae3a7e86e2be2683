// The whole suite on one studio, as a person meets it: the simulator daemon serving the built-in studio, the
// connection manager started on it with real windows on a private Xvfb, restoring the configuration that fits the
// studio; the menu application launched from it, keeping the studio connected, its keys working with no click on
// its menu bar (which takes the keyboard as it shows and gets it back from a warning), connecting devices one by one
// (the VTR08 refused beside the QD4 and the RJ6, the bus's bandwidth spent, in a window that names it), disconnecting
// one, changing a device's name in its property dialog (a name longer than the device keeps refused with a message
// first, the dialog staying for a shorter one), and quitting; the manager taking the network back and the
// patchbay reading it; a change to 96 kHz that leaves the VTR08 out and says so; a second manager that cannot work and says
// why. A person's clicks and keys reach the programs through the X server's XTEST extension, menu items are
// picked by typing their text, and controls are clicked where the forms the programs load put them. The network
// each program leaves in its hand-off files in "$HOME/Tarn", and what each told the person (the journal
// TARN_ALERT_JOURNAL names), are checked after every step; a screenshot of each step is kept in the build folder
// (TARN_STUDIO_ARTIFACTS), and a failed run prints the journal and the logs' last lines.
//
// Every wait is on a condition (a window on screen or gone, a ping the program answers, a file written, a process
// ended, a line of output) with a bound; nothing sleeps, and nothing a person does is done twice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "CouplaPerson.h"
#include "ManagerPerson.h"
#include "StudioBounds.h"
#include "StudioFixture.h"
#include "StudioHandOff.h"
#include "StudioProcesses.h"
#include "UiForm.h"
#include "XServer.h"

namespace fs = std::filesystem;
using namespace studiotest;

namespace {

const std::string kStage = TARN_STUDIO_STAGE_DIR;
// The forms the programs load: the manager's sample-rate window, and the QD4's property dialog (built from its
// form, compiled into the plug-in).
const std::string kRateForm = kStage + "/Applications/Tarn Tools/TarnManager.app/Contents/Resources/Dialog.nib/FSDialog.ui";
const std::string kQD4Form = std::string(TARN_STUDIO_SOURCE_DIR) + "/guiplugins/qd4/QD4PropertiesDialog.ui";
// The menu application's warning window, built from its form.
const std::string kWarningForm = std::string(TARN_STUDIO_SOURCE_DIR) + "/coupla/WarningsDialog.ui";

class StudioEndToEnd : public StudioFixture {
protected:
    StudioEndToEnd() : StudioFixture(TARN_STUDIO_ARTIFACTS), m_person(*this) {}

    // Clicks a widget of a window where its form puts it.
    void clickWidget(const XWindow& window, const UiForm& form, const std::string& widget) {
        const PaneBox box = form.widget(widget);
        m_x->click(window.x + box.centreX(), window.y + box.centreY());
    }

    // A person loads two files that the network cannot take through the menu application's File menu: a text that
    // is not a configuration, and the studio's own configuration with one device's GUID changed. Each is refused
    // before the network is touched, with a window that names the file and says why (the menu application's trace
    // keeps what the window said), and the hand-off file stays as the menu application wrote it. The menu
    // application runs on a system root of its own, the stage's but for the application properties: the File
    // menu on and the trace kept.
    void refuseFilesInTheMenuApplication(const std::set<std::string>& studio) {
        // The staged system with the File menu on and the programs' trace kept: a root of its own whose folders are
        // the stage's, but for the application properties.
        const std::string root = m_folder.path() + "/root";
        const std::string tarn = "/Library/Application Support/Tarn";
        fs::create_directories(root + tarn + "/AppConfig");
        for (const char* top : {"/Applications", "/System"}) fs::create_directory_symlink(kStage + top, root + top);
        for (const fs::directory_entry& entry : fs::directory_iterator(kStage + tarn)) {
            if (entry.path().filename() != "AppConfig")
                fs::create_directory_symlink(entry.path(), root + tarn + "/" + entry.path().filename().string());
        }
        std::ofstream(root + tarn + "/AppConfig/ApplicationProperties.tnp")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ApplicationProperties>\n"
               " <PersistenceEnabled>1</PersistenceEnabled>\n <EnableConsoleDebugOutput>1</EnableConsoleDebugOutput>\n"
               " <FileOperationsEnabled>1</FileOperationsEnabled>\n</ApplicationProperties>\n";
        std::vector<std::string> environment = programEnvironment();
        for (std::string& variable : environment)
            if (variable.rfind("TARN_SYSTEM_ROOT=", 0) == 0) variable = "TARN_SYSTEM_ROOT=" + root;

        // It restores the last configuration and writes the hand-off file from the network it then has.
        const std::size_t before = writesSoFar();
        Process coupla({kCoupla}, environment, log("TarnCoupla-files"));
        const XWindow menuBar = m_x->waitForWindow(
            [&](const XWindow& w) { return w.pid == coupla.pid() && w.title == "TarnCoupla"; }, kStartMs);
        ASSERT_NE(menuBar.id, 0u) << "the menu application's menu bar never showed";
        ASSERT_TRUE(handOffSays(before, [&](const Configuration& c) { return c.devices == studio; }, kRestoreMs))
            << "the menu application's network is not the studio";
        const std::string handOff = readFile(m_handOff);

        // The menu application's own last configuration naming a device that is not on the bus. (The hand-off file
        // will not do: it shows the idle devices at their own rates, and mixed rates are refused before the
        // devices are looked for.)
        const std::string lastConfiguration = m_home + "/Tarn/mainsave.tnc";
        const std::string moved = Configuration::of(lastConfiguration).deviceOfModel("QD4");
        ASSERT_FALSE(moved.empty()) << "the last configuration holds no QD4";
        std::string movedText = readFile(lastConfiguration);
        for (std::size_t at = movedText.find("\"" + moved + "\""); at != std::string::npos;
             at = movedText.find("\"" + moved + "\"", at + 1))
            movedText.replace(at + 1, moved.size(), "4c7e1500deadbeef");
        // Named as a person names files: when the second is asked for, the dialog proposes the first, a long name,
        // and the name typed replaces it whole.
        const std::string notes = "notes from the tuesday session.tnc";
        std::ofstream(m_home + "/Tarn/" + notes) << "These are my notes, not a configuration.\n";
        std::ofstream(m_home + "/Tarn/moved.tnc") << movedText;

        struct Refused {
            std::string file;
            std::vector<std::string> said;  // what the window says, beside the file's path
        };
        const Refused refused[] = {
            {notes, {"File operation failed.", "The file cannot be used: it is not well-formed XML"}},
            {"moved.tnc",
             {"Devices in template or saved state not available whilst restoring.", "Not on the network: ",
              "(GUID 4c7e1500deadbeef)."}},
        };
        for (const Refused& file : refused) {
            SCOPED_TRACE(file.file);
            // File > "Load configuration..." by its key, Ctrl+L; the file's name typed into the dialog, which opens in
            // HOME/Tarn.
            ASSERT_TRUE(activate(menuBar)) << "the menu application's menu bar did not take the keyboard";
            m_x->pressKeys({kKeyControl, 'l'});
            const XWindow dialog = m_x->waitForWindow(
                [&](const XWindow& w) { return w.pid == coupla.pid() && w.title == "Load configuration"; }, kWindowMs);
            ASSERT_NE(dialog.id, 0u) << "the file dialog did not open";
            ASSERT_TRUE(m_x->shown(dialog, kWindowMs)) << "the file dialog was not drawn";
            // The dialog proposes the file chosen last: the name typed over it is the one the program then names.
            ASSERT_TRUE(nameFileIn(dialog, file.file)) << "the file dialog did not take the keyboard";
            const auto isFailure = [&](const XWindow& w) {
                return w.pid == coupla.pid() && w.title == "Load configuration failed";
            };
            const XWindow failure = m_x->waitForWindow(isFailure, kWindowMs);
            ASSERT_NE(failure.id, 0u) << "no load-failure window for " << file.file << ":\n" << windowList();
            const std::string path = m_home + "/Tarn/" + file.file;
            ASSERT_TRUE(m_x->waitUntil(
                [&] { return readFile(log("TarnCoupla-files")).find("file path:\n" + path) != std::string::npos; }, kWindowMs))
                << "the menu application's trace does not name " << path;
            const std::string trace = readFile(log("TarnCoupla-files"));
            const std::string said = trace.substr(trace.rfind("file path:\n" + path));
            for (const std::string& words : file.said) EXPECT_NE(said.find(words), std::string::npos) << words << "\n" << said;
            EXPECT_EQ(readFile(m_handOff), handOff) << "the refused load changed the network";
            screenshot("5-TarnCoupla-refused-" + file.file);
            // Closed as a person closes it, before the next file.
            m_x->askToClose(failure);
            ASSERT_TRUE(m_x->waitUntil([&] { return !windowOf(coupla.pid(), isFailure).has_value(); }, kWindowMs));
        }

        m_x->askToClose(menuBar);
        EXPECT_EQ(coupla.waitForExit(kWindowMs), 0);
    }

    ManagerPerson m_person;
};

TEST_F(StudioEndToEnd, APersonsPathThroughTheSuiteOnOneStudio) {
    ASSERT_EQ(m_person.startDaemon(), "");
    const std::set<std::string>& studio = m_person.studio();
    ASSERT_EQ(m_person.prepareUser(), "");

    // 1. The manager restores the preset that fits the studio behind its progress window, keeps the preset and the
    // device it was restored from in the preferences, and tells the person nothing.
    ASSERT_EQ(m_person.startManager(), "");
    const pid_t managerPid = m_person.manager().pid();
    ASSERT_EQ(m_person.restoredAtStart(), "");
    const Configuration restored = Configuration::of(m_handOff);
    screenshot("1-TarnManager-restored");
    EXPECT_EQ(toldBy(managerPid), std::vector<std::string>{}) << "the connection manager told the person something";

    // 2. "Open TarnCoupla": the manager gives the network up and launches the menu application, which starts from
    // a clean network and restores its last configuration: the studio is connected as the manager left it.
    const std::size_t beforeCoupla = writesSoFar();
    ManagerPerson::Launch launch = m_person.open("Open TarnC", kCoupla);
    ASSERT_EQ(launch.failure, "");
    CouplaPerson couplaPerson(*this);
    couplaPerson.take(std::move(*launch.program), launch.window);
    Process* coupla = &couplaPerson.program();
    EXPECT_TRUE(
        handOffSays(beforeCoupla, [&](const Configuration& c) { return c.links == restored.links; }, kRestoreMs))
        << "the menu application did not keep the studio connected: " << Configuration::of(m_handOff).links.size()
        << " connections instead of " << restored.links.size();
    EXPECT_EQ(Configuration::of(m_handOff).devices, studio);
    screenshot("2-TarnCoupla-restored");

    // 3. A device connected to the computer, as the menu application connects one: the network taken apart
    // ("Disconnect all", Ctrl+D), then the QD4 connected to the computer through its submenu ("Connect to Mac");
    // then its property dialog gives it a name.
    const std::string qd4 = restored.deviceOfModel("QD4");
    const std::string computer = restored.deviceOfModel("Streaming Driver");
    ASSERT_FALSE(qd4.empty());
    std::size_t before = writesSoFar();
    ASSERT_TRUE(couplaPerson.hasTheKeyboard()) << "the menu application's menu bar did not take the keyboard as it showed";
    m_x->pressKeys({kKeyControl, 'd'});
    EXPECT_TRUE(handOffSays(before, [](const Configuration& c) { return c.links.empty(); }, kStartMs))
        << "Disconnect all left connections";
    before = writesSoFar();
    ASSERT_EQ(couplaPerson.chooseDeviceItem("qd4", "connect"), "");
    EXPECT_TRUE(handOffSays(
        before,
        [&](const Configuration& c) {
            return c.deviceLinks.count({qd4, computer}) != 0 && c.deviceLinks.count({computer, qd4}) != 0;
        },
        kStartMs))
        << "the QD4 was not connected to the computer";
    // The RJ6 joins beside it; the VTR08 cannot (it has the bus run at S200, and the bandwidth runs out for the
    // computer's streams, which start last): a warning window names it, names the computer as the one whose streams
    // found no room and says why, and the two connected before keep their links. Its Close button closes it. Then the RJ6 is disconnected through its submenu ("Disconnect"): the QD4 stays connected.
    const std::string rj6 = restored.deviceOfModel("RJ6");
    const std::string vtr08 = restored.deviceOfModel("VTR08");
    ASSERT_FALSE(rj6.empty());
    ASSERT_FALSE(vtr08.empty());
    const auto linked = [&](const Configuration& c, const std::string& device) {
        return c.deviceLinks.count({device, computer}) != 0 && c.deviceLinks.count({computer, device}) != 0;
    };
    const auto unlinked = [&](const Configuration& c, const std::string& device) {
        for (const auto& [from, to] : c.deviceLinks)
            if (from == device || to == device) return false;
        return true;
    };
    before = writesSoFar();
    ASSERT_EQ(couplaPerson.chooseDeviceItem("rj6", "connect"), "");
    EXPECT_TRUE(handOffSays(
        before, [&](const Configuration& c) { return linked(c, qd4) && linked(c, rj6); }, kStartMs))
        << "the RJ6 was not connected to the computer beside the QD4";
    const std::size_t since = journalLines();
    ASSERT_EQ(couplaPerson.chooseDeviceItem("vtr08", "connect"), "");
    const auto isRefusal = [&](const XWindow& w) {
        return w.pid == coupla->pid() && w.title == "Errors connecting device VTR08";
    };
    const XWindow refusal = m_x->waitForWindow(isRefusal, kWindowMs);
    ASSERT_NE(refusal.id, 0u) << "no window says the VTR08 could not join:\n" << windowList();
    ASSERT_TRUE(m_x->shown(refusal, kWindowMs)) << "the menu application did not draw its warning window";
    screenshot("3-TarnCoupla-VTR08-refused");
    // The window's message, and its detail after a line break, as the journal keeps them.
    EXPECT_TRUE(m_x->waitUntil([&] { return !toldBy(coupla->pid(), since).empty(); }, kWindowMs));
    EXPECT_EQ(toldBy(coupla->pid(), since),
              std::vector<std::string>{"Errors connecting device VTR08: Device 'Streaming Driver (Tarn Driver)' /  "
                                       "Insufficient isochronous channels or bus bandwidth."});
    const Configuration afterRefusal = Configuration::of(m_handOff);
    EXPECT_TRUE(linked(afterRefusal, qd4) && linked(afterRefusal, rj6)) << "the refused VTR08 took the others' links";
    EXPECT_TRUE(unlinked(afterRefusal, vtr08)) << "the refused VTR08 kept links";
    const UiForm warningForm(kWarningForm);
    clickWidget(refusal, warningForm, "closeButton");
    EXPECT_TRUE(m_x->waitUntil([&] { return !windowOf(coupla->pid(), isRefusal).has_value(); }, kWindowMs))
        << "Close did not close the warning window";
    // The keyboard goes back to the menu bar with no click: the keys after the warning reach the program.
    ASSERT_TRUE(couplaPerson.hasTheKeyboard()) << "the closed warning did not give the keyboard back to the menu bar (the X "
                                         << "focus is on window " << m_x->focus() << "):\n" << windowList();
    const std::size_t sinceRefusal = journalLines();
    before = writesSoFar();
    ASSERT_EQ(couplaPerson.chooseDeviceItem("rj6", "disconnect"), "");
    EXPECT_TRUE(handOffSays(
        before, [&](const Configuration& c) { return linked(c, qd4) && unlinked(c, rj6); }, kStartMs))
        << "disconnecting the RJ6 did not leave the QD4 alone connected";
    ASSERT_EQ(couplaPerson.chooseDeviceItem("qd4", "properties"), "");
    const UiForm qd4Form(kQD4Form);
    const XWindow dialog = m_x->waitForWindow(
        [&](const XWindow& w) { return w.pid == coupla->pid() && w.title == "QD4 Properties"; }, kWindowMs);
    ASSERT_NE(dialog.id, 0u) << "the QD4's property dialog never showed";
    ASSERT_TRUE(m_x->shown(dialog, kWindowMs)) << "the menu application did not draw the property dialog";
    screenshot("3-TarnCoupla-QD4-properties");
    clickWidget(dialog, qd4Form, "deviceName");
    ASSERT_TRUE(m_x->waitUntil([&] { return m_x->focus() == dialog.id; }, kWindowMs))
        << "the property dialog did not take the keyboard";
    // A name of 31 characters that takes 36 bytes of UTF-8, more than the QD4 keeps: Close (Return) refuses it with
    // a message before anything is written, and the dialog stays for a shorter one.
    const std::string tooLong = "B\xC3\xBChne S\xC3\xBC" "d \xE2\x80\x93 Orgel Empore L\xC3\xBC" "fter";
    m_x->pressKeys({kKeyControl, 'a'});
    m_x->typeText(tooLong);
    m_x->typeKey(kKeyReturn);
    const auto isNameRefusal = [&](const XWindow& w) { return w.pid == coupla->pid() && w.title == "Name"; };
    const XWindow nameRefusal = m_x->waitForWindow(isNameRefusal, kWindowMs);
    ASSERT_NE(nameRefusal.id, 0u) << "no message refused a name the QD4 cannot keep:\n" << windowList();
    screenshot("3-TarnCoupla-QD4-name-too-long");
    EXPECT_EQ(toldBy(coupla->pid(), sinceRefusal),
              std::vector<std::string>{"Name: The name \"" + tooLong +
                                       "\" takes 36 bytes, and the device keeps 31: it would be cut on the device. "
                                       "Shorten it, then click Close."});
    ASSERT_TRUE(activate(nameRefusal)) << "the message did not take the keyboard";
    m_x->typeKey(kKeyReturn);
    EXPECT_TRUE(m_x->waitUntil([&] { return !windowOf(coupla->pid(), isNameRefusal).has_value(); }, kWindowMs))
        << "Return did not acknowledge the message";
    const auto isDialog = [&](const XWindow& w) { return w.id == dialog.id; };
    ASSERT_TRUE(windowOf(coupla->pid(), isDialog).has_value()) << "the property dialog closed on a refused name";
    const std::size_t sinceNameRefusal = journalLines();
    clickWidget(dialog, qd4Form, "deviceName");
    ASSERT_TRUE(m_x->waitUntil([&] { return m_x->focus() == dialog.id; }, kWindowMs))
        << "the property dialog did not take the keyboard back";
    m_x->pressKeys({kKeyControl, 'a'});
    m_x->typeText("booth");
    m_x->typeKey(kKeyReturn);  // Close, the dialog's default button, which writes the name
    EXPECT_TRUE(m_x->waitUntil([&] { return !windowOf(coupla->pid(), isDialog).has_value(); }, kWindowMs))
        << "the property dialog did not close";
    EXPECT_EQ(toldBy(coupla->pid(), sinceNameRefusal), std::vector<std::string>{});

    // 4. Quit (Ctrl+Q): the menu application keeps its connections as the last configuration, named device and
    // all, takes them down and empties its hand-off file.
    // The property dialog, a window of the device's plug-in, gives the keyboard back to the menu bar as it closes,
    // as a warning does: the keys work without a click.
    const pid_t couplaPid = coupla->pid();
    ASSERT_TRUE(couplaPerson.hasTheKeyboard()) << "the menu bar did not get the keyboard back from the property dialog";
    m_x->pressKeys({kKeyControl, 'q'});
    ASSERT_EQ(coupla->waitForExit(kWindowMs), 0) << "the menu application did not quit";
    ASSERT_EQ(m_person.noticedGone(couplaPid), "");
    const Configuration kept = Configuration::of(m_home + "/Tarn/mainsave.tnc");
    EXPECT_EQ(kept.nicknames.count(qd4) != 0 ? kept.nicknames.at(qd4) : "", "booth");
    EXPECT_NE(kept.deviceLinks.count({qd4, computer}), 0u) << "the menu application kept another configuration";
    EXPECT_TRUE(Configuration::of(m_handOff).links.empty()) << "the hand-off file still shows a network";

    // 5. The person takes the network back as the README says: "Automatic Connection On" in the status menu. The
    // manager restores the studio's preset again.
    m_person.expectLoad();
    ASSERT_EQ(m_person.chooseInStatusMenu("Automatic Connection On"), "");
    ASSERT_EQ(m_person.restoredAgain(), "");
    EXPECT_EQ(Configuration::of(m_handOff).links, restored.links) << "the connection manager restored another network";
    screenshot("4-TarnManager-taken-back");

    // 6. "Open TarnRouta": the patchbay reads the live network into its document through "updatetemp.tnc"; every
    // device runs at the rate the studio was left at. Ctrl+Q quits it.
    const std::size_t beforeRouta = writesSoFar();
    ManagerPerson::Launch routa = m_person.open("Open TarnR", kRouta);
    ASSERT_EQ(routa.failure, "");
    const XWindow document = routa.window;
    EXPECT_TRUE(
        writtenSays(readBack(), beforeRouta, [&](const Configuration& c) { return c.devices == studio; }, kStartMs))
        << "the patchbay's network is not the studio";
    const Configuration read = Configuration::of(readBack());
    for (const auto& [guid, rate] : read.rates) {
        if (guid != computer) {
            EXPECT_EQ(rate, "48000") << read.models.at(guid);
        }
    }
    ASSERT_TRUE(m_x->shown(document, kWindowMs)) << "the patchbay did not draw its document";
    screenshot("5-TarnRouta");
    const pid_t routaPid = routa.program->pid();
    ASSERT_TRUE(activate(document)) << "the patchbay's window did not take the keyboard";
    m_x->pressKeys({kKeyControl, 'q'});
    const int routaExit = routa.program->waitForExit(kWindowMs);
    if (routaExit != 0) screenshot("5-TarnRouta-not-quit");
    ASSERT_EQ(routaExit, 0) << "the patchbay did not quit:\n" << windowList();
    ASSERT_EQ(m_person.noticedGone(routaPid), "");

    // 7. The network taken back once more, a change to 96 kHz: the sample-rate window names the device the rate
    // leaves out, the change's report tells it, and the hand-off file shows the studio without it.
    m_person.expectLoad();
    ASSERT_EQ(m_person.chooseInStatusMenu("Automatic Connection On"), "");
    ASSERT_EQ(m_person.restoredAgain(), "");
    ASSERT_EQ(m_person.chooseInStatusMenu("Change"), "");
    const UiForm rateForm(kRateForm);
    const XWindow rate = m_x->waitForWindow(
        [&](const XWindow& w) { return w.pid == managerPid && w.title == "Sampling Rate"; }, kWindowMs);
    ASSERT_NE(rate.id, 0u) << "the sample-rate window never showed";
    ASSERT_TRUE(m_x->shown(rate, kWindowMs)) << "the connection manager did not draw its sample-rate window";
    clickWidget(rate, rateForm, "ppbt");
    ASSERT_NE(m_x->waitForWindow([&](const XWindow& w) { return w.pid == managerPid && w.popup; }, kWindowMs).id, 0u)
        << "the rate popup did not open";
    m_x->typeText("96");
    m_x->typeKey(kKeyReturn);
    // The window then says which preset the change loads and which device the rate leaves out, and grows to the
    // note's height: its buttons lie where the form puts them with that note.
    const std::string presetLine = "The change loads the preset \"Studio 96000\".";
    const std::string leftOutLine = "At 96 kHz the VTR08 is left out: it runs at 44.1 and 48 kHz only.";
    const UiForm rateFormWithNote(kRateForm, {{"note", presetLine + "\n" + leftOutLine}});
    const auto isRate = [&](const XWindow& w) { return w.id == rate.id; };
    m_x->waitUntil(
        [&] {
            const std::optional<XWindow> now = windowOf(managerPid, isRate);
            return !now || now->height == rateFormWithNote.height();
        },
        kWindowMs);
    const std::optional<XWindow> grown = windowOf(managerPid, isRate);
    ASSERT_TRUE(grown.has_value()) << "the sample-rate window closed";
    ASSERT_EQ(grown->height, rateFormWithNote.height()) << "the sample-rate window is not laid out as its form with the note";
    // Its drawing at the new size, for the screenshot.
    ASSERT_TRUE(m_x->settled(*grown, kWindowMs)) << "the connection manager does not answer";
    screenshot("6-TarnManager-96kHz-chosen");
    m_person.expectLoad();
    clickWidget(*grown, rateFormWithNote, "ok");
    ASSERT_EQ(m_person.loaded(), "");
    const Configuration at96 = Configuration::of(m_handOff);
    EXPECT_FALSE(at96.links.empty()) << "the studio at 96 kHz has no connection";
    EXPECT_EQ(at96.rates.count(vtr08) != 0 ? at96.rates.at(vtr08) : "", "48000") << "the VTR08 is not left at 48 kHz";
    for (const auto& [from, to] : at96.deviceLinks) {
        EXPECT_TRUE(from != vtr08 && to != vtr08) << "the studio at 96 kHz does not leave the VTR08 out";
    }
    const std::string leftOut = "Sampling Rate: " + presetLine + " / " + leftOutLine;
    EXPECT_TRUE(m_x->waitUntil([&] { return told(managerPid, leftOut); }, kRestoreMs))
        << "the change's report does not say which device the rate leaves out";
    EXPECT_EQ(at96.links.size() + 2, restored.links.size()) << "the VTR08's two connections are not the only ones gone";
    screenshot("7-TarnManager-96kHz");

    // 8. A second connection manager on the same studio cannot work while the first holds the network: its alert
    // says why, and acknowledging it (Return: OK is its default button) ends it with a failure status.
    Process second({kManager}, programEnvironment(), log("TarnManager-second"));
    const std::string cannot = std::string(kManagerTitle) +
                               ": Tarn Connection Manager cannot work with the FireWire network and will quit. / "
                               "Another program holds the FireWire network: the computer's audio and MIDI streams are "
                               "open in it. Quit that program first.";
    EXPECT_TRUE(m_x->waitUntil([&] { return told(second.pid(), cannot); }, kRestoreMs)) << "the second manager did not say why";
    const XWindow alert = m_x->waitForWindow(
        [&](const XWindow& w) { return w.pid == second.pid() && w.title == kManagerTitle; }, kWindowMs);
    ASSERT_NE(alert.id, 0u) << "the second manager's alert never showed";
    screenshot("8-TarnManager-second");
    ASSERT_TRUE(activate(alert)) << "the second manager's alert did not take the keyboard";
    m_x->typeKey(kKeyReturn);
    EXPECT_EQ(second.waitForExit(kWindowMs), 1) << "the second manager did not end with a failure status";
    EXPECT_EQ(Configuration::of(m_handOff).links, at96.links) << "the second manager changed the network";

    // All worked on the daemon's one studio: each joined it as a client.
    const std::string clients = readFile(log("tarn-simd"));
    for (const auto& [name, pid] : {std::pair<std::string, pid_t>{"TarnManager", managerPid},
                                    {"TarnCoupla", couplaPid}, {"TarnRouta", routaPid}}) {
        EXPECT_NE(clients.find("(" + name + ", process " + std::to_string(pid) + ") joined"), std::string::npos)
            << name << " did not join the daemon's studio";
    }
    EXPECT_EQ(failuresToldBy(managerPid), std::vector<std::string>{});

    // "Quit Tarn Connection Manager": it ends without a failure.
    ASSERT_EQ(m_person.chooseInStatusMenu("Quit"), "");
    EXPECT_EQ(m_person.manager().waitForExit(kWindowMs), 0) << "the connection manager did not quit";

    // The menu application on the same studio, with files it must refuse.
    refuseFilesInTheMenuApplication(studio);

    m_person.daemon().stop(kWindowMs);
    EXPECT_EQ(m_person.daemon().readLine(kWindowMs), "tarn-simd: stopped");
}

}  // namespace
