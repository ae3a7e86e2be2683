// The hand-off file and the preset state of the bus container.
#include <exception>

#include "CTarnBusContainer.h"
#include "HandOffFile.h"
#include "IApplicationProperties.h"
#include "ITarnBusManager.h"
#include "ItCMS.h"
#include "Saver.h"
#include "TarnTrace.h"

namespace {

// Both are written under g_strDisableChanSelectionControls: "1" by presetValid(), "0" by
// presetInvalid().
const std::string kPresetHolds = "1";
const std::string kNoPreset = "0";

}  // namespace

// Callers get no result: an empty path, a save that returns false and anything thrown inside the
// try each end in a trace.
void CTarnBusContainer::SaveNoConfigurationForExtensions() {
    const QString path = handOffPath();
    if (path.isEmpty()) {
        TarnTrace("CTarnBusContainer::SaveNoConfigurationForExtensions: HOME is not set, no hand-off file\n");
        return;
    }
    try {
        Saver saver(path);
        if (!saver.save(QString()))
            TarnTrace("CTarnBusContainer::SaveNoConfigurationForExtensions: failed - %s cannot be written\n",
                      path.toLocal8Bit().constData());
    } catch (ETarnCode code) {
        TarnTrace("CTarnBusContainer::SaveNoConfigurationForExtensions: failed - OSStatus = %ld\n", code);
    } catch (const std::exception& e) {
        TarnTrace("CTarnBusContainer::SaveNoConfigurationForExtensions: failed - %s\n", e.what());
    } catch (...) {
        TarnTrace("CTarnBusContainer::SaveNoConfigurationForExtensions: failed - unknown exception\n");
    }
}

// Reads from the first bus manager alone; with none, the helper is left as it was.
void CTarnBusContainer::setMetadata() {
    if (!m_busManagers.empty()) m_metadataHelper.setMetadata(m_busManagers.front());
}

void CTarnBusContainer::busChangeEvent() {
    TarnTrace("CTarnBusContainer::busChangeEvent() called.\n");
    // A bus change withdraws the preset only if it is multidevice and its devices are not all
    // present; otherwise the property keeps its value.
    if (m_metadataHelper.isMultidevice() && !m_metadataHelper.presetDevicesPresent(m_busManagers.front()))
        presetInvalid();
}

// Sets the property alone and leaves m_metadataHelper untouched, so putNetworkBack() calls
// setMetadata() first. Needs m_cms set.
void CTarnBusContainer::presetValid() {
    m_cms->getApplicationProperties()->setValue(g_strDisableChanSelectionControls, kPresetHolds);
}

// Withdraws the preset in both places, helper and property; disconnectNetwork() asks
// isPresetLoaded() before calling this.
void CTarnBusContainer::presetInvalid() {
    m_metadataHelper.setPresetInvalid();
    m_cms->getApplicationProperties()->setValue(g_strDisableChanSelectionControls, kNoPreset);
}
