// Company names by IEEE OUI (the 24-bit company id of a GUID or a ROM's vendor id), from a small built-in table.
#pragma once

#include <string>

#include "MacTypes.h"

class UOUI {
public:
    // Leaves a name that is already filled alone; otherwise GetCompanyNamePrimitive.
    static void GetCompanyName(UInt32 oui, std::string& name);
    // The company id is the upper 24 bits of the GUID's high word; then as GetCompanyName.
    static void GetCompanyNameByGUID(UInt32 guidHigh, std::string& name);
    // The table's name for the OUI, or an empty name.
    static void GetCompanyNamePrimitive(UInt32 oui, std::string& name);
    // There is no company-name file to look in: "Vendor Name Lookup not implemented".
    static void GetCompanyNameFromFile(UInt32 oui, std::string& name);
};
