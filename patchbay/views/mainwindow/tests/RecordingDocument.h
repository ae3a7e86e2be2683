// The patchbay's document as the main window's tests see it: what the window forwarded to it, in order, and the
// window geometry it keeps for the window.
#pragma once

#include <string>
#include <vector>

#include "CRoutaDoc.h"
#include "IMPPrivateProp.h"

namespace mainwind_test {

// "TimerJob 50", "Update 1000", "Apply 1000", "UpdateObjects", "SetModified 1", ...
std::vector<std::string>& DocumentCalls();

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
