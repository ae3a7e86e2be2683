// A commander between a view's fields and their former super commander: Tab makes the next field the target,
// shift-Tab the previous one, in the order the fields were made. A sub commander that holds commanders of its own (a
// panel of node views) is stepped into: Tab moves among those; a field hidden or disabled is passed over.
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
