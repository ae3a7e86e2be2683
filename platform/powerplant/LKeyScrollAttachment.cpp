/*
 * Turns navigation keys into pinned scrolling of a view. The view is given, taken from the
 * layout's default attachable, or looked up as the owner host at each key. The execute-host flag
 * decides whether the host also handles the key.
 */
#include "LKeyScrollAttachment.h"

#include "LStream.h"
#include "LView.h"

LKeyScrollAttachment::LKeyScrollAttachment(LView* view) : LAttachment(msg_KeyPress, true), mView(view) {}

LKeyScrollAttachment::LKeyScrollAttachment(LStream* stream) : LAttachment(stream) {
    mMessage = msg_KeyPress;
    mView = dynamic_cast<LView*>(LAttachable::GetDefaultAttachable());
}

void LKeyScrollAttachment::ExecuteSelf(MessageT, void* param) {
    // Set again for each key, since an earlier scrolling key leaves it false. The early returns
    // below thus let the host have the key.
    mExecuteHost = true;
    LView* view = mView != nullptr ? mView : dynamic_cast<LView*>(GetOwnerHost());
    if (view == nullptr || param == nullptr) {
        return;
    }
    const auto* event = static_cast<const EventRecord*>(param);
    const UInt8 c = static_cast<UInt8>(event->message & charCodeMask);
    SPoint32 unit;
    view->GetScrollUnit(unit);
    SDimension16 frame;
    view->GetFrameSize(frame);
    SDimension32 image;
    view->GetImageSize(image);
    switch (c) {
        case char_UpArrow:
            view->ScrollPinnedImageBy(0, -unit.v, true);
            break;
        case char_DownArrow:
            view->ScrollPinnedImageBy(0, unit.v, true);
            break;
        case char_LeftArrow:
            view->ScrollPinnedImageBy(-unit.h, 0, true);
            break;
        case char_RightArrow:
            view->ScrollPinnedImageBy(unit.h, 0, true);
            break;
        case char_PageUp:
            view->ScrollPinnedImageBy(0, -frame.height, true);
            break;
        case char_PageDown:
            view->ScrollPinnedImageBy(0, frame.height, true);
            break;
        case char_Home:
            view->ScrollPinnedImageTo(0, 0, true);
            break;
        case char_End:
            // The image's full height lies past the last scroll position; the pinned scroll stops
            // where the final frame of the image shows.
            view->ScrollPinnedImageTo(0, image.height, true);
            break;
        default:
            return;  // not a scrolling key: the commander gets it
    }
    mExecuteHost = false;
}
