/*
 * Finds a company name by its 24-bit id in a small fixed table.
 */
#include "UOUI.h"

#include <iterator>

namespace {

struct CompanyRow {
    UInt32 oui;
    const char* name;
};

// The companies whose devices and computers the system meets.
constexpr CompanyRow kCompanies[] = {
    {0x000393, "Apple"}, {0x000502, "Apple"}, {0x000A27, "Apple"}, {0x003065, "Apple"},
    {0x0050E4, "Apple"}, {0x00A040, "Apple"}, {0x080007, "Apple"}, {0x4C7E15, "Velmor"},
};

}  // namespace

void UOUI::GetCompanyName(UInt32 oui, std::string& name) {
    // A name already filled in is kept, so pass an empty string to get a lookup.
    if (!name.empty()) return;
    GetCompanyNamePrimitive(oui, name);
}

// The id is the upper 24 bits: 0x4C7E1501 >> 8 is 0x4C7E15, "Velmor".
void UOUI::GetCompanyNameByGUID(UInt32 guidHigh, std::string& name) { GetCompanyName(guidHigh >> 8, name); }

void UOUI::GetCompanyNamePrimitive(UInt32 oui, std::string& name) {
    for (const CompanyRow& row : kCompanies) {
        if (row.oui == oui) {
            name = row.name;
            return;
        }
    }
    // An unknown id must not leave an older name behind.
    name.clear();
}

void UOUI::GetCompanyNameFromFile(UInt32, std::string& name) { name = "Vendor Name Lookup not implemented"; }
