// Scrolls a view from the keyboard: attached to a commander that is the target (a table), it takes the arrow,
// page, home and end keys (msg_KeyPress) and scrolls its view by scroll units, a frame at a time, or to the
// image's ends. Other keys go on to the commander.
#pragma once

#include "LAttachment.h"

class LView;

class LKeyScrollAttachment : public LAttachment {
public:
    static constexpr ClassIDT class_ID = 0x6B736361;  // 'ksca'

    explicit LKeyScrollAttachment(LView* view);
    // From a layout: the message and execute-host flag; the view is the pane it is attached to.
    explicit LKeyScrollAttachment(LStream* stream);

protected:
    void ExecuteSelf(MessageT message, void* param) override;

private:
    LView* mView = nullptr;
};
