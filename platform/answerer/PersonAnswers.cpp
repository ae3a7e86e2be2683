#include "PersonAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <mutex>
#include <vector>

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

// The windows of the person's questions open now, innermost last (the GUI thread's only), so that they can be closed
// as their close boxes close them (closeOpenQuestions).
std::vector<QPointer<QWidget>>& openQuestionWindows() {
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}

// Keeps a question's window in that list while it is open.
class OpenQuestionWindow {
public:
    explicit OpenQuestionWindow(QWidget* window) { openQuestionWindows().emplace_back(window); }
    ~OpenQuestionWindow() { openQuestionWindows().pop_back(); }
    OpenQuestionWindow(const OpenQuestionWindow&) = delete;
    OpenQuestionWindow& operator=(const OpenQuestionWindow&) = delete;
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
    const OpenQuestionWindow open(&box);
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
    const OpenQuestionWindow openWindow(&menu);
    QAction* chosen = menu.exec(where, under);
    for (std::size_t i = 0; i < actions.size(); ++i)
        if (chosen == actions[i]) return Answer::button(static_cast<int>(i));
    return Answer::cancelled();
}

// Qt's file dialog reads a name typed with a double quote in it as a list of names in quotes and takes the first:
// `Mix "A" B.tnc` would be saved as "A", and opened as "A" where one is there. A person names one file, and any name
// the file system takes is one: the name typed is taken whole, as Qt takes a name without quotes.
class OneNameFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The file chosen: the name typed, whole, where it held a quote; else Qt's own choice. Empty when cancelled.
    QString chosen() const {
        if (result() != QDialog::Accepted) return {};
        if (!m_typed.isEmpty()) return m_typed;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.front();
    }

protected:
    void accept() override {
        auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit != nullptr ? edit->text() : QString();
        if (fileMode() == QFileDialog::Directory || !typed.contains(QLatin1Char('"'))) {
            QFileDialog::accept();
            return;
        }
        // From here as Qt's own accept takes a name it reads whole: relative to the folder shown, "~" for HOME.
        const QString named = typed.startsWith(QLatin1String("~/")) ? QDir::homePath() + typed.mid(1) : typed;
        const QFileInfo file(directory().absoluteFilePath(named));
        if (file.isDir()) {
            setDirectory(file.absoluteFilePath());
            edit->clear();
            return;
        }
        if (acceptMode() == QFileDialog::AcceptOpen && !file.exists()) {
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr("%1\nFile not found.\nPlease verify the correct file name was given.")
                                     .arg(file.fileName()));
            return;
        }
        if (acceptMode() == QFileDialog::AcceptSave && file.exists() &&
            !testOption(QFileDialog::DontConfirmOverwrite) &&
            QMessageBox::warning(this, windowTitle(),
                                 QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(file.fileName()),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
            return;
        }
        m_typed = file.absoluteFilePath();
        QDialog::accept();
    }

private:
    QString m_typed;
};

Answer askFile(const Question& q) {
    const QString filter = qs([&] {
        std::string joined;
        for (const std::string& f : q.filters) joined += (joined.empty() ? "" : ";;") + f;
        return joined;
    }());
    // The window's title; a question without one is titled by its prompt.
    const QString title = qs(q.caption.empty() ? q.text : q.caption);
    if (q.kind == QuestionKind::ChooseFolder) {
        const QString chosen = QFileDialog::getExistingDirectory(nullptr, title, qs(q.folder));
        return chosen.isEmpty() ? Answer::cancelled() : Answer::file(chosen.toStdString());
    }
    // As QFileDialog's getOpenFileName and getSaveFileName make theirs: in the folder, with the proposed name.
    const QString start = q.name.empty() ? qs(q.folder) : qs(q.folder + "/" + q.name);
    OneNameFileDialog dialog(nullptr, title, start, filter);
    if (q.kind == QuestionKind::SaveFile) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    const OpenQuestionWindow open(&dialog);
    dialog.exec();
    const QString chosen = dialog.chosen();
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

void closePersonQuestions() {
    // Innermost first: each ends its own loop, and the code that asked it goes on with the answer as the window's
    // close box gives it (an alert's cancel choice, no menu item, no file).
    const std::vector<QPointer<QWidget>> open = openQuestionWindows();
    for (auto window = open.rbegin(); window != open.rend(); ++window) {
        if (*window == nullptr || !(*window)->isVisible()) continue;
        if (auto* dialog = qobject_cast<QDialog*>(window->data())) {
            dialog->reject();
        } else {
            (*window)->close();
        }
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
