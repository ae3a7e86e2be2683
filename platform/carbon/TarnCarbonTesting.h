// Stand-in extension for tests: what the Carbon stand-in did that a user would have heard.
#pragma once

#include "MacTypes.h"

// SysBeep calls since the start of the process or the last reset.
UInt32 TarnSysBeepCount();
void TarnSysBeepReset();
