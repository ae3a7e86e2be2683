// The chain of command: commanders form a tree from the top commander (the application) down to the target, the
// one on duty that gets keys and commands first. What a commander does not handle goes to its super commander.
#pragma once

#include <vector>

#include "PPTypes.h"

class LAction;

// Save options of quitting (AttemptQuit): ask, save without asking, do not save.
enum : SInt32 { kAEAsk = 0x61736B20, kAEYes = 0x79657320, kAENo = 0x6E6F2020 };

class LCommander {
public:
    static LCommander* sTarget;
    static LCommander* sTopCommander;
    static LCommander* sDefaultCommander;
    // Set whenever the enabled state of menu commands may have changed; the application refreshes the menus then.
    static bool sUpdateCommandStatus;

    LCommander();
    explicit LCommander(LCommander* super);
    LCommander(const LCommander&) = delete;
    LCommander& operator=(const LCommander&) = delete;
    virtual ~LCommander();

    static LCommander* GetTarget() { return sTarget; }
    static LCommander* GetTopCommander() { return sTopCommander; }
    static void SetDefaultCommander(LCommander* commander) { sDefaultCommander = commander; }
    static LCommander* GetDefaultCommander() { return sDefaultCommander; }
    static void SetUpdateCommandStatus(bool update) { sUpdateCommandStatus = update; }
    static bool GetUpdateCommandStatus() { return sUpdateCommandStatus; }

    LCommander* GetSuperCommander() const { return mSuperCommander; }
    virtual void SetSuperCommander(LCommander* super);
    const std::vector<LCommander*>& GetSubCommanders() const { return mSubCommanders; }

    // Makes the commander the target: the commanders between the old and the new target go off and on duty.
    static bool SwitchTarget(LCommander* newTarget);
    // Makes the commander the target again when it is on the chain of an old target that went away.
    void RestoreTarget();
    // A place that remembers a commander to go back to later (a modal dialog's target from before it). When that
    // commander goes, the place takes its super commander instead, the nearest that stays, as the target itself
    // would; so the place never holds a commander that is gone. Forget the place before it goes.
    static void Remember(LCommander** place);
    static void Forget(LCommander** place);
    bool IsTarget() const { return sTarget == this; }
    bool IsOnDuty() const { return mOnDuty == triState_On; }
    ETriState GetOnDutyState() const { return mOnDuty; }

    // Runs the command at the first commander from this one upwards that obeys it; false when none did.
    virtual bool ProcessCommand(CommandT command, void* param = nullptr);
    virtual bool ObeyCommand(CommandT command, void* param = nullptr);
    // Asks the chain whether a command is enabled (and its mark and name), upwards from this commander.
    void ProcessCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name);
    virtual void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name);

    // A key the commander does not handle goes to its super commander; false at the top.
    bool ProcessKeyPress(const EventRecord& keyEvent);
    virtual bool HandleKeyPress(const EventRecord& keyEvent);

    // Hands an undoable action to the chain (the commander that keeps the undo record), or does it at once
    // when nobody keeps one. The action belongs to the chain afterwards.
    virtual void PostAction(LAction* action);

    virtual bool AllowSubRemoval(LCommander* sub);
    virtual bool AttemptQuit(SInt32 saveOption);

protected:
    virtual bool AttemptQuitSelf(SInt32 saveOption);
    virtual void PutOnDuty(LCommander* newTarget);
    virtual void TakeOffDuty();
    virtual bool AllowBeTarget(LCommander* newTarget);
    virtual bool AllowDontBeTarget(LCommander* newTarget);
    virtual void BeTarget() {}
    virtual void DontBeTarget() {}

    // The list of sub commanders alone (a sub commander keeps its super commander): a commander may take some
    // out while it lets the framework's key handling walk the list, and append them again afterwards.
    void AddSubCommander(LCommander* sub);
    void RemoveSubCommander(LCommander* sub);

private:
    static void GoOnDuty(LCommander* from, LCommander* common, LCommander* newTarget);

    static std::vector<LCommander**> sRemembered;

    LCommander* mSuperCommander = nullptr;
    std::vector<LCommander*> mSubCommanders;
    ETriState mOnDuty = triState_Off;
};
