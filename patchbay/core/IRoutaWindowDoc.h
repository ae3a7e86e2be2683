// The patchbay's document as its main window and the application hold it: the window forwards its timer, the
// network exchanges, the merge jobs and the edits' modified mark; its node boxes ask whether the save sheet is
// open; the application asks whether an attribute dialog runs before it replaces the document. The patchbay's
// document implements it; the window's and the application's tests give them a recording document instead.
#pragma once

#include "MacTypes.h"

class IRoutaWindowDoc {
public:
    virtual void SetModified(bool modified) = 0;
    // True while one of the window's attribute dialogs runs.
    virtual bool CheckAttrDialog() = 0;
    // True while the document shows its save sheet.
    virtual bool IsSaveSheetOpen() const = 0;
    // The time since the last call, for the document's count-downs.
    virtual void TimerJob(SInt32 elapsedMs) = 0;
    virtual void Apply(int code) = 0;
    virtual void Update(int code, UInt8 fromApply, UInt8 newDocument) = 0;
    // The merge jobs the window runs for the document. UpdateObjects answers whether the network read back
    // changed the document.
    virtual bool UpdateObjects() = 0;
    virtual void ApplyObjects() = 0;
    virtual void SyncObjects() = 0;
    virtual void NewObjects() = 0;
    virtual void AutoLoadObjects() = 0;

protected:
    // Not deleted through the interface: the document is a PowerPlant document.
    ~IRoutaWindowDoc() = default;
};
