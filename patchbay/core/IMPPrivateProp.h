// The document's small interface to its window: the window reaches the document's network model and the window
// geometry the document keeps (and saves in its files) through it. The document's lifetime is a PowerPlant
// document's, so nothing is counted: the first three operations only answer 0.
#pragma once

#include <cstdint>

#include "TarnValueTypes.h"

class CTarnAppMgr;

// Width and height of a window.
struct CSize {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    bool operator==(const CSize&) const = default;
};

class IMPPrivateProp {
public:
    virtual std::int32_t QueryInterface(char* id, void** out) = 0;
    virtual std::int32_t AddRef() = 0;
    virtual std::int32_t Release() = 0;
    // The document's model.
    virtual std::int32_t GetTarnAppMgrPtr(CTarnAppMgr** out) = 0;
    // Top-left of the window in global coordinates.
    virtual std::int32_t GetWindowPos(CPoint* out) = 0;
    virtual std::int32_t SetWindowPos(CPoint pos) = 0;
    virtual std::int32_t GetWindowSize(CSize* out) = 0;
    virtual std::int32_t SetWindowSize(CSize size) = 0;

protected:
    // The window never deletes the document through this interface.
    ~IMPPrivateProp() = default;
};
