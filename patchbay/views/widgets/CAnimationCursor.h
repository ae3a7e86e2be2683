// An animated cursor over its pane: on every cursor-adjustment message the next frame of an 'acur' list shows,
// at most once per cycle.
#pragma once

#include <vector>

#include "LAttachment.h"
#include "QDCursors.h"

class CAnimationCursor : public LAttachment {
public:
    // id 0 makes an attachment without frames; any other id loads its 'acur' (throws -192 when it or one of its
    // cursors is missing).
    explicit CAnimationCursor(ResIDT acurID = 0, SInt16 wait = 0);
    ~CAnimationCursor() override;

    // Loads the frames of the 'acur' resource id in place of the present ones. Detached frames are copies of
    // their cursors; kept ones are the resources themselves.
    virtual void SetResID(ResIDT id, Boolean detach);
    // The next frame once more than the cycle has passed since the last change.
    virtual void Rotate();
    // The next (or previous) frame at once.
    virtual void Spin(Boolean backward);
    virtual void SetWait(SInt16 wait) { mWait = wait; }
    virtual void DisposeCursors();

    void InitIndex() { mFrameIndex = 0; }
    void SetCycle(UInt32 ticks) { mCycle = ticks; }
    UInt32 GetCycle() const { return mCycle; }
    SInt16 GetWait() const { return mWait; }
    SInt16 GetFrameCount() const { return mFrameCount; }
    SInt16 GetFrameIndex() const { return mFrameIndex; }
    // The cursor of frame index (from 1); null when there is no such frame.
    CursHandle GetCursorHandle(SInt16 index) const;

protected:
    void ExecuteSelf(MessageT message, void* param) override;

private:
    void ShowFrame();

    std::vector<CursHandle> mCursors;
    UInt32 mCycle = 30;
    UInt32 mLastTick = 0;
    SInt16 mWait = 0;
    SInt16 mFrameCount = 0;
    SInt16 mFrameIndex = 0;
    bool mDetached = false;
};
