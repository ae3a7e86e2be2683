/*
 * Joins a window's controls to the chain of command. Once the panes exist, FinishCreateSelf makes
 * the dialog a listener of its controls, and a message it hears is run as a command starting at
 * the dialog itself. Return, Enter, Escape and Command-period become simulated clicks, so they
 * take the same route as the mouse.
 */
#include "LDialogBox.h"

#include "LControl.h"
#include "LStdButton.h"
#include "LStream.h"

namespace {

// Walks nested views as well. A control whose value message is 0 at this moment is passed over,
// and giving it a message later does not connect it.
void listenToControls(LListener* listener, LView* view) {
    for (LPane* pane : view->GetSubPanes()) {
        if (auto* control = dynamic_cast<LControl*>(pane); control != nullptr && control->GetValueMessage() != 0) {
            control->AddListener(listener);
        }
        if (auto* sub = dynamic_cast<LView*>(pane)) {
            listenToControls(listener, sub);
        }
    }
}

}  // namespace

LDialogBox::LDialogBox(const SWindowInfo& info, LCommander* super) : LWindow(info, super) {}

LDialogBox::LDialogBox(LStream* stream) : LWindow(stream) {
    if (!stream->AtEnd()) {
        *stream >> mDefaultButtonID >> mCancelButtonID;
    }
}

void LDialogBox::FinishCreateSelf() {
    listenToControls(this, this);
    SetDefaultButton(mDefaultButtonID);
}

void LDialogBox::SetDefaultButton(PaneIDT id) {
    // The old button is cleared before the new one is set, so passing the current ID again still
    // ends with that button as the default.
    if (auto* old = dynamic_cast<LStdButton*>(FindPaneByID(mDefaultButtonID))) {
        old->SetDefaultButton(false);
    }
    mDefaultButtonID = id;
    if (auto* button = dynamic_cast<LStdButton*>(FindPaneByID(id))) {
        button->SetDefaultButton(true);
    }
}

void LDialogBox::ListenToMessage(MessageT message, void* param) {
    // This message carries the dying broadcaster as its parameter and is not a command, so it must
    // not reach ProcessCommand.
    if (message == msg_BroadcasterDied) {
        return;
    }
    ProcessCommand(message, param);
}

void LDialogBox::PressButton(PaneIDT id) {
    if (auto* control = dynamic_cast<LControl*>(FindPaneByID(id)); control != nullptr && control->IsVisible()) {
        control->SimulateHotSpotClick(kControlButtonPart);
    }
}

bool LDialogBox::HandleKeyPress(const EventRecord& keyEvent) {
    const UInt8 c = static_cast<UInt8>(keyEvent.message & charCodeMask);
    if ((keyEvent.modifiers & cmdKey) == 0 && (c == char_Return || c == char_Enter)) {
        PressButton(mDefaultButtonID);
        // The key counts as handled even when PressButton finds no visible control, so it does not
        // climb to the super commander.
        return true;
    }
    if (c == char_Escape || ((keyEvent.modifiers & cmdKey) != 0 && c == '.')) {
        PressButton(mCancelButtonID);
        return true;
    }
    return LWindow::HandleKeyPress(keyEvent);
}
