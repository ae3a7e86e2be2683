// A studio routed as its scenario file's patch section says (its rate, its word-clock master, its connections),
// as the demo routes it, before the program under test starts: a service of its own makes the patch and is given
// back; the devices keep what it set, as they do when another program leaves the studio.
// A test that uses it links tarn_studio_parts and sees the demo's folder.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CPlugInManager.h"
#include "ITarnBusManager.h"
#include "ItCMS.h"
#include "PatchSection.h"
#include "StudioPatch.h"

namespace tarn_test {

inline void patchAsTheScenarioSays(CPlugInManager& plugInManager, const std::string& scenarioFile) {
    VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
    std::vector<VelmorTarn::ITarnBusManager*> busManagers;
    service->enumerateAndCreateBusManagers(&plugInManager, busManagers);
    EXPECT_FALSE(busManagers.empty());
    if (!busManagers.empty()) {
        EXPECT_NO_THROW(demo::patchStudio(*busManagers.front(), demo::readPatchSection(scenarioFile)));
    }
    for (VelmorTarn::ITarnBusManager* busManager : busManagers) delete busManager;
    VelmorTarn::releaseCMS();
}

}  // namespace tarn_test
