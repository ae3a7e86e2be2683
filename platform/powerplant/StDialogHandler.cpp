#include "StDialogHandler.h"

#include "LWindow.h"
#include "UEventPass.h"

StDialogHandler::StDialogHandler(ResIDT layoutID, LCommander* super)
    : LCommander(super), mOldTarget(LCommander::GetTarget()) {
    // What the dialog changes may take the old target away (a view its OK rebuilds).
    Remember(&mOldTarget);
    mDialog = LWindow::CreateWindow(layoutID, this);
    mDialog->Show();
    mDialog->Select();
}

StDialogHandler::~StDialogHandler() {
    delete mDialog;
    // The target goes back where it was before the dialog, or, when that commander went meanwhile, to the nearest
    // of its super commanders that stays.
    Forget(&mOldTarget);
    if (mOldTarget != nullptr && LCommander::GetTarget() == this) {
        SwitchTarget(mOldTarget);
    }
}

MessageT StDialogHandler::DoDialog() {
    mMessage = msg_Nothing;
    TarnPPEventPass();
    return mMessage;
}

bool StDialogHandler::ObeyCommand(CommandT command, void*) {
    mMessage = command;
    return true;
}

// While the dialog runs, the menus of the program underneath are off.
void StDialogHandler::FindCommandStatus(CommandT, bool& enabled, bool&, UInt16&, Str255) { enabled = false; }


bool StDialogHandler::AllowSubRemoval(LCommander* sub) {
    if (sub == mDialog) {
        mMessage = msg_Cancel;
        return false;
    }
    return true;
}
