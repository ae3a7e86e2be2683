#include "Answerer.h"

#include <gtest/gtest.h>

namespace {

using platform::Answer;
using platform::Ask;
using platform::Question;
using platform::QuestionKind;
namespace answerer = platform::answerer;

class Answers : public ::testing::Test {
protected:
    void SetUp() override { answerer::reset(); }
    void TearDown() override { answerer::reset(); }
};

Question saveChanges() {
    Question q;
    q.caption = "Patchbay";
    q.text = "Save changes to \"Studio\"?";
    q.choices = {{"Save"}, {"Cancel"}, {"Don't Save"}};
    q.defaultChoice = 0;
    q.cancelChoice = 1;
    return q;
}

TEST_F(Answers, QueuedAnswersAreUsedInOrderAndEveryQuestionIsRecorded) {
    answerer::queue(Answer::button(2));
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

TEST_F(Answers, AnUnansweredQuestionIsCancelledAndNeverBlocks) {
    EXPECT_EQ(Ask(saveChanges()).choice, 1);
    Question menu;
    menu.kind = QuestionKind::Menu;
    menu.choices = {{"Disconnect"}, {"Identify"}};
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

}  // namespace
