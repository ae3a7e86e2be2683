// A view with a colour pair of its own: it erases itself in its back colour, and what is drawn inside it while
// it draws or takes a click sees its colours. Afterwards the standard pane colours are back.
#pragma once

#include "LView.h"

class CColorView : public LView {
public:
    static constexpr ClassIDT class_ID = 0x436F6C56;  // 'ColV'

    // Takes the current port's fore and back colours.
    CColorView();
    // From a layout: the view's data, then fore red, green, blue and back red, green, blue.
    explicit CColorView(LStream* stream);

    void ApplyForeAndBackColors() const override;
    // Sets (or fills) only the colours whose pointer is not null.
    void SetForeAndBackColors(const RGBColor* fore, const RGBColor* back);
    void GetForeAndBackColors(RGBColor* fore, RGBColor* back) const override;
    bool FocusDraw(LPane* subPane = nullptr) override;
    void Draw(RgnHandle updateRegion) override;
    void Click(SMouseDownEvent& event) override;

protected:
    void DrawSelf() override;

private:
    void Leave();

    RGBColor mForeColor = {0, 0, 0};
    RGBColor mBackColor = {0xFFFF, 0xFFFF, 0xFFFF};
    SInt32 mNesting = 0;
};
