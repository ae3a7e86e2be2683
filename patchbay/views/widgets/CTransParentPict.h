// Pictures drawn over what lies beneath them: one keyed on a transparent colour, one punched through a mask
// picture. A picture that does not exist shows as a light-grey rectangle in a frame.
#pragma once

#include "LPicture.h"

class CTransParentPict : public LPicture {
public:
    static constexpr ClassIDT class_ID = 0x54506963;  // 'TPic'

    CTransParentPict();
    CTransParentPict(const SPaneInfo& pane, const SViewInfo& view, ResIDT pictureID, const RGBColor& transparent);
    // From a layout: the picture's data, then the transparent red, green, blue.
    explicit CTransParentPict(LStream* stream);

    const RGBColor& GetTransparentColor() const { return mTransparentColor; }

protected:
    void DrawSelf() override;

private:
    RGBColor mTransparentColor = {0xFFFF, 0xFFFF, 0xFFFF};
};

class CMaskPict : public LPicture {
public:
    static constexpr ResIDT kNoMask = 32767;

    CMaskPict();
    CMaskPict(const SPaneInfo& pane, const SViewInfo& view, ResIDT pictureID, ResIDT maskID);
    CMaskPict(ResIDT pictureID, ResIDT maskID);
    // From a layout: the picture's data, then the mask picture id.
    explicit CMaskPict(LStream* stream);
    static CMaskPict* CreateMaskPictStream(LStream* stream);

    ResIDT GetMaskPictureID() const { return mMaskPictureID; }
    void SetMaskPictureID(ResIDT id);

protected:
    void DrawSelf() override;

private:
    ResIDT mMaskPictureID = kNoMask;
    RGBColor mBackgroundColor = {0xFFFF, 0xFFFF, 0xFFFF};
};
