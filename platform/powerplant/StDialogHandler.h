// Runs a dialog modally: the handler is the dialog's super commander, so the messages of its buttons reach the
// handler as commands. Each DoDialog is one pass of the event loop and returns the last message heard in it
// (msg_Nothing when none); callers loop until the message they wait for.
#pragma once

#include "LCommander.h"

class LWindow;

class StDialogHandler : public LCommander {
public:
    // Makes the dialog of layout id under the handler, shows it and makes it the front window.
    StDialogHandler(ResIDT layoutID, LCommander* super);
    ~StDialogHandler() override;

    MessageT DoDialog();
    LWindow* GetDialog() const { return mDialog; }

    bool ObeyCommand(CommandT command, void* param) override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;
    // Closing the dialog's window is a Cancel (901); the dialog itself stays until the handler ends.
    bool AllowSubRemoval(LCommander* sub) override;

private:
    LWindow* mDialog = nullptr;
    LCommander* mOldTarget = nullptr;
    MessageT mMessage = msg_Nothing;
};
