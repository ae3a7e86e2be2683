// A dialog: a window that hears its controls and passes their messages up the chain of command as commands, so
// that a dialog handler (its super commander) learns which button ended it. Return and Enter press the default
// button (OK, 900, unless set otherwise), Escape and command-period the cancel button (901).
#pragma once

#include "LBroadcaster.h"
#include "LWindow.h"

class LDialogBox : public LWindow, public LListener {
public:
    static constexpr ClassIDT class_ID = 0x64626F78;  // 'dbox'

    LDialogBox(const SWindowInfo& info, LCommander* super);
    // From a layout: the window's data, then the default and cancel button pane ids (4 bytes each).
    explicit LDialogBox(LStream* stream);

    void SetDefaultButton(PaneIDT id);
    PaneIDT GetDefaultButton() const { return mDefaultButtonID; }
    void SetCancelButton(PaneIDT id) { mCancelButtonID = id; }
    PaneIDT GetCancelButton() const { return mCancelButtonID; }

    void ListenToMessage(MessageT message, void* param) override;
    bool HandleKeyPress(const EventRecord& keyEvent) override;

protected:
    // Hears every control of the dialog that has a value message.
    void FinishCreateSelf() override;

private:
    void PressButton(PaneIDT id);

    PaneIDT mDefaultButtonID = msg_OK;
    PaneIDT mCancelButtonID = msg_Cancel;
};
