// An undoable change: done once when posted, undone and redone by the commander that keeps the undo record.
#pragma once

#include "PPTypes.h"

class LAction {
public:
    // alreadyDone: the change happened before the action was made (typing), so posting it does not redo it.
    explicit LAction(bool alreadyDone = false) : mIsDone(alreadyDone) {}
    LAction(const LAction&) = delete;
    LAction& operator=(const LAction&) = delete;
    virtual ~LAction() = default;

    virtual void Finalize() {}
    virtual void Redo();
    virtual void Undo();
    virtual bool CanRedo() const { return !mIsDone; }
    virtual bool CanUndo() const { return mIsDone; }
    bool IsDone() const { return mIsDone; }
    // False for an action that changes nothing worth undoing.
    virtual bool IsPostable() const { return true; }

protected:
    virtual void RedoSelf() {}
    virtual void UndoSelf() {}

private:
    bool mIsDone = false;
};
