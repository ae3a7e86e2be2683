/*
 * Guards each change with CanRedo or CanUndo and flips mIsDone only after the work, so a throwing
 * RedoSelf or UndoSelf leaves the state unchanged.
 */
#include "LAction.h"

void LAction::Redo() {
    if (CanRedo()) {
        RedoSelf();
        mIsDone = true;
    }
}

void LAction::Undo() {
    if (CanUndo()) {
        UndoSelf();
        mIsDone = false;
    }
}
