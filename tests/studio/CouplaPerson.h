// A person at the menu application, in a session of their own under a private Xvfb: TarnCoupla started as a person
// starts it (or taken over from the connection manager that launched it), and a person's ways with it on Linux:
// its menus by their keys and typed item texts (type-select), the Preferences form's controls where its form puts
// them, and the file dialogs it asks for files with. Every wait is on the X server, a file or a process, with a
// bound; a step the program did not take is a failure that says which, never tried again.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "StudioProcesses.h"
#include "StudioSession.h"
#include "XServer.h"

namespace studiotest {

class CouplaPerson {
public:
    explicit CouplaPerson(StudioSession& session) : m_session(session) {}

    // TarnCoupla started on the session's studio, once its menu bar shows and answers and its restore of the last
    // configuration, a second after it starts, has ended: the hand-off file written. Empty, else why not.
    std::string start();
    // A TarnCoupla another program launched (the connection manager), whose menu bar shows.
    void take(Process program, const XWindow& menuBar);

    // Whether the menu bar has the keyboard, or comes to have it with no input from the person: it takes it as it
    // shows, and gets it back from each of the program's windows as it goes, as the Mac gives the keys to the window
    // in front.
    bool hasTheKeyboard();
    // Chooses an item of a device's submenu in the Devices menu: Alt+D opens "&Devices" (the menu bar has the
    // keyboard without a click), the device's name typed selects it, Right opens its submenu, the item's name typed
    // selects it, Return chooses it. Empty once the menus closed, else which of those steps went wrong and what was
    // on screen then.
    std::string chooseDeviceItem(const std::string& device, const std::string& item);
    // Help > Preferences...: Alt+D opens the Devices menu and Left the Help menu beside it, "Preferences..." typed
    // and chosen; in the form, the clock source (unless empty: "Internal (Mac)", "External") and then the sample
    // rate chosen, each from its popup clicked where the form puts it, the choice typed and taken with Return (the
    // network and every device that runs at the rate take it); then Done. Empty once the form has gone, else why not.
    std::string setPreferences(int rate, const std::string& clockSource = {});
    // A file command by its key (Ctrl+S "Save configuration", Ctrl+L "Load configuration", Ctrl+T "Load template"):
    // the file dialog of that title, answered with the path typed into it. Empty once the dialog has gone, else why
    // not.
    std::string answerFileDialog(char key, const std::string& title, const std::string& path);
    // File > Quit by its key (Ctrl+Q), the menu bar clicked first where it does not have the keyboard (a window of
    // another program took it): the program ends cleanly, and the daemon sees its client go. Empty, else why not.
    std::string quit();
    // Ctrl+Q with the pointer on the menu bar and no click: where the window that had the keyboard was another
    // program's and went, the X server gives the keys to the window under the pointer, while the program has not
    // been told that any window of its own has the keyboard. The program ends cleanly, and the daemon sees its client
    // go. Empty, else why not.
    std::string quitWithThePointerOnIt();

    Process& program() { return *m_coupla; }
    pid_t pid() const { return m_pid; }
    const XWindow& menuBar() const { return m_menuBar; }

private:
    std::string failedWith(const std::string& what);
    // Ctrl+Q pressed wherever the keyboard is, and the program's clean end waited for. Empty, else why not.
    std::string quitKeyEndsIt();
    // Chooses in a popup of the Preferences form (its widget `control`): a click on it, the choice typed, Return.
    // Empty once the popup has gone, else why not.
    std::string chooseInPopup(const XWindow& form, const std::string& control, const std::string& choice);

    StudioSession& m_session;
    std::optional<Process> m_coupla;
    pid_t m_pid = 0;
    XWindow m_menuBar;
};

}  // namespace studiotest
