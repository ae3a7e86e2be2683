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
    // The text, its characters and the selection from before.
    TERec mOld;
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

// Pastes the given characters over the selection.
class LTEPasteAction : public LTEAction {
public:
    LTEPasteAction(LEditText* field, std::u16string characters);

protected:
    void RedoSelf() override;

private:
    std::u16string mCharacters;
};

class LTEClearAction : public LTEAction {
public:
    explicit LTEClearAction(LEditText* field);

protected:
    void RedoSelf() override;
};
