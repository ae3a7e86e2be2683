// Sound Manager stand-in: the system beep. There is no speaker here; beeps are counted (TarnCarbonTesting.h).
#pragma once

#include "MacTypes.h"

void SysBeep(SInt16 duration);
