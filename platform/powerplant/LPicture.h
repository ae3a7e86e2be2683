// A view showing a picture by id, scaled to its image. A picture that does not exist shows as a light-gray
// pattern in a frame.
#pragma once

#include "LView.h"

class LPicture : public LView {
public:
    static constexpr ClassIDT class_ID = 0x70696374;  // 'pict'

    LPicture(const SPaneInfo& pane, const SViewInfo& view, ResIDT pictureID);
    // From a layout (PPobLayout::Picture): pane info, view info, picture id.
    explicit LPicture(LStream* stream);

    ResIDT GetPictureID() const { return mPictureID; }
    void SetPictureID(ResIDT id);

protected:
    void DrawSelf() override;

    ResIDT mPictureID = 0;
};
