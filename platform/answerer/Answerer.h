// The one seam through which a program asks a person something: which button of an alert, which item of a popup
// menu, which file to open or save, which colour. A person answers through a Qt dialog; a test queues the answers
// beforehand and reads the questions afterwards, so a test never blocks on a dialog or a menu.
//
// Every modal question of the platform stand-ins goes through `platform::Ask`: alerts, message boxes, popup and
// context menus, Navigation Services, the Color Picker, "save changes?" and the alert panels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace platform {

enum class QuestionKind { Alert, Menu, OpenFile, SaveFile, ChooseFolder, Color };

// Alert icons, as the alert's caller chooses them.
enum class AlertIcon { Note, Caution, Stop, Plain };

// A button of an alert or an item of a menu.
struct Choice {
    std::string text;
    bool enabled = true;
    bool checked = false;
    bool separator = false;  // a menu's dividing line; never chosen
};

struct RGB16 {
    std::uint16_t red = 0;
    std::uint16_t green = 0;
    std::uint16_t blue = 0;
    bool operator==(const RGB16&) const = default;
};

struct Question {
    QuestionKind kind = QuestionKind::Alert;
    std::string caption;               // the window's title
    std::string text;                  // the message, or a file or colour dialog's prompt
    std::string detail;                // the informative text under an alert's message
    AlertIcon icon = AlertIcon::Note;
    std::vector<Choice> choices;       // an alert's buttons, in order, or a menu's items
    int defaultChoice = -1;            // the default button, or the menu item shown under the mouse
    int cancelChoice = -1;             // what Escape or closing the window chooses
    int x = 0;                         // global position of a menu (and of an alert when both are > 0)
    int y = 0;
    std::string folder;                // file dialogs: the folder they open in
    std::string name;                  // file dialogs: the proposed name
    std::vector<std::string> filters;  // file dialogs: "Configurations (*.tnc)"
    RGB16 colour;                      // the colour dialog's starting colour
    const void* menu = nullptr;        // menus: the menu being tracked, which DismissMenu closes
};

struct Answer {
    int choice = -1;     // index into the question's choices; -1 when dismissed, cancelled or nothing was chosen
    std::string path;    // file dialogs: the chosen file or folder (empty when cancelled)
    RGB16 colour;        // the colour dialog's result (when choice is 0)

    static Answer button(int index) { return Answer{index, {}, {}}; }
    static Answer file(std::string chosen) { return Answer{0, std::move(chosen), {}}; }
    static Answer colourOf(RGB16 chosen) { return Answer{0, {}, chosen}; }
    static Answer cancelled() { return Answer{}; }
};

// Asks the question on the calling (GUI) thread and returns the answer. Scripted (the default, used by tests and by
// programs that render screenshots): the next queued answer, or, with none queued, the question's cancel choice (-1
// when it has none). Person: a Qt dialog or menu, which runs a nested event loop until the person answers;
// afterwards the program's window that had the keyboard has it again.
Answer Ask(const Question& question);

// Closes the person's menu asked for `menu` (Question::menu), when one is open: its Ask answers that nothing was
// chosen. Nothing happens when none is open (a scripted answer never leaves one open). Any thread.
void DismissMenu(const void* menu);

// The window that has the keyboard: the active one, else the one it was given to last (by GiveKeyboardTo or
// GiveKeyboardBack) while the display server has not said so yet; null when none has it. A window of the program's
// own (a dialog, a warning) notes it as it comes, to give the keyboard back when it goes.
QWidget* WindowWithTheKeyboard();

// Gives the keyboard to a window of the program's that has come to the front without a person's click (the menu
// application's one window as it starts): without a window manager nobody else does. Nothing when it is gone or
// hidden.
void GiveKeyboardTo(QWidget* window);

// Gives the keyboard back to `had`, the window that had it before `going` (a window of the program's own: a dialog,
// a warning) went: without a window manager nobody else does, and Qt may still count `had` as active while the
// display server has given the keyboard to nobody. Nothing when a third window has taken it meanwhile, or `had`
// is gone or hidden.
void GiveKeyboardBack(QWidget* had, const QWidget* going);

// From now on every window of the program (a dialog, a warning, a plug-in's window; not a menu, a tool tip or
// another popup) takes the keyboard as it shows and gives it back as it goes: as it shows it notes the window with
// the keyboard (WindowWithTheKeyboard) and takes it (GiveKeyboardTo; not a floating window, which never takes it),
// and once it has gone it gives it back (GiveKeyboardBack), as the Mac gives the keys to the window in front. For a program whose one window should keep its keys without a click after each of its windows
// (the menu application's menu bar). Once per application; later calls do nothing. The GUI thread only.
void GiveTheKeyboardBackAsWindowsGo();

// Something a program shows the person without asking (a warning window, a non-modal alert panel, a note in a
// window): a line in the journal, like every Alert question asked.
void Tell(const std::string& caption, const std::string& text);

// The journal of what a program put before the person: when the environment variable TARN_ALERT_JOURNAL names a
// file, each Alert question asked and each Tell appends one line to it, "<program>[<process id>] <caption>: <text>"
// (line breaks in the texts, a line feed or the Mac's carriage return, as " / "; an alert's detail follows its
// message the same way), so a run of the real programs can be checked afterwards for what each said.

namespace answerer {

enum class Mode { Scripted, Person };

void setMode(Mode mode);
Mode mode();

// Tests: the next question asked gets this answer (first queued, first used).
void queue(Answer answer);
std::size_t pending();
// Every question asked since the last reset, in order, answered or not.
const std::vector<Question>& asked();
// Tests: called with each question as it is asked, before it is answered, so a test can look at what the program
// left (files, windows) while the person would be reading it. Empty: nothing is called. Reset forgets it.
void whenAsked(std::function<void(const Question&)> look);
// Forgets the queued answers and the questions asked.
void reset();

}  // namespace answerer
}  // namespace platform
