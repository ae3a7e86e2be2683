// The patchbay's document as the main window's tests see it: what the window forwarded to it, in order, and the
// window geometry it keeps for the window.
#pragma once

#include <string>
#include <vector>

#include "IMPPrivateProp.h"
#include "IRoutaWindowDoc.h"
#include "LDocument.h"

namespace mainwind_test {

// "TimerJob 50", "Update 1000", "Apply 1000", "UpdateObjects", ...
std::vector<std::string>& DocumentCalls();

// A plain PowerPlant document that notes in DocumentCalls what the window forwards to it.
class RecordingDocument : public LSingleDoc, public IRoutaWindowDoc {
public:
    explicit RecordingDocument(LCommander* super) : LSingleDoc(super) {}

    void SetModified(bool modified) override { LSingleDoc::SetModified(modified); }
    bool AskSaveAs(FSSpec&, bool) override { return false; }
    bool CheckAttrDialog() override { return false; }
    bool IsSaveSheetOpen() const override { return false; }
    void TimerJob(SInt32 elapsedMs) override;
    void Apply(int code) override;
    void Update(int code, UInt8 fromApply, UInt8 newDocument) override;
    bool UpdateObjects() override;
    void ApplyObjects() override;
    void SyncObjects() override;
    void NewObjects() override;
    void AutoLoadObjects() override;

    // Whether Update reads the network back: it then posts the update job, as the patchbay's document does; and
    // whether what it reads back changes the document.
    bool readsBack = false;
    bool readBackChanges = true;
};

// The document interface: stored geometry and the model manager it hands out; AddRef and Release counted.
class RecordingProp : public IMPPrivateProp {
public:
    SInt32 QueryInterface(char*, void**) override { return 0; }
    SInt32 AddRef() override { return ++references; }
    SInt32 Release() override { return --references; }
    SInt32 GetTarnAppMgrPtr(CTarnAppMgr** out) override {
        *out = manager;
        return 0;
    }
    SInt32 GetWindowPos(CPoint* out) override {
        *out = position;
        return 0;
    }
    SInt32 SetWindowPos(CPoint pos) override {
        position = pos;
        return 0;
    }
    SInt32 GetWindowSize(CSize* out) override {
        *out = size;
        return 0;
    }
    SInt32 SetWindowSize(CSize value) override {
        size = value;
        return 0;
    }
    virtual ~RecordingProp() = default;

    CTarnAppMgr* manager = nullptr;
    CPoint position;
    CSize size;
    int references = 0;
};

}  // namespace mainwind_test
