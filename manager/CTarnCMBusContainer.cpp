#include "CTarnCMBusContainer.h"

#include <QString>

#include <cstdio>
#include <utility>

#include "ApplicableConfiguration.h"
#include "CFURL.h"
#include "CFXMLParser.h"
#include "CPlugInManager.h"
#include "CoreMIDI.h"
#include "DeviceRunning.h"
#include "ETarnException.h"
#include "HALPlugInInterfaces.h"
#include "IApplicationProperties.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "IOKitLib.h"
#include "ItCMS.h"
#include "LoadInterruption.h"
#include "NetworkSending.h"
#include "NetworkTrouble.h"
#include "NotPutBackNow.h"
#include "Saver.h"
#include "TarnCFStringText.h"
#include "TarnCMExceptions.h"
#include "TarnTrace.h"

namespace {

const std::string g_strDisableChanSelectionControls = "DisableChanSelectionControls";

// The service's keep-placeholders flag for a load: see loadConfiguration.
constexpr bool kKeepMissingDevicesWhileRestoring = true;

// The model name of the computer's MIDI device as the MIDI driver publishes it.
constexpr const char* kNetworkMIDIModel = "Tarn Network";

// The file's configuration text: the file parsed as XML and written back, so that the service gets exactly what
// the manager's own XML reading sees. Empty when the file cannot be read or parsed. The path is the file system's
// bytes, as it holds them.
std::string readConfigurationText(const std::string& path) {
    CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                                           static_cast<CFIndex>(path.size()), false);
    if (url == nullptr) return {};
    CFXMLTreeRef tree = CFXMLTreeCreateWithDataFromURL(nullptr, url, kCFXMLParserNoOptions, kCFXMLNodeCurrentVersion);
    CFRelease(url);
    if (tree == nullptr) return {};
    CFDataRef data = CFXMLTreeCreateXMLData(nullptr, tree);
    CFRelease(tree);
    if (data == nullptr) return {};
    std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                     static_cast<std::size_t>(CFDataGetLength(data)));
    CFRelease(data);
    return text;
}

// The device's MIDI source plugs, as the driver numbers its ports: the MIDI plugs, then the audio plugs that
// carry MIDI data.
std::vector<VelmorTarn::ITarnPlug*> midiSources(VelmorTarn::ITarnDevice* device) {
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    auto collect = [&](UInt32 type, bool midiDataOnly) {
        std::vector<unsigned int> ids;
        device->getPlugIds(false, type, ids);
        for (unsigned int id : ids) {
            VelmorTarn::ITarnPlug* plug = device->getPlug(false, type, id);
            if (plug == nullptr) continue;
            if (midiDataOnly && plug->getDataType() != VelmorTarn::kDataTypeMIDI) continue;
            plugs.push_back(plug);
        }
    };
    collect(VelmorTarn::kPlugTypeMIDI, false);
    collect(VelmorTarn::kPlugTypeAudio, true);
    return plugs;
}

bool stringProperty(MIDIObjectRef object, CFStringRef key, std::string& value) {
    CFStringRef text = nullptr;
    if (MIDIObjectGetStringProperty(object, key, &text) != noErr || text == nullptr) return false;
    char buffer[256];
    const bool converted = CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(text);
    value = converted ? buffer : "";
    return true;
}

}  // namespace

bool CTarnCMBusContainer::networkPresent() {
    const io_service_t controller =
        IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching("IOFireWireController"));
    if (controller == IO_OBJECT_NULL) return false;
    IOObjectRelease(controller);
    return true;
}

CTarnCMBusContainer::CTarnCMBusContainer() {
    m_cms = VelmorTarn::createtCMS();
    try {
        m_plugInManager = new CPlugInManager("Tarn/HAL", IID_IHALFactory);
        try {
            m_cms->enumerateAndCreateBusManagers(m_plugInManager, m_busManagers);
        } catch (ETarnCode code) {
            // The enabler tells whether another program holds the network, or what of the computer's stream device
            // failed otherwise, as every program that shares the network asks.
            const VelmorTarn::NetworkTrouble trouble = VelmorTarn::networkTrouble(code);
            if (trouble.kind == VelmorTarn::NetworkTroubleKind::HeldElsewhere) throw ETarnNetworkHeldException();
            if (trouble.kind == VelmorTarn::NetworkTroubleKind::StreamDeviceFailed)
                throw ETarnStreamDeviceFailedException(trouble.detail);
            throw;
        }
        // Without a bus there is nothing to manage; the core treats this like any failed start.
        if (m_busManagers.empty()) VelmorTarn::raise<VelmorTarn::ETarnCantOpen>();
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers)
            m_busChangeMux.addSubject(busManager->getBusChangeSubject(), true);
        m_streamingDriver = m_busManagers.front()->getConnectionManagerDevice();
    } catch (...) {
        release();
        // The enabler's failure does not tell a network that went from one that would not open: a computer
        // without any FireWire network is said apart.
        if (!networkPresent()) throw ETarnNetworkGoneException();
        throw;
    }
}

CTarnCMBusContainer::~CTarnCMBusContainer() { release(); }

void CTarnCMBusContainer::release() {
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) deleteBusMgr(busManager);
    m_busManagers.clear();
    m_streamingDriver = nullptr;
    delete m_plugInManager;
    m_plugInManager = nullptr;
    if (m_cms != nullptr) VelmorTarn::releaseCMS();
    m_cms = nullptr;
}

void CTarnCMBusContainer::deleteBusMgr(VelmorTarn::ITarnBusManager* busManager) { delete busManager; }

bool CTarnCMBusContainer::isConnected() { return m_streamingDriver != nullptr && m_streamingDriver->isConnected(); }

void CTarnCMBusContainer::getAllDevices(std::vector<VelmorTarn::ITarnDevice*>& devices) {
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) busManager->getDeviceList(devices, false);
}

std::vector<VelmorTarn::UnmanagedDevice> CTarnCMBusContainer::devicesOnOtherInterfaces() {
    if (m_streamingDriver == nullptr) return {};
    return VelmorTarn::devicesOnOtherInterfaces(m_streamingDriver->getGUID());
}

void CTarnCMBusContainer::loadConfiguration(const std::string& path, bool asTemplate) {
    m_kept.reset();
    m_leftSending = {};
    const std::string text = readConfigurationText(path);
    if (text.empty()) VelmorTarn::raise<VelmorTarn::ETarnFileOperationException>();
    // The service refuses such a text before it disconnects anything: there is nothing to put back then.
    if (std::string why; !VelmorTarn::isApplicableConfiguration(text, why))
        VelmorTarn::raise<VelmorTarn::ETarnFileOperationException>();
    // The network read before anything changes (again where a bus change kept devices from answering, once it is
    // heard): the load stops every device before it restores the file's, a
    // device it leaves as it is too, and one that does not answer would fail it once it had disconnected the
    // network; the load is refused instead, naming it. The same reading tells what other programs left sending.
    const VelmorTarn::NetworkSending reading = VelmorTarn::NetworkSending::readAsTheBusIs(m_busManagers);
    if (std::vector<UInt64> silent = reading.silent(); !silent.empty())
        throw ETarnDevicesSilentException(std::move(silent));
    m_kept = VelmorTarn::keepNetwork(*m_cms);
    m_leftSending = VelmorTarn::LeftSending::of(m_busManagers, reading);
    // A preset names the devices of the studio it was made on. Those that are not here do not fail the load: the
    // service keeps them as placeholders while it restores the others, and the manager then lets them go, since
    // the network it manages holds no such devices (nor do the files it hands to the other applications).
    m_cms->setConfiguration(text, asTemplate, kKeepMissingDevicesWhileRestoring, true);
    m_kept.reset();
    m_leftSending = {};
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) busManager->destroyAllPlaceholderDevices();
}

std::optional<VelmorTarn::PutBack> CTarnCMBusContainer::putNetworkBack() {
    if (!m_kept) return std::nullopt;
    const std::string kept = std::exchange(m_kept, std::nullopt).value();
    return VelmorTarn::putNetworkBack(*m_cms, kept, std::exchange(m_leftSending, {}));
}

std::vector<UInt64> CTarnCMBusContainer::outputsLeftRunning() {
    std::vector<UInt64> left;
    std::vector<VelmorTarn::ITarnDevice*> devices;
    getAllDevices(devices);
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (!device->isStreamingDriver() && VelmorTarn::outputMayTransmit(*device)) left.push_back(device->getGUID());
    }
    return left;
}

std::optional<VelmorTarn::BusDevicePairing> CTarnCMBusContainer::pairingWithTheBus(const std::string& path,
                                                                                  bool asTemplate) {
    // The very text a load of the file hands to the service, and the bus managers it hands them to, so that the
    // answer is the load's.
    return VelmorTarn::pairingWithTheBus(readConfigurationText(path), m_busManagers, asTemplate);
}

std::string CTarnCMBusContainer::notPutBackWhy(const VelmorTarn::DeviceNotPutBack& left) {
    return VelmorTarn::notPutBackWhyNow(m_busManagers, left);
}

bool CTarnCMBusContainer::busResetInterruptedTheLoad() {
    return m_cms != nullptr && VelmorTarn::busResetInterruptedTheLoad(*m_cms);
}

VelmorTarn::ITarnDevice* CTarnCMBusContainer::offendingDevice() {
    return m_cms != nullptr ? m_cms->getOffendingDevice() : nullptr;
}

bool CTarnCMBusContainer::saveConfiguration(const std::string& path) {
    try {
        std::string text;
        m_cms->getConfiguration(text);
        Saver saver(QString::fromStdString(path));
        if (saver.save(QString::fromStdString(text))) return true;
        // Said where a person sees it: the service sends the trace nowhere.
        if (saver.lockedOrReadOnly() || saver.writeOnly())
            std::fprintf(stderr, "TarnManager: the configuration cannot be saved to %s: the file %s\n", path.c_str(),
                         saver.writeOnly() ? "can be written but not read, and saving it needs both"
                                           : "is locked or read-only");
        return false;
    } catch (...) {
        return false;
    }
}

void CTarnCMBusContainer::disconnectAll() {
    if (m_cms != nullptr) {
        try {
            m_cms->disconnectAll();
        } catch (...) {
            // The preset is withdrawn whatever the service managed to disconnect.
        }
    }
    presetInvalid();
}

std::optional<VelmorTarn::StoppedStreams> CTarnCMBusContainer::takeDownStoppedStreams() {
    if (m_cms == nullptr || m_busManagers.empty()) return std::nullopt;
    VelmorTarn::StoppedStreams stopped;
    try {
        stopped = VelmorTarn::stoppedStillConnected(m_busManagers);
    } catch (...) {
        TarnTrace("CTarnCMBusContainer::takeDownStoppedStreams: what the bus change stopped could not be read\n");
        return std::nullopt;
    }
    if (stopped.stopped.empty()) return std::nullopt;
    VelmorTarn::takeDownStoppedStreams(*m_cms, stopped);
    presetInvalid();
    return stopped;
}

void CTarnCMBusContainer::presetInvalid() {
    if (m_cms == nullptr) return;
    m_cms->getApplicationProperties()->setValue(g_strDisableChanSelectionControls, "0");
}

void CTarnCMBusContainer::fixUpMidiPlugNames(VelmorTarn::ITarnDevice* device) {
    if (device == nullptr) return;
    const std::vector<VelmorTarn::ITarnPlug*> plugs = midiSources(device);
    std::size_t next = 0;
    const ItemCount deviceCount = MIDIGetNumberOfDevices();
    for (ItemCount d = 0; d < deviceCount; ++d) {
        MIDIDeviceRef midiDevice = MIDIGetDevice(d);
        SInt32 offline = 0;
        if (MIDIObjectGetIntegerProperty(midiDevice, kMIDIPropertyOffline, &offline) == noErr && offline != 0) continue;
        std::string model;
        if (!stringProperty(midiDevice, kMIDIPropertyModel, model) || model != kNetworkMIDIModel) continue;
        const ItemCount entityCount = MIDIDeviceGetNumberOfEntities(midiDevice);
        for (ItemCount e = 0; e < entityCount && next < plugs.size(); ++e) {
            MIDIEntityRef entity = MIDIDeviceGetEntity(midiDevice, e);
            std::string name;
            if (!stringProperty(entity, kMIDIPropertyName, name)) continue;
            const std::string nickname = plugs[next++]->getNickName();
            if (nickname != name) m_midiNamesChanged = true;
            CFStringRef newName = TarnCFStringCreateWithText(nickname);
            MIDIObjectRemoveProperty(entity, kMIDIPropertyName);
            MIDIObjectSetStringProperty(entity, kMIDIPropertyName, newName);
            CFRelease(newName);
        }
    }
}

bool CTarnCMBusContainer::midiPortNamesCheckTimer() {
    m_midiNamesChanged = false;
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers)
        fixUpMidiPlugNames(busManager->getConnectionManagerDevice());
    if (m_midiNamesChanged) MIDIRestart();
    return m_midiNamesChanged;
}
