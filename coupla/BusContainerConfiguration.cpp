// Whole configurations between the network and files, the hand-off file the other applications read, and the
// preset state published to the property dialogs.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <QStringList>

#include "ApplicableConfiguration.h"
#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "CouplaProperties.h"
#include "DeviceLabel.h"
#include "ETarnException.h"
#include "HandOffFile.h"
#include "IApplicationProperties.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "LoadInterruption.h"
#include "NetworkPresence.h"
#include "PutBack.h"
#include "Saver.h"
#include "TarnTrace.h"
#include "WriteFailure.h"

namespace {

const std::string kPresetHolds = "1";
const std::string kNoPreset = "0";

// Only a template lets spare devices of the same model stand in for missing ones (the load passes that itself);
// placeholders for devices that stay missing are never kept.
constexpr bool kKeepPlaceholders = false;
// The service's last restore flag: this application always passes it set.
constexpr bool kLastRestoreFlag = true;

QString missingText(const std::vector<VelmorTarn::ConfigurationDevice>& missing) {
    QStringList names;
    for (const VelmorTarn::ConfigurationDevice& device : missing) names << deviceText(device);
    return QStringLiteral("Not on the network: %1.").arg(names.join(QStringLiteral(", ")));
}

// A rate in kHz as a person reads it: 44100 is "44.1", 48000 "48".
QString kiloHertz(UInt32 rate) {
    QString text = QString::number(rate / 1000);
    if (const UInt32 hundreds = (rate % 1000) / 100; hundreds != 0) text += QLatin1Char('.') + QString::number(hundreds);
    return text;
}

// "44.1 and 48", "44.1, 48 and 96".
QString rateList(const std::vector<UInt32>& rates) {
    QStringList each;
    for (UInt32 rate : rates) each << kiloHertz(rate);
    const QString last = each.isEmpty() ? QString() : each.takeLast();
    return each.isEmpty() ? last : each.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

// A line per device: the rate the file gives it and the rates it runs at.
QString offTheRateText(const std::vector<VelmorTarn::DeviceOffTheRate>& off) {
    QStringList lines;
    for (const VelmorTarn::DeviceOffTheRate& each : off) {
        lines << QStringLiteral("Does not run at the file's sample rate of %1 kHz: %2, which runs at %3 kHz only.")
                     .arg(kiloHertz(each.rate), deviceText(each.device), rateList(each.rates));
    }
    return lines.join(QLatin1Char('\n'));
}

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

template <class Load>
void CTarnBusContainer::handingOffAfter(Load load) {
    try {
        LoadingScope loading(m_loading);
        load();
    } catch (...) {
        // The service disconnects everything when a load fails: the hand-off file must not go on listing the links
        // the network held before, nor the configuration kept for a save after the network goes.
        SaveConfigurationForExtensions();
        throw;
    }
    SaveConfigurationForExtensions();
}

void CTarnBusContainer::tookLoadedNetwork(const std::string& configuration, bool substitute) {
    m_emptiedByThePerson = false;
    // The clock source is the one the load left, read from the bus, whether or not the Preferences were filled.
    getClockMaster();
    if (m_connectionMenu == nullptr) return;
    if (const auto pairing = VelmorTarn::pairingWithTheBus(configuration, m_busManagers, substitute))
        m_connectionMenu->numberConnections(pairing->joinedToTheComputer);
}

void CTarnBusContainer::loadLastConfiguration() {
    handingOffAfter([&] {
        if (CouplaProperties::c_bPersistenceEnabled) {
            const std::string kept = VelmorTarn::keepNetwork(*m_cms);
            // A network that stopped answering before the restore (its daemon gone) takes none: nothing of it is
            // changed, and nothing is to be put back.
            if (!networkPresent()) VelmorTarn::raise<VelmorTarn::ETarnCommsException>();
            m_kept = kept;
            // What other programs had left sending was read as the container was made, before it disconnected
            // everything: the restore's put-back tells what of it stays stopped. Nothing is asked again.
            m_leftSending = std::exchange(m_leftSendingAtStart, {});
            withdrawingPresetOnFailure([&] { m_cms->loadLastConfiguration(); });
            m_kept.reset();
            m_leftSending = {};
            // The service keeps the last configuration as it writes the live one: the live one now lists the
            // devices in the order the restored file did.
            std::string restored;
            try {
                m_cms->getConfiguration(restored);
            } catch (...) {
                TarnTrace("CTarnBusContainer::loadLastConfiguration: the restored configuration could not be read\n");
            }
            tookLoadedNetwork(restored, false);
            setMetadata();
            if (isPresetLoaded()) presetValid();
        }
    });
}

void CTarnBusContainer::loadConfiguration(const QString& path, bool isTemplate) {
    handingOffAfter([&] {
        withdrawingPresetOnFailure([&] {
            // A file that cannot be applied must not reach the service, which disconnects everything first.
            std::string text;
            std::string why;
            if (!VelmorTarn::readApplicableConfiguration(path, text, why)) {
                TarnTrace("CTarnBusContainer::loadConfiguration: %s: %s\n", path.toLocal8Bit().constData(),
                          why.c_str());
                throw VelmorTarn::ETarnFileOperationException();
            }
            m_cms->setConfiguration(text, isTemplate, kKeepPlaceholders, kLastRestoreFlag);
            m_kept.reset();  // loaded: nothing to put back
            m_leftSending = {};
            tookLoadedNetwork(text, isTemplate);
            setMetadata();
            if (isPresetLoaded()) presetValid();
        });
    });
}

VelmorTarn::NetworkSending CTarnBusContainer::readNetwork() {
    return VelmorTarn::NetworkSending::readAsTheBusIs(m_busManagers);
}

void CTarnBusContainer::keepNetwork(const VelmorTarn::NetworkSending& reading) {
    m_kept = VelmorTarn::keepNetwork(*m_cms);
    m_leftSending = VelmorTarn::LeftSending::of(m_busManagers, reading);
}

std::optional<CTarnBusContainer::LoadRefusal> CTarnBusContainer::refusalOf(const QString& path, bool isTemplate,
                                                                           const VelmorTarn::NetworkSending& reading) {
    std::string text;
    std::string why;
    if (!VelmorTarn::readApplicableConfiguration(path, text, why)) {
        return LoadRefusal{VelmorTarn::failureCode<VelmorTarn::ETarnFileOperationException>(),
                           QStringLiteral("The file cannot be used: %1.").arg(QString::fromStdString(why))};
    }
    // The load disconnects every device first: one that did not answer would leave it half done.
    if (const std::vector<UInt64> silent = devicesThatDidNotAnswer(reading); !silent.empty())
        return LoadRefusal{VelmorTarn::failureCode<VelmorTarn::ETarnCommsException>(), silentText(silent)};
    // This application keeps no placeholders: a device the file names that is not on the bus fails the load, and so
    // does one the bus has that cannot run at the file's rate, before anything is disconnected. Both are said.
    if (m_busManagers.empty()) return std::nullopt;
    const auto missing = VelmorTarn::missingDevices(text, m_busManagers.front(), isTemplate);
    const auto offTheRate = VelmorTarn::devicesOffTheRate(text, m_busManagers.front(), isTemplate);
    QStringList reasons;
    if (!missing.empty()) reasons << missingText(missing);
    if (!offTheRate.empty()) reasons << offTheRateText(offTheRate);
    if (reasons.isEmpty()) return std::nullopt;
    return LoadRefusal{missing.empty() ? VelmorTarn::failureCode<VelmorTarn::ETarnUnsupportedSampleRate>()
                                       : VelmorTarn::failureCode<VelmorTarn::ETarnRestoreNotAllDevicesFound>(),
                       reasons.join(QLatin1Char('\n'))};
}

QString CTarnBusContainer::silentText(const std::vector<UInt64>& guids) {
    return QStringLiteral("Did not answer: %1.").arg(devicesText(guids));
}

QString CTarnBusContainer::missingDevicesOf(const QString& path, bool isTemplate) {
    std::string text;
    std::string why;
    if (m_busManagers.empty() || !VelmorTarn::readApplicableConfiguration(path, text, why)) return {};
    const auto missing = VelmorTarn::missingDevices(text, m_busManagers.front(), isTemplate);
    return missing.empty() ? QString() : missingText(missing);
}

QString CTarnBusContainer::rateRefusedBy(VelmorTarn::ITarnDevice* device) {
    if (device == nullptr) return {};
    try {
        return QStringLiteral("Does not run at the file's sample rate: %1.").arg(deviceText(*device));
    } catch (...) {
        return {};  // a device that went away meanwhile is not named
    }
}

QString CTarnBusContainer::unreachableWhy(VelmorTarn::ITarnDevice* device) {
    QString name;
    try {
        if (device != nullptr) name = deviceText(*device);
    } catch (...) {
        name.clear();  // a device that went away meanwhile is not named
    }
    if (VelmorTarn::busResetInterruptedTheLoad(*m_cms)) {
        return name.isEmpty() ? QStringLiteral("A bus reset interrupted the load.")
                              : QStringLiteral("A bus reset interrupted the load while it set up %1.").arg(name);
    }
    return name.isEmpty() ? QString() : QStringLiteral("Failed on: %1.").arg(name);
}

bool CTarnBusContainer::networkPresent() const { return !m_networkGone && fireWireNetworkPresent(); }

std::string CTarnBusContainer::configurationToSave(bool keptWhenGone) {
    std::string text;
    try {
        m_cms->getConfiguration(text);
    } catch (...) {
        // The devices cannot be read once the network went, but what was connected then is still what the kept
        // configuration says. While the network is there, a configuration that cannot be read makes the kept one
        // stale.
        if (networkPresent()) {
            m_lastLiveConfiguration.reset();
            throw;
        }
        if (!keptWhenGone || !m_lastLiveConfiguration) throw;
        TarnTrace("CTarnBusContainer::saveConfiguration: the network is gone; the configuration read last is saved\n");
        return *m_lastLiveConfiguration;
    }
    m_lastLiveConfiguration = text;
    return text;
}

bool CTarnBusContainer::saveConfiguration(const QString& path, SaveRefusal* refusal) {
    return writeConfiguration(path, refusal, true);
}

bool CTarnBusContainer::writeConfiguration(const QString& path, SaveRefusal* refusal, bool keptWhenGone) {
    using Why = SaveRefusal::Why;
    if (refusal != nullptr) *refusal = SaveRefusal{};
    // A configuration that could not be had because the network went: the person is told so.
    const auto unreadable = [&] {
        if (refusal != nullptr && !networkPresent()) refusal->why = Why::NetworkGone;
    };
    try {
        const std::string text = configurationToSave(keptWhenGone);
        Saver saver(path);
        if (saver.save(QString::fromStdString(text))) return true;
        const Why why = saver.lockedOrReadOnly() ? Why::LockedOrReadOnly
                        : saver.writeOnly()      ? Why::WriteOnly
                        : saver.error() != 0     ? Why::NotWritten
                                                 : Why::None;
        if (refusal != nullptr) *refusal = SaveRefusal{why, saver.error()};
        const std::string cause = std::string("cannot be written: ") +
                                  platform::WriteFailureWords(platform::WriteFailureOf(saver.error()));
        TarnTrace("CTarnBusContainer::saveConfiguration: failed - %s %s\n", path.toLocal8Bit().constData(),
                  why == Why::LockedOrReadOnly ? "is locked or read-only"
                  : why == Why::WriteOnly      ? "is write-only"
                  : why == Why::NotWritten     ? cause.c_str()
                                               : "cannot be written");
    } catch (ETarnCode code) {
        TarnTrace("CTarnBusContainer::saveConfiguration: failed - OSStatus = %ld\n", code);
        unreadable();
    } catch (const std::exception& e) {
        TarnTrace("CTarnBusContainer::saveConfiguration: failed - %s\n", e.what());
        unreadable();
    } catch (...) {
        TarnTrace("CTarnBusContainer::saveConfiguration: failed - unknown exception\n");
        unreadable();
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
    if (!writeConfiguration(path, nullptr, false)) SaveNoConfigurationForExtensions();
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
    emit presetStateChanged();
}

void CTarnBusContainer::busChangeEvent() {
    TarnTrace("CTarnBusContainer::busChangeEvent() called.\n");
    // What an earlier change stopped was told then, or named devices that may have gone since.
    m_stoppedStreams.reset();
    withdrawOwedJoins();
    if (m_metadataHelper.isMultidevice() && !m_metadataHelper.presetDevicesPresent(m_busManagers.front()))
        presetInvalid();
    takeDownStoppedStreams();
}

void CTarnBusContainer::presetValid() {
    m_cms->getApplicationProperties()->setValue(g_strDisableChanSelectionControls, kPresetHolds);
    emit presetStateChanged();
}

void CTarnBusContainer::presetInvalid() {
    m_metadataHelper.setPresetInvalid();
    m_cms->getApplicationProperties()->setValue(g_strDisableChanSelectionControls, kNoPreset);
    emit presetStateChanged();
}
