// A generated studio routed as its scenario's patch section says, as the demo routes it, before the program under
// test starts: the devices keep what the patch set, as they do when another program leaves the studio. A patch the
// enabler refuses part of is the demo's finding (its own test names it); the demo's patch then takes back what it
// had made, the rate it set too, so that the studio stays as it was before the patch, and what stopped it is said on
// standard output, so that each program is still tried on the studio.
// A test that uses it links tarn_studio_parts and sees the demo's folder.
#pragma once

#include <iostream>
#include <string>
#include <vector>

#include "CPlugInManager.h"
#include "ETarnException.h"
#include "ITarnBusManager.h"
#include "ItCMS.h"
#include "PatchSection.h"
#include "StudioPatch.h"

namespace tarn_test::studios {

// On the first bus, through a bus manager of the caller's. Whether the whole patch was made.
inline bool patchAsFarAsItGoes(VelmorTarn::ITarnBusManager& busManager, const std::string& scenarioFile) {
    try {
        demo::patchStudio(busManager, demo::readPatchSection(scenarioFile));
        return true;
    } catch (VelmorTarn::ETarnException& failure) {
        std::cout << "The studio's patch stopped part way: the enabler's code "
                  << VelmorTarn::OSStatusOfETarnException(failure) << "\n";
    } catch (const std::exception& e) {
        std::cout << "The studio's patch stopped part way: " << e.what() << "\n";
    } catch (ETarnCode code) {
        std::cout << "The studio's patch stopped part way: the enabler's code " << code << "\n";
    } catch (...) {
        std::cout << "The studio's patch stopped part way\n";
    }
    return false;
}

// Through a service of its own, given back afterwards.
inline void patchAsFarAsItGoes(CPlugInManager& plugInManager, const std::string& scenarioFile) {
    VelmorTarn::ItCMS* service = VelmorTarn::createtCMS();
    std::vector<VelmorTarn::ITarnBusManager*> busManagers;
    service->enumerateAndCreateBusManagers(&plugInManager, busManagers);
    if (!busManagers.empty()) patchAsFarAsItGoes(*busManagers.front(), scenarioFile);
    for (VelmorTarn::ITarnBusManager* busManager : busManagers) delete busManager;
    VelmorTarn::releaseCMS();
}

}  // namespace tarn_test::studios
