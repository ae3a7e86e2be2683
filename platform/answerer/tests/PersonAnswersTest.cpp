// The person's side of the answerer: the real message box, popup menu, file and colour dialogs. Each test arms a
// zero-time timer before it asks; the timer fires inside the dialog's own event loop, checks what the dialog
// shows and answers it as a person would (a button, a key, a file, a colour), so no test waits for anyone.
#include <functional>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <gtest/gtest.h>

#include "Answerer.h"

namespace {

using platform::Answer;
using platform::Ask;
using platform::Question;
using platform::QuestionKind;
namespace answerer = platform::answerer;

// How many turns of the dialog's loop the timer waits for the dialog to come up before it gives up.
constexpr int kTurnsToShow = 50;

// Closes a dialog or menu that is still up after its answer (a failed check returned early): the test fails,
// but it does not wait for a person.
void closeWhatIsLeft(const QPointer<QWidget>& shown) {
    QTimer::singleShot(0, [shown] {
        if (shown == nullptr || !shown->isVisible()) return;
        ADD_FAILURE() << "the dialog or menu was left open";
        if (auto* dialog = qobject_cast<QDialog*>(shown.data())) dialog->reject();
        else shown->hide();
    });
}

// Runs answer on the dialog or menu that the next question opens, from a zero-time timer. The test fails when
// none comes up; one that is up always ends, so the question returns.
void whenShown(std::function<void(QWidget*)> answer, int turnsLeft = kTurnsToShow) {
    QTimer::singleShot(0, [answer = std::move(answer), turnsLeft] {
        QWidget* shown = QApplication::activePopupWidget();
        if (shown == nullptr) shown = QApplication::activeModalWidget();
        if (shown != nullptr) {
            answer(shown);
            closeWhatIsLeft(shown);
        } else if (turnsLeft > 0) {
            whenShown(answer, turnsLeft - 1);
        } else {
            ADD_FAILURE() << "no dialog or menu came up";
        }
    });
}

void press(QWidget* widget, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
}

class PersonAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        answerer::reset();
        answerer::setMode(answerer::Mode::Person);
    }
    void TearDown() override {
        answerer::setMode(answerer::Mode::Scripted);
        answerer::reset();
    }
};

Question saveChanges() {
    Question q;
    q.caption = "Patchbay";
    q.text = "Save changes to \"Studio\"?";
    q.detail = "Your changes are lost if you don't save them.";
    q.icon = platform::AlertIcon::Caution;
    q.choices = {{"Don't Save"}, {"Cancel"}, {"Save"}};
    q.defaultChoice = 2;
    q.cancelChoice = 1;
    return q;
}

std::vector<std::string> buttonTexts(QMessageBox* box) {
    std::vector<std::string> texts;
    for (QAbstractButton* button : box->buttons()) texts.push_back(button->text().toStdString());
    return texts;
}

TEST_F(PersonAnswers, AnAlertShowsItsTextsAndButtonsAndAnswersTheOneClicked) {
    for (int clicked = 0; clicked < 3; ++clicked) {
        SCOPED_TRACE(clicked);
        whenShown([clicked](QWidget* shown) {
            auto* box = qobject_cast<QMessageBox*>(shown);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Patchbay");
            EXPECT_EQ(box->text(), "Save changes to \"Studio\"?");
            EXPECT_EQ(box->informativeText(), "Your changes are lost if you don't save them.");
            EXPECT_EQ(box->icon(), QMessageBox::Warning);
            EXPECT_EQ(buttonTexts(box), (std::vector<std::string>{"Don't Save", "Cancel", "Save"}));
            ASSERT_NE(box->defaultButton(), nullptr);
            EXPECT_EQ(box->defaultButton()->text(), "Save");
            box->buttons().at(clicked)->click();
        });
        EXPECT_EQ(Ask(saveChanges()).choice, clicked);
    }
    EXPECT_EQ(answerer::asked().size(), 3u);
}

TEST_F(PersonAnswers, EscapeOnAnAlertChoosesItsCancelButton) {
    whenShown([](QWidget* shown) { press(shown, Qt::Key_Escape); });
    EXPECT_EQ(Ask(saveChanges()).choice, 1);
}

TEST_F(PersonAnswers, AnAlertWithoutButtonsOffersOKWhichAnswersZero) {
    Question note;
    note.caption = "Patchbay";
    note.text = "The network was applied.";
    note.icon = platform::AlertIcon::Stop;
    whenShown([](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        ASSERT_EQ(box->buttons().size(), 1);
        box->buttons().front()->click();
    });
    EXPECT_EQ(Ask(note).choice, 0);
}

// A text naming "Ре́жисер" (a combining acute on a Cyrillic letter the font has no glyph of its own for) is shown in
// the font that stands the acute on its letter (platform/base/MarkPlacement.h), in an alert's labels and a menu's
// items alike; a text without such a mark keeps the font's own shaping.
TEST_F(PersonAnswers, ATextWithACombiningMarkIsShownInTheFontThatPlacesItOnItsLetter) {
    const std::string director = "\xD0\xA0\xD0\xB5\xCC\x81\xD0\xB6\xD0\xB8\xD1\x81\xD0\xB5\xD1\x80";
    const auto ownGlyphs = [](const QWidget& widget) {
        return (widget.font().styleStrategy() & QFont::PreferNoShaping) != 0;
    };
    Question note;
    note.caption = "Patchbay";
    note.text = "These devices on another FireWire interface are not managed:\r" + director;
    note.detail = "Plain words.";
    whenShown([&](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        ASSERT_NE(box, nullptr);
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            EXPECT_EQ(ownGlyphs(*label), label->text().contains(QChar(0x0301))) << label->text().toStdString();
        }
        box->buttons().front()->click();
    });
    Ask(note);

    Question menu;
    menu.kind = QuestionKind::Menu;
    menu.choices = {{"KSV Device (" + director + ")"}, {"QD4"}};
    menu.x = 40;
    menu.y = 60;
    whenShown([&](QWidget* shown) {
        auto* popup = qobject_cast<QMenu*>(shown);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->actions().size(), 2);
        EXPECT_TRUE(popup->actions().at(0)->font().styleStrategy() & QFont::PreferNoShaping);
        EXPECT_FALSE(popup->actions().at(1)->font().styleStrategy() & QFont::PreferNoShaping);
        press(shown, Qt::Key_Escape);
    });
    Ask(menu);
}

// A line that begins with an isolated Arabic name runs left to right as its English words do, in the message and in
// its explanation; a line of Arabic words runs right to left, and a line of English words is left as it is.
TEST_F(PersonAnswers, EachLineOfAnAlertRunsInTheDirectionOfItsOwnWords) {
    const std::string hall = "\xD9\x82\xD8\xA7\xD8\xB9\xD8\xA9 \xD8\xA7\xD9\x84\xD9\x83\xD8\xA8\xD8\xB1\xD9\x89";  // "قاعة الكبرى"
    const std::string kept = "\xD9\x82\xD8\xA7\xD8\xB9\xD8\xA9";                                      // "قاعة"
    const auto isolated = [](const std::string& name) { return "\xE2\x81\xA8" + name + "\xE2\x81\xA9"; };
    Question note;
    note.caption = "Patchbay";
    note.text = "Some devices keep shorter names:\r" + isolated(hall) + " keeps \"" + isolated(kept) + "\"\r" + hall;
    note.detail = isolated(hall) + " (GUID 4c7e150000000002)";
    whenShown([&](QWidget* shown) {
        auto* box = qobject_cast<QMessageBox*>(shown);
        ASSERT_NE(box, nullptr);
        // Each line as Qt lays it out: a block of a text document.
        const auto directions = [](const QString& text) {
            QTextDocument document;
            document.setPlainText(text);
            std::vector<Qt::LayoutDirection> found;
            for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
                found.push_back(block.textDirection());
            return found;
        };
        EXPECT_EQ(directions(box->text()),
                  (std::vector<Qt::LayoutDirection>{Qt::LeftToRight, Qt::LeftToRight, Qt::RightToLeft}));
        EXPECT_EQ(directions(box->informativeText()), (std::vector<Qt::LayoutDirection>{Qt::LeftToRight}));
        EXPECT_TRUE(box->text().startsWith(u"Some devices"));
        box->buttons().front()->click();
    });
    Ask(note);
}

Question panelMenu() {
    Question q;
    q.kind = QuestionKind::Menu;
    q.choices = {{"Audio", true, true}, {"MIDI"}, {"", true, false, true}, {"Word Clock", false}, {"Lists"}};
    q.x = 40;
    q.y = 60;
    return q;
}

TEST_F(PersonAnswers, AMenuShowsItsItemsAndAnswersTheOneChosenByKeys) {
    whenShown([](QWidget* shown) {
        auto* menu = qobject_cast<QMenu*>(shown);
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), 5);
        EXPECT_EQ(actions[0]->text(), "Audio");
        EXPECT_TRUE(actions[0]->isChecked());
        EXPECT_FALSE(actions[1]->isChecked());
        EXPECT_TRUE(actions[2]->isSeparator());
        EXPECT_FALSE(actions[3]->isEnabled());
        EXPECT_EQ(menu->pos(), QPoint(40, 60));
        menu->setActiveAction(actions[4]);
        press(menu, Qt::Key_Return);
    });
    EXPECT_EQ(Ask(panelMenu()).choice, 4);
}

// A menu item's text is drawn as it is: a plug named "Kick & Snare" keeps its "&", which is no mnemonic, and a tab in
// a name starts no shortcut column.
TEST_F(PersonAnswers, AMenuItemShowsAnAmpersandAndATabAsTheyAre) {
    Question menu;
    menu.kind = QuestionKind::Menu;
    menu.choices = {{"Kick & Snare"}, {"Room\tMic"}};
    menu.x = 40;
    menu.y = 60;
    whenShown([&](QWidget* shown) {
        auto* popup = qobject_cast<QMenu*>(shown);
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->actions().size(), 2);
        for (QAction* action : popup->actions()) {
            EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
            EXPECT_FALSE(action->text().contains(u'\t')) << action->text().toStdString();
        }
        press(shown, Qt::Key_Escape);
    });
    Ask(menu);
}

TEST_F(PersonAnswers, EscapeOnAMenuChoosesNothing) {
    whenShown([](QWidget* shown) { press(shown, Qt::Key_Escape); });
    EXPECT_EQ(Ask(panelMenu()).choice, -1);
}

struct FileCase {
    const char* name;
    QuestionKind kind;
    const char* proposed;  // the name the question proposes
    const char* chosen;    // what the person picks in the folder; null: cancels
};

TEST_F(PersonAnswers, FileDialogsOpenInTheFolderWithTheFiltersAndAnswerThePathPicked) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QDir(folder.path()).mkdir("Presets");
    {
        QFile existing(folder.filePath("Studio.tnc"));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    }
    const FileCase cases[] = {
        {"open", QuestionKind::OpenFile, "", "Studio.tnc"},
        {"save", QuestionKind::SaveFile, "Untitled.tnc", "Untitled.tnc"},
        {"folder", QuestionKind::ChooseFolder, "", "Presets"},
        {"cancelled", QuestionKind::OpenFile, "", nullptr},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Question q;
        q.kind = c.kind;
        q.text = "Choose a configuration";
        q.folder = folder.path().toStdString();
        q.name = c.proposed;
        if (c.kind != QuestionKind::ChooseFolder) q.filters = {"Configurations (*.tnc)", "Templates (*.tnx)"};
        whenShown([&c, &folder](QWidget* shown) {
            auto* dialog = qobject_cast<QFileDialog*>(shown);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), "Choose a configuration");
            EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
            if (c.kind != QuestionKind::ChooseFolder) {
                EXPECT_EQ(dialog->nameFilters(), (QStringList{"Configurations (*.tnc)", "Templates (*.tnx)"}));
            }
            if (*c.proposed != '\0') {
                ASSERT_FALSE(dialog->selectedFiles().isEmpty());
                EXPECT_EQ(QFileInfo(dialog->selectedFiles().front()).fileName(), c.proposed);
            }
            if (c.chosen == nullptr) {
                dialog->reject();
                return;
            }
            dialog->selectFile(folder.filePath(c.chosen));
            // As the Open or Save button does: the file dialog's accept checks the choice first.
            static_cast<QDialog*>(dialog)->accept();
        });
        const Answer answer = Ask(q);
        if (c.chosen == nullptr) {
            EXPECT_EQ(answer.choice, -1);
            EXPECT_EQ(answer.path, "");
        } else {
            EXPECT_EQ(answer.choice, 0);
            EXPECT_EQ(QFileInfo(QString::fromStdString(answer.path)).canonicalFilePath(),
                      QFileInfo(folder.filePath(c.chosen)).canonicalFilePath());
        }
    }
}

// After an alert or a file dialog the program's window has the keyboard again, so its command keys work without
// a click first.
TEST_F(PersonAnswers, TheWindowThatHadTheKeyboardHasItAgainAfterADialog) {
    QWidget window;
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &window);
    for (const QuestionKind kind : {QuestionKind::Alert, QuestionKind::OpenFile}) {
        SCOPED_TRACE(static_cast<int>(kind));
        Question q = saveChanges();
        q.kind = kind;
        whenShown([](QWidget* shown) { qobject_cast<QDialog*>(shown)->reject(); });
        Ask(q);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeWindow(), &window);
    }
}

TEST_F(PersonAnswers, TheColourDialogStartsAtTheColourAndAnswersTheOnePickedIn16Bits) {
    Question q;
    q.kind = QuestionKind::Color;
    q.text = "Node colour";
    q.colour = {0x1010, 0x8080, 0xF0F0};
    whenShown([](QWidget* shown) {
        auto* dialog = qobject_cast<QColorDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Node colour");
        EXPECT_EQ(dialog->currentColor(), QColor(0x10, 0x80, 0xF0));
        dialog->setCurrentColor(QColor(10, 20, 30));
        dialog->accept();
    });
    const Answer picked = Ask(q);
    EXPECT_EQ(picked.choice, 0);
    EXPECT_EQ(picked.colour, (platform::RGB16{10 * 257, 20 * 257, 30 * 257}));

    whenShown([](QWidget* shown) { qobject_cast<QDialog*>(shown)->reject(); });
    EXPECT_EQ(Ask(q).choice, -1);
}

}  // namespace
