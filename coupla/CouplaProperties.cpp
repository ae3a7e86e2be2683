/*
 * Turns four property strings into static flags, so all CouplaProperties objects share one set,
 * and each flag reads false until populate has run.
 */
#include "CouplaProperties.h"

#include <string>

#include "IApplicationProperties.h"

bool CouplaProperties::c_bPersistenceEnabled = false;
bool CouplaProperties::c_bFileOperationsEnabled = false;
bool CouplaProperties::c_bConfigurationChangesEnabled = false;
bool CouplaProperties::c_bShowDebugMenu = false;

namespace {

const std::string g_strPersistenceEnabled = "PersistenceEnabled";
const std::string g_strFileOperationsEnabled = "FileOperationsEnabled";
const std::string g_strConfigurationChangesEnabled = "ConfigurationChangesEnabled";
const std::string g_strShowDebugMenu = "ShowDebugMenu";
// The one value that switches on; "true", "01" or "1 " do not.
const std::string g_strTrue = "1";

}  // namespace

// The pointer is used unchecked and must not be null. Each flag is assigned on a match and on a
// mismatch alike, so a repeated call replaces earlier results: a flag set by "1" goes back to
// false if the property now reads "0".
void CouplaProperties::populate(VelmorTarn::IApplicationProperties* properties) {
    c_bPersistenceEnabled = properties->getValue(g_strPersistenceEnabled) == g_strTrue;
    c_bFileOperationsEnabled = properties->getValue(g_strFileOperationsEnabled) == g_strTrue;
    c_bConfigurationChangesEnabled = properties->getValue(g_strConfigurationChangesEnabled) == g_strTrue;
    c_bShowDebugMenu = properties->getValue(g_strShowDebugMenu) == g_strTrue;
}
