// The IOFireWireLib and IOKit identifiers the FireWire layer asks for, as 16-byte values.
#pragma once

#include "CFUUID.h"

namespace fw1394 {

extern const CFUUIDBytes kFireWireNodePlugInType;        // CDCFCA94-F197-11D4-87E6-000502072F80
extern const CFUUIDBytes kControllerDeviceInterfaceIID;  // B3993EB8-56E2-11D5-8BD0-003065423456
extern const CFUUIDBytes kNodeDeviceInterfaceIID;        // E3DF4460-F197-11D4-8AC8-000502072F80
extern const CFUUIDBytes kAVCUnitPlugInType;             // 6AAF2EF7-D476-11D5-B57C-0003934B81A0
extern const CFUUIDBytes kAVCUnitInterfaceIID;           // FC65C030-D498-11D5-878D-0003934B81A0

extern const CFUUIDBytes kPseudoAddressSpaceIID;  // 0D32AC50-F198-11D4-8DB5-000502072F80
extern const CFUUIDBytes kReadQuadletCommandIID;  // 3D72672A-F64A-11D4-9683-0050E4D93B36 (not used)
extern const CFUUIDBytes kReadBlockCommandIID;    // AB26F124-76E9-11D5-86D5-003065423456
extern const CFUUIDBytes kWriteQuadletCommandIID;  // 5C9423CE-F64A-11D4-AB7B-0050E4D93B03 (not used)
extern const CFUUIDBytes kWriteBlockCommandIID;   // 1023605C-76EA-11D5-B82A-003065423456
extern const CFUUIDBytes kCompareSwapCommandIID;  // 6100FEC9-6946-11D6-8A49-0003933F84F0

// The constant CFUUID object of the bytes (never released).
CFUUIDRef ConstantUUID(const CFUUIDBytes& bytes);

}  // namespace fw1394
