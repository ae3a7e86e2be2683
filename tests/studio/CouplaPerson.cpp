/*
 * Drives the TarnCoupla menu application through X input and judges it by what its windows, its
 * process and the session's files show. Either start() or take() must come first: they fill the
 * process, its pid and the menu bar window that the other steps rely on. A step sends keys or
 * clicks, then waits for the window change they should cause before it sends more, since input
 * that comes too early could reach the wrong window. Failures travel as text, with an empty string
 * for success, and the steps return at the first one, leaving open whatever was open.
 */
#include "CouplaPerson.h"

#include <fstream>

#include "StudioBounds.h"
#include "UiForm.h"

namespace studiotest {

namespace {

// The Preferences form, as the program is built from it.
const std::string kPreferencesForm = std::string(TARN_STUDIO_SOURCE_DIR) + "/coupla/Preferences.ui";

// True when the process has ended (gone, or a zombie nobody has reaped yet).
bool ended(pid_t pid) {
    // The line begins like "4711 (TarnCoupla) S", so the third word read is the state. A file that
    // cannot be opened makes the extraction fail, which counts as ended.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    return !(stat >> pidText >> name >> state) || state == "Z";
}

}  // namespace

std::string CouplaPerson::start() {
    // The mark is taken before the launch, so that a hand-off write made early in the run still
    // counts as new.
    const std::size_t started = m_session.writesSoFar();
    m_coupla.emplace(std::vector<std::string>{kCoupla}, m_session.programEnvironment(), m_session.log("TarnCoupla"));
    m_pid = m_coupla->pid();
    m_menuBar = m_session.x().waitForWindow(
        [&](const XWindow& w) { return w.pid == m_pid && w.title == "TarnCoupla"; }, kStartMs);
    if (m_menuBar.id == 0) return "the menu application's menu bar never showed:\n" + m_session.windowList();
    if (!m_session.x().settled(m_menuBar, kStartMs)) return "the menu application does not answer";
    // Its restore of the last configuration ends with the hand-off file written with the network it left, also when
    // there was none to restore: a write of this run's, whatever the file held before.
    if (!m_session.handOffSays(started, [](const Configuration& c) { return !c.devices.empty(); }, kStartMs))
        return "the menu application's restore of the last configuration did not end";
    return {};
}

// Nothing is waited for here, so the menu bar passed in must already be on screen. The pid is read
// from the member because the parameter has been moved from by then.
void CouplaPerson::take(Process program, const XWindow& menuBar) {
    m_coupla.emplace(std::move(program));
    m_pid = m_coupla->pid();
    m_menuBar = menuBar;
}

bool CouplaPerson::hasTheKeyboard() {
    return m_session.x().waitUntil([&] { return m_session.x().focus() == m_menuBar.id; }, kWindowMs);
}

// The process state and the window list are read at the moment of the call, so call it right where
// a step fails.
std::string CouplaPerson::failedWith(const std::string& what) {
    return what + " (the menu application " + (ended(m_pid) ? "has ended" : "runs") + ")\n" + m_session.windowList();
}

std::string CouplaPerson::chooseDeviceItem(const std::string& device, const std::string& item) {
    XClient& x = m_session.x();
    const auto isPopup = [&](const XWindow& w) { return w.pid == m_pid && w.popup; };
    const auto failed = [&](const std::string& what) {
        return failedWith("the " + device + "'s menu took no choice: " + what);
    };
    if (!hasTheKeyboard())
        return failed("the menu bar does not have the keyboard (the X focus is on window " + std::to_string(x.focus()) +
                      ")");
    x.pressKeys({kKeyAlt, 'd'});
    const XWindow devices = x.waitForWindow(isPopup, kWindowMs);
    if (devices.id == 0) return failed("Alt+D opened no Devices menu");
    x.typeText(device);
    x.typeKey(kKeyRight);
    // The Devices menu is a popup of the same process and still matches isPopup, so position tells
    // the two apart: with Devices at x = 40, a popup at 40 is passed over and one at 200 is the
    // submenu.
    if (x.waitForWindow([&](const XWindow& w) { return isPopup(w) && w.x > devices.x; }, kWindowMs).id == 0)
        return failed("Right opened no submenu");
    x.typeText(item);
    x.typeKey(kKeyReturn);
    // This waits until the process has no popup left at all, the Devices menu as well as the
    // submenu.
    if (!x.waitUntil([&] { return !m_session.windowOf(m_pid, isPopup).has_value(); }, kWindowMs))
        return failed("\"" + item + "\" and Return left the menus open");
    return {};
}

std::string CouplaPerson::chooseInPopup(const XWindow& form, const std::string& control, const std::string& choice) {
    XClient& x = m_session.x();
    const auto isPopup = [&](const XWindow& w) { return w.pid == m_pid && w.popup; };
    // The form file gives the control's place within the form, and the window's origin is added to
    // it: a form at x = 100 with a box centred on 60 is clicked at 160.
    const PaneBox box = UiForm(kPreferencesForm).widget(control);
    x.click(form.x + box.centreX(), form.y + box.centreY());
    const XWindow list = x.waitForWindow(isPopup, kWindowMs);
    if (list.id == 0) return failedWith("a click on the Preferences' " + control + " opened no list");
    if (!x.shown(list, kWindowMs)) return failedWith("the list of the Preferences' " + control + " was not drawn");
    x.typeText(choice);
    x.typeKey(kKeyReturn);
    // Text that matches no item leaves the list open, so running out of time here is reported as a
    // choice not offered.
    if (!x.waitUntil([&] { return !m_session.windowOf(m_pid, isPopup).has_value(); }, kStartMs))
        return failedWith("the list of the Preferences' " + control + " stays open: " + choice + " is not offered");
    return {};
}

std::string CouplaPerson::setPreferences(int rate, const std::string& clockSource) {
    XClient& x = m_session.x();
    const auto isPopup = [&](const XWindow& w) { return w.pid == m_pid && w.popup; };
    const auto isForm = [&](const XWindow& w) { return w.pid == m_pid && !w.popup && w.title == "Preferences"; };
    if (!hasTheKeyboard()) return failedWith("the menu bar does not have the keyboard");
    x.pressKeys({kKeyAlt, 'd'});
    const XWindow devices = x.waitForWindow(isPopup, kWindowMs);
    if (devices.id == 0) return failedWith("Alt+D opened no Devices menu");
    x.typeKey(kKeyLeft);
    if (!x.waitUntil(
            [&] {
                // Both menus match isPopup, so only a changed window id proves the switch. A
                // moment with no popup between the two gives an empty optional, and the wait goes
                // on.
                const std::optional<XWindow> open = m_session.windowOf(m_pid, isPopup);
                return open && open->id != devices.id;
            },
            kWindowMs))
        return failedWith("Left opened no Help menu beside the Devices menu");
    x.typeText("Preferences");
    x.typeKey(kKeyReturn);
    const XWindow form = x.waitForWindow(isForm, kWindowMs);
    if (form.id == 0) return failedWith("\"Preferences...\" showed no Preferences form");
    if (!x.shown(form, kWindowMs)) return failedWith("the Preferences form was not drawn");
    // An empty clock source leaves the form's setting untouched. If either choice fails, the form
    // stays open behind the returned message.
    if (!clockSource.empty()) {
        if (const std::string why = chooseInPopup(form, "clockSource", clockSource); !why.empty()) return why;
    }
    // The rate is typed as plain digits, 96000 as "96000", so the list's items must begin that
    // way.
    if (const std::string why = chooseInPopup(form, "sampleRate", std::to_string(rate)); !why.empty()) return why;
    // Done is taken once the change, made as the choice was taken, is over.
    const PaneBox done = UiForm(kPreferencesForm).widget("okButton");
    x.click(form.x + done.centreX(), form.y + done.centreY());
    if (!x.waitUntil([&] { return !m_session.windowOf(m_pid, isForm).has_value(); }, kStartMs))
        return failedWith("Done did not close the Preferences form");
    return {};
}

std::string CouplaPerson::answerFileDialog(char key, const std::string& title, const std::string& path) {
    XClient& x = m_session.x();
    const auto isDialog = [&](const XWindow& w) { return w.pid == m_pid && !w.popup && w.title == title; };
    if (!hasTheKeyboard()) return failedWith("the menu bar does not have the keyboard");
    // A lower-case ASCII letter's code is also its X keysym, 's' being 0x73. The cast is needed
    // because a char variable would narrow inside the braces, which a constant such as 'd' does
    // not.
    x.pressKeys({kKeyControl, static_cast<std::uint32_t>(key)});
    const XWindow dialog = x.waitForWindow(isDialog, kWindowMs);
    if (dialog.id == 0) return failedWith("Ctrl+" + std::string(1, key) + " opened no \"" + title + "\" dialog");
    if (!x.shown(dialog, kWindowMs)) return failedWith("the \"" + title + "\" dialog was not drawn");
    if (!m_session.nameFileIn(dialog, path)) return failedWith("the \"" + title + "\" dialog did not take the keyboard");
    // Only the dialog's going is checked; whether the file was written or loaded is for the caller
    // to find out.
    if (!x.waitUntil([&] { return !m_session.windowOf(m_pid, isDialog).has_value(); }, kWindowMs))
        return failedWith("the \"" + title + "\" dialog stays after the file was named");
    return {};
}

std::string CouplaPerson::quit() {
    // A window of another program may have taken the keyboard: a click on the menu bar takes it back.
    if (m_session.x().focus() != m_menuBar.id && !m_session.activate(m_menuBar))
        return failedWith("the menu bar did not take the keyboard");
    return quitKeyEndsIt();
}

std::string CouplaPerson::quitWithThePointerOnIt() {
    const int x = m_menuBar.x + m_menuBar.width / 2;
    const int y = m_menuBar.y + m_menuBar.height / 2;
    // Start and end are the same point, the middle of the menu bar as last recorded. The focus is
    // deliberately not checked before the key is pressed.
    m_session.x().moveAlong(x, y, x, y);
    return quitKeyEndsIt();
}

std::string CouplaPerson::quitKeyEndsIt() {
    m_session.x().pressKeys({kKeyControl, 'q'});
    // The exit is awaited before the daemon is asked, so a crash or a failure status is reported
    // as such and not as a client the daemon missed.
    const int status = m_coupla->waitForExit(kStartMs);
    if (status != 0) return failedWith("Ctrl+Q did not end it cleanly (exit status " + std::to_string(status) + ")");
    if (!m_session.daemonSawGo(m_pid, kStartMs)) return "the daemon did not see the menu application go";
    return {};
}

}  // namespace studiotest
