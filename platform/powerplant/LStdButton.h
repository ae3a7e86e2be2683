// Push buttons: a release over the button broadcasts its value message. A default button has a heavier frame and
// is pressed by Return and Enter in its dialog.
#pragma once

#include "LControl.h"

class LStdButton : public LControl {
public:
    static constexpr ClassIDT class_ID = 0x70627574;  // 'pbut'

    LStdButton(const SPaneInfo& info, MessageT valueMessage, const std::string& title);
    // From a layout (PPobLayout::StdButton): the control's data, then the default flag.
    explicit LStdButton(LStream* stream);

    void SetDefaultButton(bool isDefault);
    bool IsDefaultButton() const { return mIsDefault; }

protected:
    void DrawSelf() override;

private:
    bool mIsDefault = false;
};

// The same button under the other class id layouts use.
class LPushButton : public LStdButton {
public:
    static constexpr ClassIDT class_ID = 0x70757368;  // 'push'
    using LStdButton::LStdButton;
};

// A box that turns on and off when clicked; the value is 0 or 1.
class LCheckBox : public LControl {
public:
    static constexpr ClassIDT class_ID = 0x63626F78;  // 'cbox'

    LCheckBox(const SPaneInfo& info, MessageT valueMessage, SInt32 value, const std::string& title);
    explicit LCheckBox(LStream* stream);

    void HotSpotResult(SInt16 hotSpot) override;

protected:
    void DrawSelf() override;
};
