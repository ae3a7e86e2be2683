// A window of a program whose windows are Qt Designer forms (the connection manager's nib, a property plug-in's
// dialog), read from the very form file the program loads or is built from and laid out by Qt's form loader, as
// the program lays it out: where each widget lies, by its name or by the control signature the program finds it
// by. A person run clicks a control there, so that a changed form is followed, or the step that needs a control
// fails naming it.
#pragma once

#include <memory>
#include <string>

#include "ProgramLayout.h"

class QWidget;

namespace studiotest {

class UiForm {
public:
    // Loads the form; throws std::runtime_error when it cannot be loaded or holds no window.
    explicit UiForm(const std::string& path);
    ~UiForm();
    UiForm(const UiForm&) = delete;
    UiForm& operator=(const UiForm&) = delete;

    int width() const;
    int height() const;
    // A widget's place in the window, by its object name or, failing that, its control signature; throws
    // std::runtime_error naming the form and the widget when it holds none.
    PaneBox widget(const std::string& name) const;
    // Shows text in a label of the form, as the program does, and lays the window out again: a window whose layout
    // fits its size to what it shows grows by a long note.
    void setText(const std::string& name, const std::string& text);

private:
    QWidget* find(const std::string& name) const;

    std::string m_path;
    std::unique_ptr<QWidget> m_window;
};

}  // namespace studiotest
