/*
 * Draws a picture into an offscreen world and copies that world to the port, so that some of its
 * pixels can leave what the port already shows. Both DrawSelf methods measure the frame and draw a
 * substitute when PictureExists fails; otherwise they note the current port, fill a world through
 * DrawIntoWorld and copy it. One class copies once, keyed on a colour; the other clears with a
 * mask and then adds the picture, in that order.
 */
#include "CTransParentPict.h"

#include "LGWorld.h"
#include "LStream.h"
#include "QDPen.h"
#include "QDPictures.h"
#include "QDPorts.h"
#include "QDRects.h"
#include "QDShapes.h"
#include "UDrawingState.h"

namespace {

// What a picture that does not exist shows.
void DrawMissingPicture(const Rect& frame) {
    // Pen and colours are left changed on return; both callers hold a StColorPenState that puts
    // them back.
    StColorPenState::Normalize();
    Pattern grey;
    GetQDGlobalsLightGray(&grey);
    PenPat(&grey);
    PaintRect(&frame);
    PenNormal();
    FrameRect(&frame);
}

// Draws picture id scaled to image into world, starting from white.
void DrawIntoWorld(LGWorld& world, ResIDT pictureID, const Rect& image) {
    PicHandle picture = GetPicture(pictureID);
    if (picture == nullptr || !world.BeginDrawing()) {
        if (picture != nullptr) {
            KillPicture(picture);
        }
        return;
    }
    // The whole world is erased, not just image. That clears the mask when CMaskPict uses one
    // world twice, and gives a defined colour to the area a small image does not cover.
    const Rect all = world.GetBounds();
    EraseRect(&all);
    DrawPicture(picture, &image);
    KillPicture(picture);
    world.EndDrawing();
}

// Tests by loading the picture, so one that cannot be read counts as not existing.
bool PictureExists(ResIDT id) {
    PicHandle picture = GetPicture(id);
    if (picture == nullptr) {
        return false;
    }
    KillPicture(picture);
    return true;
}

}  // namespace

CTransParentPict::CTransParentPict() : LPicture(SPaneInfo{}, SViewInfo{}, 0) {}

CTransParentPict::CTransParentPict(const SPaneInfo& pane, const SViewInfo& view, ResIDT pictureID,
                                   const RGBColor& transparent)
    : LPicture(pane, view, pictureID), mTransparentColor(transparent) {}

CTransParentPict::CTransParentPict(LStream* stream) : LPicture(stream) {
    *stream >> mTransparentColor.red >> mTransparentColor.green >> mTransparentColor.blue;
}

void CTransParentPict::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    StColorPenState keep;
    if (!PictureExists(mPictureID)) {
        DrawMissingPicture(frame);
        return;
    }
    GrafPtr port = nullptr;
    GetPort(&port);
    // The world starts at 0,0 with the frame's size: a frame with top 10, left 20, bottom 110,
    // right 220 gives a world 100 high and 200 wide.
    const Rect bounds = {0, 0, static_cast<SInt16>(frame.bottom - frame.top),
                         static_cast<SInt16>(frame.right - frame.left)};
    LGWorld world(bounds);
    const Rect image = {0, 0, static_cast<SInt16>(mImageSize.height), static_cast<SInt16>(mImageSize.width)};
    DrawIntoWorld(world, mPictureID, image);
    // Pixels of the transparent colour leave what lies beneath visible.
    RGBBackColor(&mTransparentColor);
    // This mode takes its key from the port's background colour, so that colour has to be set
    // before the copy.
    world.CopyImage(port, frame, transparent);
}

CMaskPict::CMaskPict() : LPicture(SPaneInfo{}, SViewInfo{}, 0) {}

CMaskPict::CMaskPict(const SPaneInfo& pane, const SViewInfo& view, ResIDT pictureID, ResIDT maskID)
    : LPicture(pane, view, pictureID), mMaskPictureID(maskID) {}

CMaskPict::CMaskPict(ResIDT pictureID, ResIDT maskID)
    : LPicture(SPaneInfo{}, SViewInfo{}, pictureID), mMaskPictureID(maskID) {}

CMaskPict::CMaskPict(LStream* stream) : LPicture(stream) { *stream >> mMaskPictureID; }

CMaskPict* CMaskPict::CreateMaskPictStream(LStream* stream) { return new CMaskPict(stream); }

void CMaskPict::SetMaskPictureID(ResIDT id) {
    if (id != mMaskPictureID) {
        mMaskPictureID = id;
        Refresh();
    }
}

void CMaskPict::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    {
        // This scope ends before the next state is saved, so the background colour serves the
        // erase alone.
        StColorPenState keep;
        RGBBackColor(&mBackgroundColor);
        EraseRect(&frame);
    }
    StColorPenState keep;
    if (!PictureExists(mPictureID)) {
        DrawMissingPicture(frame);
        return;
    }
    GrafPtr port = nullptr;
    GetPort(&port);
    // The picture covers the image, whose top-left lies at the view's scroll origin.
    SPoint32 scroll;
    GetScrollPosition(scroll);
    const Rect r = {0, 0, static_cast<SInt16>(mImageSize.height), static_cast<SInt16>(mImageSize.width)};
    Rect onPort = r;
    // A frame left of 30 at a horizontal scroll of 30 puts the picture's left at 0.
    OffsetRect(&onPort, static_cast<SInt16>(frame.left - scroll.h), static_cast<SInt16>(frame.top - scroll.v));
    LGWorld world(r);
    // CopyBits tints its result unless the foreground is black and the background white, so both
    // are reset before the copies.
    StColorState::Normalize();
    // kNoMask gets no test of its own: it passes as an ordinary id, and the mask step is skipped
    // when no such picture is found.
    if (PictureExists(mMaskPictureID)) {
        // Where the mask is set the destination is cleared to white first.
        DrawIntoWorld(world, mMaskPictureID, r);
        world.CopyImage(port, onPort, srcBic);
    }
    DrawIntoWorld(world, mPictureID, r);
    // With srcOr, white parts of the picture leave the destination as it is.
    world.CopyImage(port, onPort, srcOr);
}
