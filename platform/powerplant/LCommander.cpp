#include "LCommander.h"

#include <algorithm>

#include "LAction.h"
#include "LAttachment.h"

LCommander* LCommander::sTarget = nullptr;
LCommander* LCommander::sTopCommander = nullptr;
LCommander* LCommander::sDefaultCommander = nullptr;
bool LCommander::sUpdateCommandStatus = false;
std::vector<LCommander**> LCommander::sRemembered;

void LCommander::Remember(LCommander** place) { sRemembered.push_back(place); }

void LCommander::Forget(LCommander** place) {
    sRemembered.erase(std::remove(sRemembered.begin(), sRemembered.end(), place), sRemembered.end());
}

LCommander::LCommander() : LCommander(sDefaultCommander) {}

LCommander::LCommander(LCommander* super) {
    if (super == nullptr && sTopCommander == nullptr) {
        sTopCommander = this;
    }
    SetSuperCommander(super);
}

LCommander::~LCommander() {
    // Subcommanders go first, each taking itself out of the list.
    while (!mSubCommanders.empty()) {
        delete mSubCommanders.back();
    }
    // The target passes up to the nearest commander that stays (subcommanders already handed it to this one), and
    // so does every place that remembers this one.
    mOnDuty = triState_Off;
    for (LCommander** place : sRemembered) {
        if (*place == this) *place = mSuperCommander;
    }
    if (sTarget == this) {
        sTarget = mSuperCommander;
        if (sTarget != nullptr) {
            sTarget->BeTarget();
        }
        // The new target answers for the menu items now, as after a switch of target.
        sUpdateCommandStatus = true;
    }
    if (mSuperCommander != nullptr) {
        mSuperCommander->RemoveSubCommander(this);
    }
    if (sTopCommander == this) {
        sTopCommander = nullptr;
    }
    if (sDefaultCommander == this) {
        sDefaultCommander = nullptr;
    }
}

void LCommander::SetSuperCommander(LCommander* super) {
    if (mSuperCommander != nullptr) {
        mSuperCommander->RemoveSubCommander(this);
    }
    mSuperCommander = super;
    if (super != nullptr) {
        super->AddSubCommander(this);
    }
}

void LCommander::AddSubCommander(LCommander* sub) { mSubCommanders.push_back(sub); }

void LCommander::RemoveSubCommander(LCommander* sub) {
    std::erase(mSubCommanders, sub);
}

bool LCommander::SwitchTarget(LCommander* newTarget) {
    if (newTarget == sTarget) {
        return true;
    }
    if (sTarget != nullptr && !sTarget->AllowDontBeTarget(newTarget)) {
        return false;
    }
    if (newTarget != nullptr && !newTarget->AllowBeTarget(newTarget)) {
        return false;
    }
    // The commanders on both chains stay on duty; those only on the old chain go off.
    LCommander* common = nullptr;
    for (LCommander* c = newTarget; c != nullptr; c = c->mSuperCommander) {
        if (c->mOnDuty == triState_On) {
            common = c;
            break;
        }
    }
    if (sTarget != nullptr) {
        LCommander* old = sTarget;
        old->DontBeTarget();
        for (LCommander* c = old; c != nullptr && c != common; c = c->mSuperCommander) {
            c->TakeOffDuty();
        }
    }
    sTarget = newTarget;
    if (newTarget != nullptr) {
        GoOnDuty(newTarget, common, newTarget);
        newTarget->BeTarget();
    }
    sUpdateCommandStatus = true;
    return true;
}

void LCommander::GoOnDuty(LCommander* from, LCommander* common, LCommander* newTarget) {
    if (from == nullptr || from == common) {
        return;
    }
    GoOnDuty(from->mSuperCommander, common, newTarget);
    from->PutOnDuty(newTarget);
}

void LCommander::PutOnDuty(LCommander*) { mOnDuty = triState_On; }

void LCommander::TakeOffDuty() { mOnDuty = triState_Off; }

bool LCommander::AllowBeTarget(LCommander*) { return true; }

bool LCommander::AllowDontBeTarget(LCommander*) { return true; }

void LCommander::RestoreTarget() { SwitchTarget(this); }

bool LCommander::ProcessCommand(CommandT command, void* param) {
    for (LCommander* c = this; c != nullptr; c = c->mSuperCommander) {
        if (c->ObeyCommand(command, param)) {
            return true;
        }
    }
    return false;
}

// A commander that knows no command lets its super commander answer (ProcessCommand climbs on its own, so the
// default is simply "not mine").
bool LCommander::ObeyCommand(CommandT, void*) { return false; }

void LCommander::ProcessCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark,
                                      Str255 name) {
    enabled = false;
    usesMark = false;
    mark = 0;
    FindCommandStatus(command, enabled, usesMark, mark, name);
}

// Not known here: ask upwards. Commanders that know the command answer and stop the climb.
void LCommander::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    if (mSuperCommander != nullptr) {
        mSuperCommander->FindCommandStatus(command, enabled, usesMark, mark, name);
    }
}

// A commander that is also an attachable (an edit field, a table) lets its attachments see the key first
// (msg_KeyPress with the event); one of them may take the key from the commander.
bool LCommander::ProcessKeyPress(const EventRecord& keyEvent) {
    if (auto* host = dynamic_cast<LAttachable*>(this)) {
        if (!host->ExecuteAttachments(msg_KeyPress, const_cast<EventRecord*>(&keyEvent))) {
            return true;
        }
    }
    return HandleKeyPress(keyEvent);
}

bool LCommander::HandleKeyPress(const EventRecord& keyEvent) {
    return mSuperCommander != nullptr && mSuperCommander->HandleKeyPress(keyEvent);
}

void LCommander::PostAction(LAction* action) {
    if (action == nullptr) {
        return;
    }
    if (mSuperCommander != nullptr) {
        mSuperCommander->PostAction(action);
        return;
    }
    // Nobody keeps an undo record: the change is made and cannot be undone.
    if (action->CanRedo()) {
        action->Redo();
    }
    action->Finalize();
    delete action;
}

bool LCommander::AllowSubRemoval(LCommander*) { return true; }

bool LCommander::AttemptQuit(SInt32 saveOption) {
    // Every subcommander must agree first; one that agrees may delete itself.
    std::vector<LCommander*> subs = mSubCommanders;
    for (LCommander* sub : subs) {
        if (std::find(mSubCommanders.begin(), mSubCommanders.end(), sub) == mSubCommanders.end()) {
            continue;
        }
        if (!sub->AttemptQuit(saveOption)) {
            return false;
        }
    }
    return AttemptQuitSelf(saveOption);
}

bool LCommander::AttemptQuitSelf(SInt32) { return true; }
