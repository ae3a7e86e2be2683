// The graphic panels' resources: the removal menu of a cable (MENU 501). The confirmation before the Delete key
// removes a cable is string 48 of the message list.
#pragma once

// Registers the cable removal menu; false when it could not be.
bool RegisterGraphicPanelResources();
