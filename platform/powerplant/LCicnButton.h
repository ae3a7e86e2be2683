// A button drawn as a colour icon: the normal icon, the pushed one while pressed. A release over it broadcasts
// the value message.
#pragma once

#include "LControl.h"

class LCicnButton : public LControl {
public:
    static constexpr ClassIDT class_ID = 0x6369636E;  // 'cicn'

    LCicnButton(const SPaneInfo& info, MessageT valueMessage, ResIDT normalID, ResIDT pushedID);
    // From a layout (PPobLayout::CicnButton).
    explicit LCicnButton(LStream* stream);

    void SetCicns(ResIDT normalID, ResIDT pushedID);
    ResIDT GetNormalID() const { return mNormalID; }
    ResIDT GetPushedID() const { return mPushedID; }

protected:
    void DrawSelf() override;

    ResIDT mNormalID = 0;
    ResIDT mPushedID = 0;
};

// A bevel button whose release sends its command (the value message) to the target commander.
class LCmdBevelButton : public LControl {
public:
    static constexpr ClassIDT class_ID = 0x63626274;  // 'cbbt'

    LCmdBevelButton(const SPaneInfo& info, CommandT command, const std::string& title);
    explicit LCmdBevelButton(LStream* stream);
    void HotSpotResult(SInt16 hotSpot) override;

protected:
    void DrawSelf() override;
};
