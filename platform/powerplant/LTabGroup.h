// A commander between a view's fields and their former super commander: Tab makes the next field the target,
// shift-Tab the previous one, in the order the fields were made.
#pragma once

#include "LCommander.h"

class LStream;

class LTabGroup : public LCommander {
public:
    static constexpr ClassIDT class_ID = 0x74616267;  // 'tabg'

    explicit LTabGroup(LCommander* super);
    explicit LTabGroup(LStream* stream);

    bool HandleKeyPress(const EventRecord& keyEvent) override;
    void RotateTarget(bool backward);
};
