#include "PersonAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <mutex>

#include "BidiIsolation.h"
#include "MarkPlacementQt.h"
#include "MenuEntryText.h"
#include "MenuTypeSelect.h"

namespace platform::detail {
namespace {

// The person's menus open now, by the key their question named, so that DismissMenu can close one.
std::mutex g_openMenusMutex;
std::map<const void*, QPointer<QMenu>> g_openMenus;

// Keeps a menu findable by its key while it is open.
class OpenMenu {
public:
    OpenMenu(const void* key, QMenu* menu) : m_key(key) {
        if (m_key == nullptr) return;
        std::lock_guard<std::mutex> lock(g_openMenusMutex);
        g_openMenus[m_key] = menu;
    }
    ~OpenMenu() {
        if (m_key == nullptr) return;
        std::lock_guard<std::mutex> lock(g_openMenusMutex);
        g_openMenus.erase(m_key);
    }
    OpenMenu(const OpenMenu&) = delete;
    OpenMenu& operator=(const OpenMenu&) = delete;

private:
    const void* m_key;
};

QString qs(const std::string& text) { return QString::fromStdString(text); }

QMessageBox::Icon iconOf(AlertIcon icon) {
    switch (icon) {
        case AlertIcon::Note: return QMessageBox::Information;
        case AlertIcon::Caution: return QMessageBox::Warning;
        case AlertIcon::Stop: return QMessageBox::Critical;
        case AlertIcon::Plain: break;
    }
    return QMessageBox::NoIcon;
}

Answer askAlert(const Question& q) {
    // Each line in the direction of its own words, a name at its start isolated as it is in the line.
    QMessageBox box(iconOf(q.icon), qs(q.caption), qs(WithLinesInTheirOwnDirection(q.text)));
    if (!q.detail.empty()) box.setInformativeText(qs(WithLinesInTheirOwnDirection(q.detail)));
    // Each text in the font that stands its marks on their letters.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) label->setFont(FontPlacingMarks(label->font(), label->text()));
    }
    std::vector<QPushButton*> buttons;
    for (const Choice& c : q.choices) buttons.push_back(box.addButton(qs(c.text), QMessageBox::ActionRole));
    if (buttons.empty()) buttons.push_back(box.addButton(QMessageBox::Ok));
    const auto valid = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < buttons.size(); };
    if (valid(q.defaultChoice)) box.setDefaultButton(buttons[std::size_t(q.defaultChoice)]);
    if (valid(q.cancelChoice)) box.setEscapeButton(buttons[std::size_t(q.cancelChoice)]);
    if (q.x > 0 && q.y > 0) box.move(q.x, q.y);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i]) return Answer::button(q.choices.empty() ? 0 : static_cast<int>(i));
    return Answer::button(q.cancelChoice);
}

Answer askMenu(const Question& q) {
    QMenu menu;
    std::vector<QAction*> actions;
    for (const Choice& c : q.choices) {
        // A Mac menu's item text is its text: an "&" in a name is no mnemonic there.
        QAction* action = c.separator ? menu.addSeparator() : menu.addAction(MenuEntryText(qs(c.text)));
        if (!c.separator) action->setFont(FontPlacingMarks(menu.font(), action->text()));
        action->setEnabled(c.enabled && !c.separator);
        if (c.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        actions.push_back(action);
    }
    QAction* under = nullptr;
    if (q.defaultChoice >= 0 && static_cast<std::size_t>(q.defaultChoice) < actions.size())
        under = actions[std::size_t(q.defaultChoice)];
    const QPoint where = (q.x > 0 || q.y > 0) ? QPoint(q.x, q.y) : QCursor::pos();
    EnableMenuTypeSelect(&menu);
    const OpenMenu open(q.menu, &menu);
    QAction* chosen = menu.exec(where, under);
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (chosen == actions[i]) return Answer::button(static_cast<int>(i));
    return Answer::cancelled();
}

Answer askFile(const Question& q) {
    const QString filter = qs([&] {
        std::string joined;
        for (const std::string& f : q.filters) joined += (joined.empty() ? "" : ";;") + f;
        return joined;
    }());
    const QString start = q.name.empty() ? qs(q.folder) : qs(q.folder + "/" + q.name);
    // The window's title; a question without one is titled by its prompt.
    const QString title = qs(q.caption.empty() ? q.text : q.caption);
    QString chosen;
    switch (q.kind) {
        case QuestionKind::OpenFile: chosen = QFileDialog::getOpenFileName(nullptr, title, start, filter); break;
        case QuestionKind::SaveFile: chosen = QFileDialog::getSaveFileName(nullptr, title, start, filter); break;
        default: chosen = QFileDialog::getExistingDirectory(nullptr, title, qs(q.folder)); break;
    }
    return chosen.isEmpty() ? Answer::cancelled() : Answer::file(chosen.toStdString());
}

Answer askColour(const Question& q) {
    const QColor start = QColor::fromRgba64(q.colour.red, q.colour.green, q.colour.blue);
    const QColor chosen = QColorDialog::getColor(start, nullptr, qs(q.text));
    if (!chosen.isValid()) return Answer::cancelled();
    const QRgba64 c = chosen.rgba64();
    return Answer::colourOf(RGB16{c.red(), c.green(), c.blue()});
}

// The window the keyboard goes back to after a dialog when no window is active: the one it was given to a moment
// ago (a window has it only once the display server has said so, and a second dialog may come first).
QPointer<QWidget> g_keyboardGivenTo;

Answer askDialog(const Question& q) {
    switch (q.kind) {
        case QuestionKind::Alert: return askAlert(q);
        case QuestionKind::Menu: return askMenu(q);
        case QuestionKind::OpenFile:
        case QuestionKind::SaveFile:
        case QuestionKind::ChooseFolder: return askFile(q);
        case QuestionKind::Color: return askColour(q);
    }
    return Answer::cancelled();
}

}  // namespace

void dismissPersonMenu(const void* key) {
    QPointer<QMenu> menu;
    {
        std::lock_guard<std::mutex> lock(g_openMenusMutex);
        const auto found = g_openMenus.find(key);
        if (found != g_openMenus.end()) menu = found->second;
    }
    // On the menu's own thread: closing it there ends its exec() with nothing chosen.
    if (menu) {
        QMetaObject::invokeMethod(menu, [menu] {
            if (menu) menu->close();
        });
    }
}

Answer askPerson(const Question& q) {
    const QPointer<QWidget> had = WindowWithTheKeyboard();
    const Answer answer = askDialog(q);
    // A dialog of its own (no parent) leaves no window with the keyboard when it closes: the window that had it
    // gets it again, as the Mac gives it back to the window in front, so command keys reach the program without a
    // click first.
    GiveKeyboardBack(had, nullptr);
    return answer;
}

}  // namespace platform::detail

namespace platform {

QWidget* WindowWithTheKeyboard() {
    QWidget* active = QApplication::activeWindow();
    if (active != nullptr && active->isVisible()) return active;
    const QPointer<QWidget>& given = detail::g_keyboardGivenTo;
    return given != nullptr && given->isVisible() ? given.data() : nullptr;
}

void GiveKeyboardTo(QWidget* window) {
    if (window == nullptr || !window->isVisible()) return;
    window->activateWindow();
    detail::g_keyboardGivenTo = window;
}

void GiveKeyboardBack(QWidget* had, const QWidget* going) {
    const QWidget* active = QApplication::activeWindow();
    const bool takenMeanwhile = active != nullptr && active != going && active != had;
    if (!takenMeanwhile) GiveKeyboardTo(had);
}

}  // namespace platform
