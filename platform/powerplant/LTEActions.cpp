#include "LTEActions.h"

#include "LEditText.h"
#include "UScrap.h"

LTEAction::LTEAction(LEditText* field, bool alreadyDone) : LAction(alreadyDone), mField(field) { Remember(); }

LTEAction::~LTEAction() = default;

void LTEAction::Remember() {
    TEHandle te = mField->GetMacTEH();
    mOldText = (*te)->text;
    mOldStart = (*te)->selStart;
    mOldEnd = (*te)->selEnd;
}

void LTEAction::UndoSelf() {
    TEHandle te = mField->GetMacTEH();
    TESetText(mOldText.data(), static_cast<SInt32>(mOldText.size()), te);
    TESetSelect(mOldStart, mOldEnd, te);
    mField->TextChanged();
    mField->UserChangedText();
}

LTETypingAction::LTETypingAction(LEditText* field) : LTEAction(field, true) {}

// The field forgets its run of typing when the action goes (when nobody keeps an undo record, at once).
LTETypingAction::~LTETypingAction() { mField->ForgetTypingAction(this); }

LTEPasteAction::LTEPasteAction(LEditText* field, std::string text) : LTEAction(field, false), mText(std::move(text)) {}

void LTEPasteAction::RedoSelf() {
    Remember();
    TEInsert(mText.data(), static_cast<SInt32>(mText.size()), mField->GetMacTEH());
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
