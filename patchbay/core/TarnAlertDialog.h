// The handler of the patchbay's alert dialogs (the message box, the two-string box, the confirm box): a dialog
// handler that runs what goes before every alert (TarnBeforeAlert) before its dialog shows.
#pragma once

#include "StDialogHandler.h"

class StTarnAlertDialog : public StDialogHandler {
public:
    StTarnAlertDialog(ResIDT layoutID, LCommander* super);
};
