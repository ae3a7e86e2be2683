/*
 * Loads a list of cursors and steps through it as cursor-adjustment messages reach the host pane.
 * Frames are numbered from 1, and index 0 means that none has been shown since loading. SetResID
 * fills the list and DisposeCursors empties it; mDetached tells both whether the handles are owned
 * copies. Rotate waits for the cycle to pass, while Spin steps at once and leaves the time of the
 * last change alone.
 */
#include "CAnimationCursor.h"

#include "CarbonEvents.h"
#include "CarbonMemory.h"
#include "LException.h"
#include "Resources.h"

namespace {

constexpr ResType kAcurType = 0x61637572;  // 'acur'

UInt16 BigEndian16(const unsigned char* bytes) { return static_cast<UInt16>((bytes[0] << 8) | bytes[1]); }

}  // namespace

CAnimationCursor::CAnimationCursor(ResIDT acurID, SInt16 wait)
    : LAttachment(msg_AnyMessage, true), mLastTick(TickCount()), mWait(wait) {
    if (acurID != 0) {
        SetResID(acurID, true);
    }
}

CAnimationCursor::~CAnimationCursor() {
    DisposeCursors();
    InitCursor();
}

void CAnimationCursor::SetResID(ResIDT id, Boolean detach) {
    // Must come before mDetached changes, since that flag still describes how the old handles have
    // to be released.
    DisposeCursors();
    mDetached = detach != 0;
    Handle acur = GetResource(kAcurType, id);
    if (acur == nullptr || *acur == nullptr) {
        throw LException(-192);
    }
    const SInt32 size = GetHandleSize(acur);
    const auto* bytes = reinterpret_cast<const unsigned char*>(*acur);
    // Frame count, a word not used here, then per frame the cursor id and a word not used here.
    const SInt16 count = size >= 2 ? static_cast<SInt16>(BigEndian16(bytes)) : 0;
    for (SInt16 frame = 0; frame < count; ++frame) {
        const SInt32 at = 4 + 4 * frame;
        // A resource shorter than its count keeps the frames that fit: with 10 bytes and a count
        // of 3, frames are read at 4 and 8, and the one at 12 is dropped.
        if (at + 2 > size) {
            break;
        }
        CursHandle cursor = GetCursor(static_cast<SInt16>(BigEndian16(bytes + at)));
        if (cursor == nullptr) {
            ReleaseResource(acur);
            // Frees the copies made so far, so a failed load leaves an empty list and not half of
            // one.
            DisposeCursors();
            throw LException(-192);
        }
        if (mDetached) {
            // A copy of its own, so the frame outlives whatever becomes of the resource.
            auto** copy = new Cursor*(new Cursor(**cursor));
            cursor = copy;
        }
        mCursors.push_back(cursor);
        mFrameCount = static_cast<SInt16>(mCursors.size());
    }
    ReleaseResource(acur);
}

void CAnimationCursor::DisposeCursors() {
    if (mDetached) {
        for (CursHandle cursor : mCursors) {
            delete *cursor;
            delete cursor;
        }
    }
    // Kept cursors are the resources' own handles, which stay with the resources.
    mCursors.clear();
    mFrameCount = 0;
    mFrameIndex = 0;
}

CursHandle CAnimationCursor::GetCursorHandle(SInt16 index) const {
    if (index < 1 || index > static_cast<SInt16>(mCursors.size())) {
        return nullptr;
    }
    return mCursors[static_cast<std::size_t>(index - 1)];
}

void CAnimationCursor::ShowFrame() {
    if (CursHandle cursor = GetCursorHandle(mFrameIndex)) {
        SetCursor(*cursor);
    }
}

void CAnimationCursor::Rotate() {
    if (mFrameCount == 0) {
        return;  // nothing to show: the pane keeps whatever cursor it has
    }
    const UInt32 now = TickCount();
    // The unsigned difference stays right when the tick counter wraps. At the default cycle of 30
    // the frame changes from the 31st tick on.
    if (now - mLastTick <= mCycle) {
        return;
    }
    mFrameIndex = mFrameIndex >= mFrameCount ? 1 : static_cast<SInt16>(mFrameIndex + 1);
    ShowFrame();
    mLastTick = now;
}

void CAnimationCursor::Spin(Boolean backward) {
    if (mFrameCount == 0) {
        return;
    }
    if (backward) {
        // Both 0, nothing shown yet, and 1 lead to the last frame.
        mFrameIndex = mFrameIndex < 2 ? mFrameCount : static_cast<SInt16>(mFrameIndex - 1);
    } else {
        mFrameIndex = mFrameIndex >= mFrameCount ? 1 : static_cast<SInt16>(mFrameIndex + 1);
    }
    ShowFrame();
}

void CAnimationCursor::ExecuteSelf(MessageT message, void*) {
    if (message == msg_AdjustCursor) {
        // Keeps the host from setting its own cursor over the frame. The attachment receives every
        // message, so the flag must be set back to true for the others.
        mExecuteHost = false;
        Rotate();
    } else {
        mExecuteHost = true;
    }
}
