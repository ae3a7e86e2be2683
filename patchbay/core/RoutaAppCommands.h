// The commands of the patchbay's application and document that travel between its layers: the document sends the
// bandwidth check up to the application, the model asks it for the bus's bandwidth, and the menus name them all.
#pragma once

#include "PPTypes.h"
#include "TarnCommandTarget.h"

// Commands of the application.
inline constexpr CommandT cmd_CheckBandwidth = FOUR_CHAR_CODE("CkBW");
inline constexpr CommandT cmd_GetBandwidth = kTarnGetBandwidthCommand;  // 'GtBW', sent by the model too
inline constexpr CommandT cmd_Manual = FOUR_CHAR_CODE("Help");
inline constexpr CommandT cmd_InitialDocument = FOUR_CHAR_CODE("IDoc");
inline constexpr CommandT cmd_OpenAsTemplate = FOUR_CHAR_CODE("TFop");

// The template save, a command of the document (the template open is the application's).
inline constexpr CommandT cmd_TemplateSave = FOUR_CHAR_CODE("TFsv");
