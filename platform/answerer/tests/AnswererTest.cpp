/*
 * Exercises the scripted side of the answerer, where Ask takes its answer from a queue and opens
 * no Qt dialog. Answers are queued first, Ask is called as a program would call it, and then the
 * returned answer, the recorded questions or the journal file are checked. The queue, the record
 * and the look belong to the whole process, so the fixture clears them around each test. The
 * journal is steered by an environment variable instead, which its test sets and unsets itself.
 */
#include "Answerer.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using platform::Answer;
using platform::Ask;
using platform::Question;
using platform::QuestionKind;
namespace answerer = platform::answerer;

class Answers : public ::testing::Test {
protected:
    // Reset leaves the mode as it is, so these tests rest on Scripted being the default.
    void SetUp() override { answerer::reset(); }
    void TearDown() override { answerer::reset(); }
};

Question saveChanges() {
    Question q;
    q.caption = "Patchbay";
    q.text = "Save changes to \"Studio\"?";
    q.choices = {{"Save"}, {"Cancel"}, {"Don't Save"}};
    q.defaultChoice = 0;
    // Index 1 is "Cancel", which Ask returns when nothing is queued.
    q.cancelChoice = 1;
    return q;
}

TEST_F(Answers, QueuedAnswersAreUsedInOrderAndEveryQuestionIsRecorded) {
    answerer::queue(Answer::button(2));
    // A file answer carries choice 0 along with its path.
    answerer::queue(Answer::file("/tmp/studio.tnc"));
    EXPECT_EQ(Ask(saveChanges()).choice, 2);
    Question open;
    open.kind = QuestionKind::OpenFile;
    open.filters = {"Configurations (*.tnc)"};
    EXPECT_EQ(Ask(open).path, "/tmp/studio.tnc");
    EXPECT_EQ(answerer::pending(), 0u);
    ASSERT_EQ(answerer::asked().size(), 2u);
    EXPECT_EQ(answerer::asked()[0].text, "Save changes to \"Studio\"?");
    EXPECT_EQ(answerer::asked()[0].choices[2].text, "Don't Save");
    EXPECT_EQ(answerer::asked()[1].kind, QuestionKind::OpenFile);
}

// A test looks at each question while it is asked: before its answer, with the question already recorded.
TEST_F(Answers, ALookSeesEachQuestionBeforeItIsAnswered) {
    std::vector<std::string> seen;
    // Ask calls the look after releasing its lock; pending() takes that same lock, so calling it
    // from here would otherwise deadlock.
    answerer::whenAsked([&](const Question& q) {
        seen.push_back(q.text + " pending " + std::to_string(answerer::pending()) + " asked " +
                       std::to_string(answerer::asked().size()));
    });
    answerer::queue(Answer::button(0));
    Ask(saveChanges());
    Ask(saveChanges());
    // The look runs before the answer is popped: the first Ask still sees the one queued answer,
    // the second finds the queue empty and two questions recorded.
    EXPECT_EQ(seen, (std::vector<std::string>{"Save changes to \"Studio\"? pending 1 asked 1",
                                              "Save changes to \"Studio\"? pending 0 asked 2"}));
    answerer::reset();
    Ask(saveChanges());
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(Answers, AnUnansweredQuestionIsCancelledAndNeverBlocks) {
    EXPECT_EQ(Ask(saveChanges()).choice, 1);
    Question menu;
    menu.kind = QuestionKind::Menu;
    menu.choices = {{"Disconnect"}, {"Identify"}};
    // This menu keeps the default cancelChoice of -1, so the answer is -1 where the alert above
    // gave 1.
    const Answer none = Ask(menu);
    EXPECT_EQ(none.choice, -1);
    EXPECT_TRUE(none.path.empty());
    EXPECT_EQ(answerer::asked().size(), 2u);
}

TEST_F(Answers, ResetForgetsQueuedAnswersAndQuestions) {
    answerer::queue(Answer::button(0));
    Ask(saveChanges());
    answerer::queue(Answer::button(0));
    answerer::reset();
    EXPECT_EQ(answerer::pending(), 0u);
    EXPECT_TRUE(answerer::asked().empty());
    EXPECT_EQ(answerer::mode(), answerer::Mode::Scripted);
}

// A run of the real programs is checked afterwards through the journal: every alert asked and every text told, one
// line each, named by program and process; menus and file dialogs are no part of it.
TEST_F(Answers, AlertsAndToldTextsGoToTheJournalOneLineEach) {
    // A writable array, because mkdtemp replaces the X's in place.
    char folder[] = "/tmp/tarn-journal-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string journal = std::string(folder) + "/alerts.log";
    // The variable is read anew for each journal line, so setting it here takes effect at once.
    setenv("TARN_ALERT_JOURNAL", journal.c_str(), 1);
    Question alert = saveChanges();
    alert.detail = "Your changes will be lost.";
    Ask(alert);
    Question menu;
    menu.kind = QuestionKind::Menu;
    menu.choices = {{"Connect"}};
    Ask(menu);
    platform::Tell("Load configuration failed", "Failed to load the configuration from file path:\n/tmp/a.tnc");
    // The Mac's line break (a carriage return), and a Windows one, keep the lines apart as well.
    Question named;
    named.caption = "TarnRouta";
    named.text = "A device carries audio but its word clock is not connected.\rStreaming Driver : Tarn Driver";
    Ask(named);
    // The carriage return is skipped when a line feed follows, so the pair gives one " / " and not
    // two.
    platform::Tell("Note", "first\r\nsecond");
    unsetenv("TARN_ALERT_JOURNAL");
    platform::Tell("Not journaled", "without the variable");

    std::ifstream in(journal);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string who = std::string(program_invocation_short_name) + "[" + std::to_string(getpid()) + "] ";
    // Comparing the whole file also proves that the menu and the text told after unsetenv added
    // nothing.
    EXPECT_EQ(text, who + "Patchbay: Save changes to \"Studio\"? / Your changes will be lost.\n" + who +
                        "Load configuration failed: Failed to load the configuration from file path: / /tmp/a.tnc\n" +
                        who +
                        "TarnRouta: A device carries audio but its word clock is not connected. / Streaming Driver : "
                        "Tarn Driver\n" +
                        who + "Note: first / second\n");
    // The file goes first, since rmdir removes only an empty directory.
    unlink(journal.c_str());
    rmdir(folder);
}

TEST_F(Answers, DismissingAMenuThatIsNotOpenChangesNothing) {
    // Only the address serves, as the menu's key; the value is never read.
    int key = 0;
    platform::DismissMenu(&key);
    platform::DismissMenu(nullptr);
    answerer::queue(Answer::button(0));
    Question menu;
    menu.kind = QuestionKind::Menu;
    menu.menu = &key;
    menu.choices = {{"Connect"}};
    EXPECT_EQ(Ask(menu).choice, 0);
}

}  // namespace
