// The plug-in type of the property dialogs that the menu application loads from "Tarn/GUI": also the interface id
// the loader asks each factory's instance for.
#pragma once

#include "CFUUID.h"

// 0934DAF3-3892-11D8-9C43-000A95C4ADC2.
inline constexpr CFUUIDBytes IID_HALGUIPlugInBytes = {0x09, 0x34, 0xDA, 0xF3, 0x38, 0x92, 0x11, 0xD8,
                                                      0x9C, 0x43, 0x00, 0x0A, 0x95, 0xC4, 0xAD, 0xC2};

// The CFUUID object of the same id, made when the menu application starts.
extern const CFUUIDRef IID_HALGUIPlugIn;
