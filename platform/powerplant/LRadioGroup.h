// Keeps one radio button of a group on: when one turns on, the others turn off. From a layout it is an
// attachment of the view made last and finds its buttons there by pane id when first needed.
#pragma once

#include <vector>

#include "LAttachment.h"
#include "LBroadcaster.h"

class LControl;

class LRadioGroup : public LAttachment, public LListener, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 0x72616467;  // 'radg'

    LRadioGroup();
    // From a layout (PPobLayout::RadioGroup): the count and the pane ids of the buttons.
    explicit LRadioGroup(LStream* stream);

    void AddRadio(LControl* radio);
    // The button that is on, or null.
    LControl* GetCurrentRadio();
    PaneIDT GetCurrentRadioID();

    void ListenToMessage(MessageT message, void* param) override;

protected:
    void ExecuteSelf(MessageT, void*) override {}

private:
    void FindRadios();

    std::vector<LControl*> mRadios;
    std::vector<PaneIDT> mPendingIDs;
};
