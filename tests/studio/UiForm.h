// A window of a program whose windows are Qt Designer forms (the connection manager's nib, a property plug-in's
// dialog), read from the very form file the program loads or is built from: where each widget lies, by its name
// or by the control signature the program finds it by. The form is loaded and laid out as the program lays it out
// (Qt's form loader, off screen in this process), so that widgets placed by the form's layouts are found as well as
// those it places itself. Qt's own file dialog, which the programs ask for a file with, is laid out the same way.
// A person run clicks a control there, so that a changed form is followed, or the step that needs a control fails
// naming it.
#pragma once

#include <map>
#include <string>

#include "ProgramLayout.h"

class QWidget;

namespace studiotest {

class UiForm {
public:
    // Reads the form file and lays it out with `texts` in the widgets they name (what the program puts there
    // before the window shows, such as a note that decides the window's height); throws std::runtime_error when
    // it cannot be read or holds no window.
    explicit UiForm(const std::string& path, const std::map<std::string, std::string>& texts = {});
    // Qt's file dialog as a program shows it when it asks for a file (the widgets Qt builds it from where there is no
    // dialog of the desktop's), laid out at the size it has on screen: its file name field is "fileNameEdit".
    static UiForm fileDialog(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // A widget's place in the window, by its object name or, failing that, its control signature; throws
    // std::runtime_error naming the form and the widget when it holds none.
    PaneBox widget(const std::string& name) const;

private:
    UiForm() = default;
    // Shows the window off screen, as its program shows it (polished by the style, laid out at the size it then
    // takes, or at `width` x `height` when given), and takes its size and where each named widget lies.
    void takeLayout(QWidget& window, int width = 0, int height = 0);

    std::string m_path;  // the form file, or what the window is
    int m_width = 0;
    int m_height = 0;
    std::map<std::string, PaneBox> m_byName;
    std::map<std::string, std::string> m_signatures;  // control signature -> object name
};

}  // namespace studiotest
