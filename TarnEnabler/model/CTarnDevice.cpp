#include "CTarnDevice.h"

#include <exception>
#include <utility>
#include <memory>

#include "CMetaTransporter.h"
#include "CTarnBusManager.h"
#include "CTarnPlug.h"
#include "CTarnPlugContainer.h"
#include "ETarnException.h"
#include "ITarnPlug.h"
#include "MacErrors.h"
#include "MetadataContainerSlot.h"
#include "PlugTypeNames.h"
#include "TarnOpaqueMetadataContainer.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"
#include "TarnTrace.h"
#include "UConfigROM.h"


using VelmorTarn::raise;
using VelmorTarn::raiseOnStatus;
using VelmorTarn::kPlugTypeAudio;
using VelmorTarn::kPlugTypeMIDI;
using VelmorTarn::kPlugTypeWordClock;

namespace {

// Writing this HAL property makes the device reload its factory parameters; it cannot stream meanwhile.
constexpr const char* kRecoverDefaultParameters = "RecoverDefParams";
// The device model keeps no connection generation of its own.
// getType of every live device.
constexpr UInt32 kLiveDeviceType = 2;

struct ContainerKey {
    bool isDst;
    UInt32 type;
};
// The fixed order in which the device makes, lists, refreshes and disposes of its containers.
constexpr ContainerKey kContainerOrder[] = {
    {false, kPlugTypeAudio}, {false, kPlugTypeMIDI}, {false, kPlugTypeWordClock},
    {true, kPlugTypeAudio},  {true, kPlugTypeMIDI},  {true, kPlugTypeWordClock},
};

// Opening and closing tags of each container in the diagnostic text, in container order.
struct ContainerTags {
    const char* open;
    const char* close;
};
constexpr ContainerTags kContainerTags[] = {
    {"<srcAudioPlugs>\n", "<\\srcAudioPlugs>\n"}, {"<srcMIDIPlugs>\n", "<\\srcMIDIPlugs>\n"},
    {"<srcCLkPlugs>\n", "<\\srcClkPlugs>\n"},     {"<dstAudioPlugs>\n", "<\\dstAudioPlugs>\n"},
    {"<dstMIDIPlugs>\n", "<\\dstMIDIPlugs>\n"},   {"<dstCLkPlugs>\n", "<\\dstClkPlugs>\n"},
};

template <class Step>
void dropFailures(Step step) {
    try {
        step();
    } catch (...) {
    }
}

}  // namespace

CTarnDevice::DevStateChangeObserver::DevStateChangeObserver(VelmorTarn::Subject* subject, CTarnDevice* device)
    : Observer(subject, true), m_device(device) {}

void CTarnDevice::DevStateChangeObserver::event() { m_device->deviceStateChange(); }

CTarnDevice::CTarnDevice(CTarnBus* bus, CTarnBusManager* busManager)
    : m_busManager(busManager), m_bus(bus), m_stateObserver(&m_changeSubject, this) {
    m_metadataContainer = new TarnOpaqueMetadataContainer();
}

CTarnDevice::~CTarnDevice() {
    // Each step is guarded on its own so that a failing close still frees the transporter and the metadata.
    dropFailures([this] {
        if (isOpen()) close();
    });
    delete m_transporter;
    m_transporter = nullptr;
    dropFailures([this] { disposePlugs(false); });
    TarnTrace("CTarnDevice::~CTarnDevice - Src Cons %u Dst cons %u\n", m_srcConnectionCount,
              m_dstConnectionCount);
    delete m_metadataContainer;
    m_metadataContainer = nullptr;
}

std::array<CTarnPlugContainer**, 6> CTarnDevice::containerSlots() {
    return {&m_srcAudioPlugs, &m_srcMIDIPlugs, &m_srcClkPlugs, &m_dstAudioPlugs, &m_dstMIDIPlugs, &m_dstClkPlugs};
}

void CTarnDevice::requireTransporter() const {
    if (m_transporter == nullptr) raise<VelmorTarn::ETarnNoTransporter>();
}

void CTarnDevice::requireOpen() const {
    if (!isOpen()) raise<VelmorTarn::ETarnNotOpen>();
}

std::string CTarnDevice::traceName() {
    std::string name;
    if (isOpen() && m_transporter->GetNameString(VelmorTarn::kNameStringModel, name) != noErr) name.clear();
    return name;
}

// --- VelmorTarn::ITarnObject ---

std::string CTarnDevice::getID() { return getObjectID(); }

VelmorTarn::Subject* CTarnDevice::getSubject() { return &m_changeSubject; }

VelmorTarn::ITarnOpaqueMetadataContainer* CTarnDevice::getMetadataContainer() { return m_metadataContainer; }

VelmorTarn::ITarnOpaqueMetadataContainer* CTarnDevice::detachMetadataContainer() {
    return std::exchange(m_metadataContainer, nullptr);
}

void CTarnDevice::setMetadataContainer(VelmorTarn::ITarnOpaqueMetadataContainer* container) {
    tarn_model::replaceMetadataContainer(m_metadataContainer, container);
}

// --- Open and close ---

bool CTarnDevice::isOpen() const { return m_transporter != nullptr && m_transporter->IsOpen(); }

OSStatus CTarnDevice::open() {
    if (m_transporter == nullptr) return kTarnDeviceUnusable;
    if (isOpen()) return noErr;
    const OSStatus status = m_transporter->Open();
    if (status != noErr) return status;
    try {
        createPlugs();
    } catch (...) {
        m_transporter->Close();
        return kTarnDeviceUnusable;
    }
    return noErr;
}

OSStatus CTarnDevice::close() {
    if (m_transporter == nullptr) return kTarnDeviceUnusable;
    if (!isOpen()) return noErr;
    disposePlugs();
    m_transporter->Close();
    return noErr;
}

void CTarnDevice::createPlugs() {
    try {
        const auto containers = containerSlots();
        for (std::size_t i = 0; i < containers.size(); ++i) {
            *containers[i] = createPlugConainer(kContainerOrder[i].isDst, kContainerOrder[i].type);
            if (*containers[i] != nullptr) (*containers[i])->CreatePlugs();
        }
    } catch (...) {
        disposePlugs(true);
        throw;
    }
}

void CTarnDevice::disposePlugs(bool defer) {
    // Every container's plugs are taken down whatever another's met (CTarnPlugContainer::DisposePlugs): the
    // computer's plugs joined to them must not stay listing nothing. The first failure is reported.
    std::exception_ptr failure;
    for (CTarnPlugContainer** slot : containerSlots()) {
        if (*slot == nullptr) continue;
        try {
            (*slot)->DisposePlugs(defer);
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    for (CTarnPlugContainer** slot : containerSlots()) {
        delete *slot;
        *slot = nullptr;
    }
    if (failure) std::rethrow_exception(failure);
}

void CTarnDevice::disposePlugs() {
    for (CTarnPlugContainer** slot : containerSlots()) {
        if (*slot != nullptr) (*slot)->DisposePlugs();
    }
    for (CTarnPlugContainer** slot : containerSlots()) {
        delete *slot;
        *slot = nullptr;
    }
}

void CTarnDevice::allocateIsochChannels() {}

void CTarnDevice::deviceStateChange() {
    TarnTrace("CTarnDevice::deviceStateChange() called\n");
    for (CTarnPlugContainer** slot : containerSlots()) {
        if (*slot != nullptr) (*slot)->UpdatePlugs();
    }
}

// --- Names and identity ---

UInt32 CTarnDevice::getConnectionGeneration() {
    requireOpen();
    deviceStateChange();
    return VelmorTarn::kNoGeneration;
}

void CTarnDevice::enumerateNameStrings(std::map<unsigned int, std::string>& names) {
    requireTransporter();
    raiseOnStatus(m_transporter->EnumerateNameStrings(names));
}

std::string CTarnDevice::getNameString(unsigned int index) {
    requireOpen();
    std::string text;
    raiseOnStatus(m_transporter->GetNameString(index, text));
    return text;
}

OSStatus CTarnDevice::setNameString(unsigned int index, const std::string& value) {
    if (!isOpen()) return kTarnDeviceNotOpen;
    const OSStatus status = m_transporter->SetNameString(index, value);
    // Observers learn of the attempt whatever the device answered: they re-read the name.
    raiseChangeEvent();
    return status;
}

UInt64 CTarnDevice::getGUID() const {
    requireOpen();
    // A node's GUID is its identity and never changes: the transporter is asked once.
    if (!m_guid) {
        UInt64 guid = 0;
        raiseOnStatus(m_transporter->GetGUID(&guid));
        m_guid = guid;
    }
    return *m_guid;
}

bool CTarnDevice::isOnline() const { return m_transporter != nullptr && m_transporter->IsOnline(); }

UInt16 CTarnDevice::getNodeID(UInt32* generation) const {
    requireOpen();
    UInt16 node = 0xFFFF;
    raiseOnStatus(m_transporter->GetNodeID(&node, generation));
    return node;
}

TransporterModelID CTarnDevice::getHALID() {
    requireTransporter();
    TransporterModelID id{kAbsentConfigROMValue, kAbsentConfigROMValue};
    // Kind 5 is the unit directory's vendor and model pair; a transporter without one leaves the preset.
    constexpr UInt32 kUnitDirectoryModelID = 5;
    m_transporter->GetModelID(kUnitDirectoryModelID, &id);
    return id;
}

UInt32 CTarnDevice::getType() { return kLiveDeviceType; }

bool CTarnDevice::isPlaceholder() { return false; }

void CTarnDevice::setIsPlaceholder(bool) {}

VelmorTarn::Subject* CTarnDevice::getStateChageSubject() { return &m_changeSubject; }

VelmorTarn::ITarnBusManager* CTarnDevice::getBusManager() { return m_busManager; }

void CTarnDevice::recalculateBusSpeed() {
    // Devices made outside a bus manager (placeholders not yet handed over) have no bus to set.
    if (m_busManager != nullptr) m_busManager->calcAndSetBusSpeed();
}

// --- Plugs ---

CTarnPlugContainer* CTarnDevice::convertPlugTypeAndDstToContainer(bool isDst, UInt32 type) {
    switch (type) {
        case kPlugTypeAudio: return isDst ? m_dstAudioPlugs : m_srcAudioPlugs;
        case kPlugTypeMIDI: return isDst ? m_dstMIDIPlugs : m_srcMIDIPlugs;
        case kPlugTypeWordClock: return isDst ? m_dstClkPlugs : m_srcClkPlugs;
        default: return nullptr;
    }
}

void CTarnDevice::getPlugTypeList(bool isDst, std::vector<UInt32>& types) {
    requireOpen();
    auto holdsPlugs = [](CTarnPlugContainer* container) {
        return container != nullptr && container->GetNumPlugs() > 0;
    };
    CTarnPlugContainer* audio = isDst ? m_dstAudioPlugs : m_srcAudioPlugs;
    if (holdsPlugs(audio)) types.push_back(kPlugTypeAudio);
    if (holdsPlugs(isDst ? m_dstMIDIPlugs : m_srcMIDIPlugs)) types.push_back(kPlugTypeMIDI);
    // Every device follows some clock, so it always has a clock input; it offers a clock output only with
    // an audio stream whose time stamps others can follow.
    if (isDst || holdsPlugs(audio)) types.push_back(kPlugTypeWordClock);
}

std::string CTarnDevice::getPlugTypeName(UInt32 type) { return tarn_model::devicePlugTypeName(type); }

void CTarnDevice::getPlugIds(bool isDst, UInt32 type, std::vector<unsigned int>& ids) {
    requireOpen();
    CTarnPlugContainer* container = convertPlugTypeAndDstToContainer(isDst, type);
    if (container == nullptr) return;
    container->UpdatePlugs();
    container->GetPlugIDList(ids);
}

UInt32 CTarnDevice::getNumPlugs(bool isDst, UInt32 type) {
    requireOpen();
    CTarnPlugContainer* container = convertPlugTypeAndDstToContainer(isDst, type);
    return container == nullptr ? 0 : container->GetNumPlugs();
}

VelmorTarn::ITarnPlug* CTarnDevice::getPlug(bool isDst, UInt32 type, UInt32 plugId) {
    requireOpen();
    CTarnPlugContainer* container = convertPlugTypeAndDstToContainer(isDst, type);
    if (container == nullptr) raise<VelmorTarn::ETarnParamError>();
    return container->GetPlug(plugId);
}

VelmorTarn::ITarnPlug* CTarnDevice::getPlug(UInt32 plugId) {
    for (CTarnPlugContainer** slot : containerSlots()) {
        if (*slot == nullptr) continue;
        if (CTarnPlug* plug = (*slot)->safeGetPlug(plugId)) return plug;
    }
    raise<VelmorTarn::ETarnParamError>();
}

void CTarnDevice::getPlugs(std::vector<VelmorTarn::ITarnPlug*>& plugs) {
    // The plugs follow the transporter's stream description as read at the last change event or lookup by id;
    // listing them asks the transporter again only when they have not been brought up to date since the last
    // change event began.
    for (CTarnPlugContainer** slot : containerSlots()) {
        if (*slot == nullptr) continue;
        (*slot)->UpdatePlugsIfOutOfStep();
        (*slot)->getPlugs(plugs);
    }
}

VelmorTarn::ITarnPlug* CTarnDevice::findFirstPlug(bool isDst, UInt32 type) {
    std::vector<unsigned int> ids;
    getPlugIds(isDst, type, ids);
    if (ids.empty()) return nullptr;
    return getPlug(isDst, type, ids.front());
}

void CTarnDevice::disconnect(UInt32, UInt32) {}

UInt32 CTarnDevice::addDynamicPlug(bool, UInt32, UInt32, UInt32, UInt32, UInt32, unsigned int, unsigned int,
                                   const std::string&, const std::string&) {
    raise<VelmorTarn::ETarnNotImplemented>();
}

void CTarnDevice::deleteDynamicPlug(bool, UInt32, UInt32, UInt32, unsigned int) {
    raise<VelmorTarn::ETarnNotImplemented>();
}

// --- Streaming and connections ---

void CTarnDevice::start(bool isDst) {
    requireTransporter();
    if (m_unavailable) return;
    // An output whose stop went unanswered may have been left half stopped (some of its streams withdrawn, the
    // rest transmitting) while its transporter still reports it running: it is stopped as a whole first, as one in
    // doubt is, and then started whole.
    if (!isDst && (m_outputInDoubt || m_outputStopOwed)) {
        raiseOnStatus(m_transporter->Stop(false));
        m_outputInDoubt = 0;
        m_outputStopOwed = false;
    }
    if (isDst && m_inputRestartOwed) {
        raiseOnStatus(m_transporter->Stop(true));
        m_inputRestartOwed = false;
    }
    bool running = false;
    raiseOnStatus(m_transporter->IsRunning(isDst, &running));
    // The computer makes its streams on demand, so every start must reach its transporter.
    if (!running || canCreatePlugsOnDemand()) {
        const OSStatus status = m_transporter->Start(isDst);
        if (status != noErr) {
            // A start that fails leaves the direction stopped (a transporter gives back what its start took): a
            // flag left set would make the next disconnection start it again for the connections left, and fail
            // that disconnection with this start's failure.
            (isDst ? m_dstRunning : m_srcRunning) = 0;
        }
        if (status == kIOReturnNoBandwidth) raise<VelmorTarn::ETarnDeviceNoResources>();
        if (status == kFWNoChannelFreeErr) raise<VelmorTarn::ETarnNoIsochChannels>();
        raiseOnStatus(status);
    }
    (isDst ? m_dstRunning : m_srcRunning) = 1;
    if (!isDst) moveOwedListeners();
}

void CTarnDevice::stop(bool isDst) {
    TarnTrace("CTarnDevice::stop (%s)\n", traceName().c_str());
    requireTransporter();
    if (!m_unavailable && m_transporter->Stop(isDst) != noErr) {
        m_unavailable = 1;
        if (!isDst) m_outputStopOwed = true;
        raise<VelmorTarn::ETarnCommsException>();
    }
    if (!isDst && !m_unavailable) m_outputInDoubt = 0;
    (isDst ? m_dstRunning : m_srcRunning) = 0;
}

void CTarnDevice::incrementConnectionCount(bool isDst) {
    ++(isDst ? m_dstConnectionCount : m_srcConnectionCount);
    // The connection is listed on both plugs by now: a speed that cannot be set (the bus reset meanwhile) must not
    // leave the other end's count behind, or the output would count as unused while it is listed. The start that
    // follows meets the same bus and reports it; the next connection change sets the speed again. A speed the
    // bus has no bandwidth for was not set at all (the bus manager put the devices back): the connection that
    // needs it cannot be made, and the caller, whose count is up already, hears so.
    try {
        recalculateBusSpeed();
    } catch (ETarnCode code) {
        TarnTrace("CTarnDevice::incrementConnectionCount could not set the bus speed: %ld\n", static_cast<long>(code));
        if (code == VelmorTarn::failureCode<VelmorTarn::ETarnDeviceNoResources>()) throw;
    }
}

void CTarnDevice::decrementConnectionCount(bool isDst, bool) {
    UInt32& count = isDst ? m_dstConnectionCount : m_srcConnectionCount;
    if (count != 0) {
        --count;
        if (count == 0) stop(isDst);
    }
    if (m_srcConnectionCount == 0 && m_dstConnectionCount == 0 && !m_unavailable) recalculateBusSpeed();
    TarnTrace("CTarnDevice::decrementConnectionCount src %udst %u\n", m_srcConnectionCount,
              m_dstConnectionCount);
}

bool CTarnDevice::isConnected() {
    const UInt32 connections = m_srcConnectionCount + m_dstConnectionCount;
    TarnTrace("CTarnDevice::isConnected : connectedCount %u\n", connections);
    return connections > 0;
}

// --- HAL properties and speeds ---

std::vector<char> CTarnDevice::getHALPropertyList() const {
    requireTransporter();
    return m_transporter->GetHALPropertyList();
}

OSStatus CTarnDevice::getHALProperty(const std::string& name, std::string& value) {
    requireTransporter();
    return m_transporter->GetHALPropertyValue(name, value);
}

bool CTarnDevice::setHALProperty(const std::string& name, const std::string& value) {
    requireTransporter();
    if (name == kRecoverDefaultParameters) {
        stop(false);
        stop(true);
        m_unavailable = 1;
    }
    return m_transporter->SetHALProperty(name, value);
}

UInt32 CTarnDevice::getMaxBusSpeed() {
    requireTransporter();
    UInt32 speed = 0;
    raiseOnStatus(m_transporter->GetMaxSpeed(&speed));
    return speed;
}

UInt32 CTarnDevice::getBusSpeed() {
    requireTransporter();
    UInt32 speed = 0;
    raiseOnStatus(m_transporter->GetOutputSpeed(0, &speed));
    return speed;
}

std::vector<UInt32> CTarnDevice::outputStreams() {
    UInt32 count = 0;
    if (m_transporter->GetMaxIsochChannels(false, &count) != noErr) return {};
    std::vector<UInt32> streams(count);
    for (UInt32 stream = 0; stream < count; ++stream) streams[stream] = stream;
    return streams;
}

void CTarnDevice::setBusSpeed(UInt32 speed) {
    requireTransporter();
    for (UInt32 stream : outputStreams()) {
        // A running output is restarted at the new speed, which takes more bandwidth at a lower one.
        const OSStatus status = m_transporter->SetOutputSpeed(stream, speed);
        if (status != noErr) m_outputInDoubt = 1;
        if (status == kIOReturnNoBandwidth) raise<VelmorTarn::ETarnDeviceNoResources>();
        raiseOnStatus(status);
    }
}

void CTarnDevice::resumeOutput() {
    if (m_outputInDoubt && m_srcRunning && !m_unavailable) start(false);
}

UInt32 CTarnDevice::GetMaxBusSpeedToDevice() {
    requireTransporter();
    return m_transporter->GetMaxBusSpeedToDevice();
}

// --- Sample rate ---

std::vector<UInt32> CTarnDevice::getSampleRates() {
    std::vector<UInt32> rates;
    if (VelmorTarn::ITarnPlug* plug = findFirstPlug(false, kPlugTypeAudio)) plug->getSampleRateList(rates);
    return rates;
}

UInt32 CTarnDevice::getSampleRate() {
    VelmorTarn::ITarnPlug* plug = findFirstPlug(false, kPlugTypeAudio);
    return plug == nullptr ? 0 : plug->getSampleRate();
}

void CTarnDevice::setSampleRate(UInt32 rate) {
    const bool outputWasRunning = m_srcRunning != 0;
    const bool inputWasRunning = m_dstRunning != 0;
    try {
        stop(false);
        stop(true);
        constexpr ContainerKey kRateCarriers[] = {
            {false, kPlugTypeAudio}, {true, kPlugTypeAudio}, {false, kPlugTypeMIDI}, {true, kPlugTypeMIDI}};
        VelmorTarn::ITarnPlug* carriers[std::size(kRateCarriers)] = {};
        for (std::size_t i = 0; i < std::size(kRateCarriers); ++i) {
            carriers[i] = findFirstPlug(kRateCarriers[i].isDst, kRateCarriers[i].type);
        }
        for (VelmorTarn::ITarnPlug* plug : carriers) {
            if (plug != nullptr) plug->setSampleRate(rate);
        }
        // A new rate can change how many channels the streams carry.
        if (m_srcAudioPlugs != nullptr) m_srcAudioPlugs->UpdatePlugs();
        if (m_dstAudioPlugs != nullptr) m_dstAudioPlugs->UpdatePlugs();
        if (outputWasRunning) start(false);
        if (inputWasRunning) start(true);
    } catch (...) {
        raiseChangeEvent();
        throw;
    }
    raiseChangeEvent();
}

// --- Diagnostics ---

std::vector<char> CTarnDevice::serialiseToXML() {
    std::string text = "<CTarnDevice>\n  <ObjectID>" + getID() + "<\\object>\n";
    const auto containers = containerSlots();
    for (std::size_t i = 0; i < containers.size(); ++i) {
        text += kContainerTags[i].open;
        if (*containers[i] != nullptr) text += (*containers[i])->serialiseToXML();
        text += kContainerTags[i].close;
    }
    text += "<\\CTarnDevice>\n";
    return {text.begin(), text.end()};
}
