/*
 * Draws a picture resource across a view's image, shifted by the scroll position, or a framed gray
 * box when the picture can't be had. The resource is fetched by its ID at each draw, so a changed
 * ID needs just a refresh.
 */
#include "LPicture.h"

#include "LStream.h"
#include "QDPen.h"
#include "QDPictures.h"
#include "QDPorts.h"
#include "QDShapes.h"
#include "UDrawingState.h"

LPicture::LPicture(const SPaneInfo& pane, const SViewInfo& view, ResIDT pictureID)
    : LView(pane, view), mPictureID(pictureID) {}

// The ID follows the view's own data in the stream, so LView must read first.
LPicture::LPicture(LStream* stream) : LView(stream) { *stream >> mPictureID; }

void LPicture::SetPictureID(ResIDT id) {
    if (id != mPictureID) {
        mPictureID = id;
        Refresh();
    }
}

void LPicture::DrawSelf() {
    Rect frame;
    CalcLocalFrameRect(frame);
    PicHandle picture = GetPicture(mPictureID);
    if (picture == nullptr) {
        StColorPenState keep;
        StColorPenState::Normalize();
        Pattern gray;
        GetQDGlobalsLightGray(&gray);
        PenPat(&gray);
        PaintRect(&frame);
        PenNormal();
        FrameRect(&frame);
        return;
    }
    // The picture fills the image, whose top-left is at the view's scroll origin.
    SPoint32 scroll;
    GetScrollPosition(scroll);
    // With the frame's top at 10, a scroll of 30 and an image height of 200, the picture spans -20
    // to 180.
    Rect image = {static_cast<SInt16>(frame.top - scroll.v), static_cast<SInt16>(frame.left - scroll.h),
                  static_cast<SInt16>(frame.top - scroll.v + mImageSize.height),
                  static_cast<SInt16>(frame.left - scroll.h + mImageSize.width)};
    DrawPicture(picture, &image);
    KillPicture(picture);
}
