// Whole configurations between the network and files, the hand-off file the other applications read, and the
// preset state published to the property dialogs.
#include <exception>
#include <string>

#include "CTarnBusContainer.h"
#include "CouplaProperties.h"
#include "ETarnException.h"
#include "HandOffFile.h"
#include "IApplicationProperties.h"
#include "ITarnBusManager.h"
#include "ItCMS.h"
#include "Loader.h"
#include "Saver.h"
#include "TarnTrace.h"

namespace {

const std::string kPresetHolds = "1";
const std::string kNoPreset = "0";

// Only a template lets spare devices of the same model stand in for missing ones (the load passes that itself);
// placeholders for devices that stay missing are never kept.
constexpr bool kKeepPlaceholders = false;
// The service's last restore flag: this application always passes it set.
constexpr bool kLastRestoreFlag = true;

// Marks a load for the device items, which treat state changes during a load differently, however it ends.
class LoadingScope {
public:
    explicit LoadingScope(bool& loading) : m_loading(loading) { m_loading = true; }
    ~LoadingScope() { m_loading = false; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    bool& m_loading;
};

}  // namespace

template <class Load>
void CTarnBusContainer::withdrawingPresetOnFailure(Load load) {
    try {
        load();
    } catch (ETarnCode) {
        setMetadata();
        presetInvalid();
        throw;
    } catch (const std::exception&) {
        setMetadata();
        presetInvalid();
        throw;
    }
}

void CTarnBusContainer::loadLastConfiguration() {
    {
        LoadingScope loading(m_loading);
        if (CouplaProperties::c_bPersistenceEnabled) {
            withdrawingPresetOnFailure([&] { m_cms->loadLastConfiguration(); });
            setMetadata();
            if (isPresetLoaded()) presetValid();
        }
    }
    SaveConfigurationForExtensions();
}

void CTarnBusContainer::loadConfiguration(const QString& path, bool isTemplate) {
    {
        LoadingScope loading(m_loading);
        withdrawingPresetOnFailure([&] {
            // A file that cannot be read must not reach the service, which disconnects everything first.
            const QString text = readConfigurationFile(path);
            // The enabler reads configurations as UTF-8: names outside ASCII must arrive as such.
            m_cms->setConfiguration(text.toStdString(), isTemplate, kKeepPlaceholders, kLastRestoreFlag);
            setMetadata();
            if (isPresetLoaded()) presetValid();
        });
    }
    SaveConfigurationForExtensions();
}

QString CTarnBusContainer::readConfigurationFile(const QString& path) {
    Loader loader(path);
    QString text;
    if (!loader.load(text)) throw VelmorTarn::ETarnFileOperationException();
    return text;
}

bool CTarnBusContainer::saveConfiguration(const QString& path) {
    try {
        std::string text;
        m_cms->getConfiguration(text);
        Saver saver(path);
        if (saver.save(QString::fromStdString(text))) return true;
        TarnTrace("CTarnBusContainer::saveConfiguration: failed - %s cannot be written\n",
                  path.toLocal8Bit().constData());
    } catch (ETarnCode code) {
        TarnTrace("CTarnBusContainer::saveConfiguration: failed - OSStatus = %ld\n", code);
    } catch (const std::exception& e) {
        TarnTrace("CTarnBusContainer::saveConfiguration: failed - %s\n", e.what());
    } catch (...) {
        TarnTrace("CTarnBusContainer::saveConfiguration: failed - unknown exception\n");
    }
    return false;
}

void CTarnBusContainer::SaveConfigurationForExtensions() {
    const QString path = handOffPath();
    if (path.isEmpty()) {
        TarnTrace("CTarnBusContainer::SaveConfigurationForExtensions: HOME is not set, no hand-off file\n");
        return;
    }
    // The other applications must never find a stale configuration: the live one, or nothing.
    if (!saveConfiguration(path)) SaveNoConfigurationForExtensions();
}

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

void CTarnBusContainer::setMetadata() {
    if (!m_busManagers.empty()) m_metadataHelper.setMetadata(m_busManagers.front());
}

void CTarnBusContainer::busChangeEvent() {
    TarnTrace("CTarnBusContainer::busChangeEvent() called.\n");
    if (m_metadataHelper.isMultidevice() && !m_metadataHelper.presetDevicesPresent(m_busManagers.front()))
        presetInvalid();
}

void CTarnBusContainer::presetValid() {
    m_cms->getApplicationProperties()->setValue(g_strDisableChanSelectionControls, kPresetHolds);
}

void CTarnBusContainer::presetInvalid() {
    m_metadataHelper.setPresetInvalid();
    m_cms->getApplicationProperties()->setValue(g_strDisableChanSelectionControls, kNoPreset);
}
