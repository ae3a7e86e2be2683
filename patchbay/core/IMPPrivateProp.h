// What the document hands the main window: its network model and the stored geometry of its window. The
// interface has no reference count of its own: the document lives as long as a PowerPlant document, and the
// window holds the interface only while the document exists. Every slot answers a signed 32-bit status.
#pragma once

#include "MacTypes.h"
#include "TarnValueTypes.h"

class CTarnAppMgr;

class IMPPrivateProp {
public:
    virtual SInt32 QueryInterface(char* id, void** out) = 0;
    virtual SInt32 AddRef() = 0;
    virtual SInt32 Release() = 0;
    virtual SInt32 GetTarnAppMgrPtr(CTarnAppMgr** out) = 0;
    virtual SInt32 GetWindowPos(CPoint* out) = 0;
    virtual SInt32 SetWindowPos(CPoint pos) = 0;
    virtual SInt32 GetWindowSize(CSize* out) = 0;
    virtual SInt32 SetWindowSize(CSize size) = 0;

protected:
    // Not deleted through the interface.
    ~IMPPrivateProp() = default;
};
