/*
 * Undoes edits by putting back a copy of the whole text record, not by reversing the change.
 * Typing is copied on construction, so its action must be made before the text changes. Each
 * change or undo then notifies the field.
 */
#include "LTEActions.h"

#include "LEditText.h"
#include "UScrap.h"

LTEAction::LTEAction(LEditText* field, bool alreadyDone) : LAction(alreadyDone), mField(field) { Remember(); }

LTEAction::~LTEAction() = default;

void LTEAction::Remember() {
    mOld = **mField->GetMacTEH();
}

void LTEAction::UndoSelf() {
    **mField->GetMacTEH() = mOld;
    mField->TextChanged();
    mField->UserChangedText();
}

LTETypingAction::LTETypingAction(LEditText* field) : LTEAction(field, true) {}

// The field forgets its run of typing when the action goes (when nobody keeps an undo record, at once).
LTETypingAction::~LTETypingAction() { mField->ForgetTypingAction(this); }

LTEPasteAction::LTEPasteAction(LEditText* field, std::u16string characters)
    : LTEAction(field, false), mCharacters(std::move(characters)) {}

void LTEPasteAction::RedoSelf() {
    // Copies again, since text or selection may have changed since construction or an undo.
    Remember();
    TarnTEInsertCharacters(mCharacters, mField->GetMacTEH());
    mField->TextChanged();
    mField->UserChangedText();
}

LTEClearAction::LTEClearAction(LEditText* field) : LTEAction(field, false) {}

void LTEClearAction::RedoSelf() {
    Remember();
    TEDelete(mField->GetMacTEH());
    mField->TextChanged();
    mField->UserChangedText();
}
