// The forms of the property dialogs: caption, fixed size, widgets with their geometry and tab order, one table per
// form. How much of a name each device keeps is judged in the device's memory (GuiPluginStudioTest.cpp): the field
// itself takes a name of any length, so that a longer one is refused with a message instead of cut while typed.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "Answerer.h"
#include "QD4PropertiesPlugin.h"
#include "RJ6PropertiesPlugin.h"
#include "VTR08ControlPanel.h"
#include "WV9PropertiesPlugin.h"
#include "ZK16PropertiesPlugin.h"

namespace {

// One expected widget. The rectangle is x, y, width, height relative to the parent: the QD4's
// inputChannels at 260, 30 in groupBox1, itself at 10, 40, lies at 270, 70 in the dialog.
struct Placed {
    const char* name;
    const char* parent;
    QRect geometry;
};

// All that both tests need to know of one form. Names are Qt object names, looked up at run time,
// so they must match the form's spelling exactly.
struct FormCase {
    const char* name;
    // A factory and not a finished dialog: a QWidget may only be created once the QApplication
    // exists, and each test gets a dialog of its own.
    std::function<std::unique_ptr<QDialog>()> make;
    const char* objectName;
    const char* caption;
    // Expected as current, minimum and maximum size alike, which is what makes the dialog fixed.
    QSize size;
    const char* nameField;
    std::vector<Placed> widgets;
    // Must not be empty, since the walk starts from its first name. Only widgets that take focus
    // belong here; labels and group boxes are skipped on the way.
    std::vector<const char*> tabOrder;
};

// ctest names stay readable and stable.
[[maybe_unused]] void PrintTo(const FormCase& tested, std::ostream* out) { *out << tested.name; }

// Hides the form's type behind QDialog, so that one table can hold all the forms. The form is
// built with its default arguments, hence without a parent and not modal.
template <class Form>
std::function<std::unique_ptr<QDialog>()> maker() {
    return [] { return std::make_unique<Form>(); };
}

class DialogFormTest : public ::testing::TestWithParam<FormCase> {};

// The dialog is never shown here, so sizes and positions are those the form gives itself, before a
// window system could change them.
TEST_P(DialogFormTest, KeepsItsLayout) {
    const FormCase& form = GetParam();
    std::unique_ptr<QDialog> dialog = form.make();
    EXPECT_EQ(dialog->objectName(), form.objectName);
    EXPECT_EQ(dialog->windowTitle(), form.caption);
    EXPECT_EQ(dialog->size(), form.size);
    EXPECT_EQ(dialog->minimumSize(), form.size);
    EXPECT_EQ(dialog->maximumSize(), form.size);
    EXPECT_FALSE(dialog->isModal());
    // findChild searches the whole tree, so a widget inside a group box is found from the dialog.
    // The parent's name is compared as well, because the same rectangle in another box would be
    // another place on screen.
    for (const Placed& placed : form.widgets) {
        auto* widget = dialog->findChild<QWidget*>(placed.name);
        // ASSERT leaves the test at once, so the lines below never use a null widget; the EXPECT
        // checks go on and report every difference.
        ASSERT_NE(widget, nullptr) << placed.name;
        EXPECT_EQ(widget->geometry(), placed.geometry) << placed.name;
        EXPECT_EQ(widget->parentWidget()->objectName(), placed.parent) << placed.name;
    }
    // Asks for the type too: a widget of this name that is not a QLineEdit fails.
    ASSERT_NE(dialog->findChild<QLineEdit*>(form.nameField), nullptr);

    // Each form's order starts with closeButton, which is also in its widgets table, so the loop
    // above has already shown that it exists.
    QWidget* current = dialog->findChild<QWidget*>(form.tabOrder.front());
    for (std::size_t i = 1; i < form.tabOrder.size(); ++i) {
        // The chain links all widgets of the window in a ring, including those the Tab key passes
        // over. One step is always taken before the policy is looked at, otherwise the walk would
        // stay on the widget it has just checked. In the QD4 form, closeButton must lead to
        // identify, then to factoryReset, with any NoFocus widget between them stepped over.
        current = current->nextInFocusChain();
        while (current->focusPolicy() == Qt::NoFocus) current = current->nextInFocusChain();
        EXPECT_EQ(current->objectName(), form.tabOrder[i]) << "after " << form.tabOrder[i - 1];
    }
}

// A dialog takes the keyboard as it shows; closed with "Close", it gives the keyboard back to the window that had it
// (the menu application's menu bar, whose windows all do), so the program's keys work again without a click first.
TEST_P(DialogFormTest, ClosedGivesTheKeyboardBackToTheWindowThatHadIt) {
    platform::GiveTheKeyboardBackAsWindowsGo();
    // A plain widget without a parent is a window of its own and plays the part of the menu bar's
    // window.
    QWidget menuBar;
    menuBar.show();
    menuBar.activateWindow();
    // Activation arrives through the event loop, so pending events are handled before the active
    // window is read. The same holds after the dialog is shown and after it is closed.
    QApplication::processEvents();
    // Without this the last check would prove little: the window must have had the keyboard before
    // it can get it back.
    ASSERT_EQ(QApplication::activeWindow(), &menuBar);

    std::unique_ptr<QDialog> dialog = GetParam().make();
    // show returns at once because the dialog is not modal; the test itself then goes on to press
    // the button.
    dialog->show();
    dialog->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), dialog.get());
    auto* close = dialog->findChild<QPushButton*>("closeButton");
    ASSERT_NE(close, nullptr);
    // click runs the connected slots before it returns, as a press by the user would, without
    // needing the pointer.
    close->click();
    QApplication::processEvents();
    // The dialog object is still held at this point, so the keyboard has to go back on closing and
    // not on destruction.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), &menuBar);
}

// Each of the five forms runs through both tests, ten in all. The first string becomes the end of
// the test's name, so it must be unique and keep to letters, digits and underscores. The rows
// differ in more than numbers: the Identify button is called identify in qd4 and wv9,
// identifyButton in rj6 and zk16, and vtr08 lists none. A new dialog needs one more row, with
// closeButton among its widgets, since the keyboard test presses the button of that name.
INSTANTIATE_TEST_SUITE_P(
    Forms, DialogFormTest,
    ::testing::Values(
        FormCase{"qd4", maker<qd4::PropertiesDialog>(), "PropertiesDialog", "QD4 Configuration", {410, 310}, "deviceName",
                 {{"factoryReset", "PropertiesDialog", {10, 270, 112, 32}},
                  {"identify", "PropertiesDialog", {130, 270, 94, 32}},
                  {"closeButton", "PropertiesDialog", {310, 270, 94, 32}},
                  {"groupBox1", "PropertiesDialog", {10, 40, 390, 136}},
                  {"textLabel2", "groupBox1", {10, 30, 190, 27}},
                  {"textLabel2_2", "groupBox1", {10, 100, 200, 27}},
                  {"enableMonitoring", "groupBox1", {10, 60, 210, 22}},
                  {"inputChannels", "groupBox1", {260, 30, 120, 27}},
                  {"outputChannels", "groupBox1", {260, 100, 120, 27}},
                  {"textLabel1", "PropertiesDialog", {12, 12, 36, 22}},
                  {"groupBox2", "PropertiesDialog", {10, 180, 390, 70}},
                  {"wordClockTransSpeedComboBox", "groupBox2", {300, 30, 80, 27}},
                  {"textLabel1_2", "groupBox2", {10, 30, 110, 27}},
                  {"deviceName", "PropertiesDialog", {54, 12, 340, 22}}},
                 {"closeButton", "identify", "factoryReset", "deviceName", "inputChannels", "enableMonitoring",
                  "outputChannels", "wordClockTransSpeedComboBox"}},
        FormCase{"wv9", maker<wv9::PropertiesDialog>(), "PropertiesDialog", "TarnWV9 Configuration", {390, 300}, "deviceName",
                 {{"textLabel1", "PropertiesDialog", {12, 12, 36, 22}},
                  {"groupBox1", "PropertiesDialog", {10, 40, 370, 108}},
                  {"textLabel2", "groupBox1", {10, 30, 160, 27}},
                  {"inputChannels", "groupBox1", {240, 30, 120, 27}},
                  {"textLabel2_2", "groupBox1", {10, 70, 170, 27}},
                  {"outputChannels", "groupBox1", {240, 70, 120, 27}},
                  {"groupBox10", "PropertiesDialog", {10, 154, 370, 70}},
                  {"textLabel2_3", "groupBox10", {10, 30, 110, 27}},
                  {"wordClockTransSpeedComboBox", "groupBox10", {280, 30, 80, 27}},
                  {"factoryReset", "PropertiesDialog", {10, 260, 112, 32}},
                  {"identify", "PropertiesDialog", {130, 260, 94, 32}},
                  {"deviceName", "PropertiesDialog", {54, 12, 320, 22}},
                  {"closeButton", "PropertiesDialog", {290, 260, 94, 32}}},
                 {"closeButton", "identify", "factoryReset", "deviceName", "inputChannels", "outputChannels",
                  "wordClockTransSpeedComboBox"}},
        FormCase{"vtr08", maker<vtr08::ControlPanel>(), "ControlPanel", "Control Panel", {340, 240}, "deviceName",
                 {{"textLabel1", "ControlPanel", {12, 12, 36, 22}},
                  {"groupBox1", "ControlPanel", {10, 42, 320, 130}},
                  {"inputChanConLabel", "groupBox1", {10, 30, 136, 27}},
                  {"outputChanConLabel", "groupBox1", {10, 80, 136, 27}},
                  {"inputChannels", "groupBox1", {170, 30, 135, 27}},
                  {"outputChannels", "groupBox1", {170, 80, 135, 27}},
                  {"factoryReset", "ControlPanel", {10, 200, 112, 32}},
                  {"closeButton", "ControlPanel", {230, 200, 94, 32}},
                  {"deviceName", "ControlPanel", {56, 12, 270, 23}}},
                 {"closeButton", "factoryReset", "deviceName", "inputChannels", "outputChannels"}},
        FormCase{"rj6", maker<rj6::PropertiesDialog>(), "PropertiesDialog", "RJ6 Configuration", {500, 300},
                 "deviceName",
                 {{"textLabel1", "PropertiesDialog", {13, 13, 36, 22}},
                  {"groupBox3", "PropertiesDialog", {10, 40, 480, 120}},
                  {"textLabel2", "groupBox3", {10, 30, 190, 27}},
                  {"inputChannels", "groupBox3", {220, 30, 250, 27}},
                  {"textLabel2_2", "groupBox3", {10, 80, 200, 27}},
                  {"outputChannels", "groupBox3", {220, 80, 250, 27}},
                  {"groupBox4", "PropertiesDialog", {10, 170, 480, 70}},
                  {"textLabel1_2", "groupBox4", {10, 30, 120, 27}},
                  {"wordClockTransSpeedComboBox", "groupBox4", {390, 30, 80, 27}},
                  {"closeButton", "PropertiesDialog", {400, 260, 94, 32}},
                  {"identifyButton", "PropertiesDialog", {130, 260, 94, 32}},
                  {"factoryReset", "PropertiesDialog", {10, 260, 112, 32}},
                  {"deviceName", "PropertiesDialog", {55, 13, 430, 22}}},
                 {"closeButton", "identifyButton", "factoryReset", "deviceName", "inputChannels", "outputChannels",
                  "wordClockTransSpeedComboBox"}},
        FormCase{"zk16", maker<zk16::PropertiesDialog>(), "PropertiesDialog", "ZK16-Tarn Configuration", {420, 330},
                 "deviceName",
                 {{"textLabel1", "PropertiesDialog", {12, 11, 50, 22}},
                  {"buttonGroup1", "PropertiesDialog", {10, 39, 400, 48}},
                  {"radioButtonOthers", "buttonGroup1", {220, 20, 150, 20}},
                  {"radioButtonZC2", "buttonGroup1", {30, 20, 140, 20}},
                  {"groupBox1", "PropertiesDialog", {10, 93, 400, 110}},
                  {"textLabel2", "groupBox1", {10, 30, 250, 27}},
                  {"textLabel2_2", "groupBox1", {10, 72, 250, 27}},
                  {"inputChannels", "groupBox1", {270, 30, 120, 27}},
                  {"outputChannels", "groupBox1", {270, 72, 120, 27}},
                  {"groupBox2", "PropertiesDialog", {10, 210, 400, 70}},
                  {"textLabel1_2", "groupBox2", {10, 30, 170, 27}},
                  {"wordClockTransSpeedComboBox", "groupBox2", {310, 30, 80, 27}},
                  {"closeButton", "PropertiesDialog", {320, 290, 94, 32}},
                  {"identifyButton", "PropertiesDialog", {130, 290, 94, 32}},
                  {"factoryReset", "PropertiesDialog", {10, 290, 112, 32}},
                  {"deviceName", "PropertiesDialog", {70, 11, 330, 25}}},
                 {"closeButton", "identifyButton", "factoryReset", "deviceName", "radioButtonZC2", "radioButtonOthers",
                  "inputChannels", "outputChannels", "wordClockTransSpeedComboBox"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
