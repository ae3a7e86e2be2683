// Undoable text changes of an edit field. Each keeps the text and selection from before it, so that undoing
// puts them back. Typing is done as it happens (the action only records it); paste and clear are done when the
// action is posted.
#pragma once

#include <string>

#include "LAction.h"
#include "TextEdit.h"

class LEditText;

class LTEAction : public LAction {
public:
    LTEAction(LEditText* field, bool alreadyDone);
    ~LTEAction() override;

protected:
    void UndoSelf() override;
    void Remember();

    LEditText* mField;
    std::string mOldText;
    SInt16 mOldStart = 0;
    SInt16 mOldEnd = 0;
};

class LTETypingAction : public LTEAction {
public:
    explicit LTETypingAction(LEditText* field);
    ~LTETypingAction() override;
    void InputCharacter() { ++mTyped; }
    void BackwardErase() { ++mErased; }
    void ForwardErase() { ++mErased; }
    int Typed() const { return mTyped; }

private:
    int mTyped = 0;
    int mErased = 0;
};

// Pastes the given text over the selection.
class LTEPasteAction : public LTEAction {
public:
    LTEPasteAction(LEditText* field, std::string text);

protected:
    void RedoSelf() override;

private:
    std::string mText;
};

class LTEClearAction : public LTEAction {
public:
    explicit LTEClearAction(LEditText* field);

protected:
    void RedoSelf() override;
};
