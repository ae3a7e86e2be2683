/*
 * Answers the device interface from values copied out of a read device, with no hardware behind
 * it. populateFromReadDevice fills the identity, names and rate, takes over the metadata and ends
 * with populatePlugs, which wraps each read plug in a placeholder plug. Queries then search the
 * one owned plug list, in the order the plugs were read. Calls that would need a real device
 * refuse, do nothing or raise.
 */
#include "TarnPlaceholderDevice.h"

#include "ETarnException.h"
#include "TarnDeviceRead.h"
#include "TarnOpaqueMetadataContainer.h"
#include "TarnPlaceholderPlug.h"
#include "TarnPlugRead.h"
#include "TarnSentinels.h"

using VelmorTarn::raise;

namespace {

// Answers of a device that cannot be opened, closed or identified.
constexpr OSStatus kPlaceholderRefuses = 1;
// Must agree with the kind numbers TarnDeviceRead stores, since isStreamingDriver compares against
// it.
constexpr UInt32 kComputerKind = 0;
// The order in which getPlugTypeList names the types present.
constexpr UInt32 kPlugTypes[] = {VelmorTarn::kPlugTypeAudio, VelmorTarn::kPlugTypeMIDI,
                                 VelmorTarn::kPlugTypeWordClock};

}  // namespace

TarnPlaceholderDevice::TarnPlaceholderDevice() : CTarnDevice(nullptr, nullptr) {}

TarnPlaceholderDevice::~TarnPlaceholderDevice() {
    // The plugs go while the device's members still exist, because a plug points back to this
    // device and reads its sample rate from it.
    for (TarnPlaceholderPlug* plug : m_plugs) delete plug;
    m_plugs.clear();
}

void TarnPlaceholderDevice::populateFromReadDevice(TarnDeviceRead* read) {
    // The plain values are stored first and the plugs made last, so a plug that fails leaves a
    // device with its identity, names and metadata in place.
    m_guid = read->m_guid;
    m_halID = TransporterModelID{read->m_vendorID, read->m_modelID};
    m_deviceKind = read->m_kind;
    m_vendorName = read->m_vendor;
    m_modelName = read->m_model;
    m_nickName = read->m_nickname;
    m_sampleRate = read->m_profileSampleRate;
    TarnOpaqueMetadataContainer* metadata = read->m_metadataContainer;
    // Cleared on the read side before the handover, so the container never has two owners. A
    // second call with the same read device finds null here.
    read->m_metadataContainer = nullptr;
    setMetadataContainer(metadata);  // null (already taken) keeps the device's own
    populatePlugs(read);
}

void TarnPlaceholderDevice::populatePlugs(TarnDeviceRead* read) {
    std::vector<TarnPlugRead*> plugs;
    read->getPlugs(plugs);
    // The read plugs stay with the read device, but each gives up its metadata container to the
    // new plug. Calling this twice would append a second set of plugs.
    for (TarnPlugRead* plug : plugs) m_plugs.push_back(new TarnPlaceholderPlug(this, plug));
}

// Reports open from the start, although open() and close() both refuse and isOnline() is false.
bool TarnPlaceholderDevice::isOpen() const { return true; }

OSStatus TarnPlaceholderDevice::open() { return kPlaceholderRefuses; }

OSStatus TarnPlaceholderDevice::close() { return kPlaceholderRefuses; }

UInt32 TarnPlaceholderDevice::getConnectionGeneration() { return VelmorTarn::kNoGeneration; }

void TarnPlaceholderDevice::enumerateNameStrings(std::map<unsigned int, std::string>&) {}

std::string TarnPlaceholderDevice::getNameString(unsigned int index) {
    switch (index) {
        case VelmorTarn::kNameStringVendor: return m_vendorName;
        case VelmorTarn::kNameStringModel: return m_modelName;
        case VelmorTarn::kNameStringNickName: return m_nickName;
        // An unknown index gives an empty string.
        default: return {};
    }
}

OSStatus TarnPlaceholderDevice::setNameString(unsigned int index, const std::string& value) {
    switch (index) {
        case VelmorTarn::kNameStringVendor: m_vendorName = value; break;
        case VelmorTarn::kNameStringModel: m_modelName = value; break;
        case VelmorTarn::kNameStringNickName: m_nickName = value; break;
        // An unknown index changes nothing and still returns noErr.
        default: break;
    }
    return noErr;
}

OSStatus TarnPlaceholderDevice::identify(UInt32) { return kPlaceholderRefuses; }

void TarnPlaceholderDevice::getPlugTypeList(bool isDst, std::vector<UInt32>& types) {
    // The types present in that direction, each once: never longer than a live device's list.
    for (const UInt32 type : kPlugTypes) {
        // Two audio destinations and one word clock destination give audio, word clock: no
        // repeats, and no entry for MIDI.
        if (getNumPlugs(isDst, type) > 0) types.push_back(type);
    }
}

void TarnPlaceholderDevice::getPlugIds(bool isDst, UInt32 type, std::vector<unsigned int>& ids) {
    for (TarnPlaceholderPlug* plug : m_plugs) {
        // IDs are appended in plug order. TarnDeviceWrite relies on that order when it takes the
        // first audio ID for the profile sample rate.
        if (plug->getPlugType() == type && plug->isDestination() == isDst) ids.push_back(plug->getPlugID());
    }
}

UInt32 TarnPlaceholderDevice::getNumPlugs(bool isDst, UInt32 type) {
    UInt32 count = 0;
    for (TarnPlaceholderPlug* plug : m_plugs) {
        // The same test as in getPlugIds, so the count equals the number of IDs that call appends.
        if (plug->getPlugType() == type && plug->isDestination() == isDst) ++count;
    }
    return count;
}

VelmorTarn::ITarnPlug* TarnPlaceholderDevice::getPlug(bool isDst, UInt32 type, UInt32 plugId) {
    for (TarnPlaceholderPlug* plug : m_plugs) {
        if (plug->getPlugType() == type && plug->isDestination() == isDst && plug->getPlugID() == plugId) {
            return plug;
        }
    }
    return nullptr;
}

UInt64 TarnPlaceholderDevice::getGUID() const { return m_guid; }

bool TarnPlaceholderDevice::isOnline() const { return false; }

// The generation argument is left unwritten.
UInt16 TarnPlaceholderDevice::getNodeID(UInt32*) const { return 0; }

bool TarnPlaceholderDevice::canCreatePlugsOnDemand() const { return true; }

bool TarnPlaceholderDevice::isStreamingDriver() const { return m_deviceKind == kComputerKind; }

UInt32 TarnPlaceholderDevice::addDynamicPlug(bool, UInt32, UInt32, UInt32, UInt32, UInt32, unsigned int,
                                             unsigned int) {
    raise<VelmorTarn::ETarnNotImplemented>();
}

void TarnPlaceholderDevice::deleteDynamicPlug(bool, UInt32, UInt32, UInt32, unsigned int) {}

void TarnPlaceholderDevice::start(bool) {}

void TarnPlaceholderDevice::stop(bool) {}

bool TarnPlaceholderDevice::isConnected() { return false; }

std::vector<char> TarnPlaceholderDevice::getHALPropertyList() const { return {}; }

// Succeeds without touching the value, so a caller keeps whatever default it passed in.
// TarnDeviceWrite then falls back to the rate of a plug.
OSStatus TarnPlaceholderDevice::getHALProperty(const std::string&, std::string&) { return noErr; }

bool TarnPlaceholderDevice::setHALProperty(const std::string&, const std::string&) { return false; }

TransporterModelID TarnPlaceholderDevice::getHALID() { return m_halID; }

UInt32 TarnPlaceholderDevice::getMaxBusSpeed() { return 0; }

UInt32 TarnPlaceholderDevice::getBusSpeed() { return 0; }

void TarnPlaceholderDevice::setBusSpeed(UInt32) {}

// One rate serves the whole device: the placeholder plugs report this value from their own
// getSampleRate, so a change here shows on all of them except invalid plugs and clock
// destinations, which answer 0.
void TarnPlaceholderDevice::setSampleRate(UInt32 rate) { m_sampleRate = rate; }

UInt32 TarnPlaceholderDevice::getSampleRate() { return m_sampleRate; }

VelmorTarn::ITarnPlug* TarnPlaceholderDevice::getPlug(UInt32 plugId) {
    for (TarnPlaceholderPlug* plug : m_plugs) {
        // Direction and type are not compared, so if two plugs share an ID the one read first is
        // returned.
        if (plug->getPlugID() == plugId) return plug;
    }
    return nullptr;
}

void TarnPlaceholderDevice::getPlugs(std::vector<VelmorTarn::ITarnPlug*>& plugs) {
    // Appends plain pointers; the device keeps ownership.
    plugs.insert(plugs.end(), m_plugs.begin(), m_plugs.end());
}

UInt32 TarnPlaceholderDevice::getType() { return m_deviceKind; }

bool TarnPlaceholderDevice::isPlaceholder() { return true; }

// Ignored, so the object stays a placeholder for life.
void TarnPlaceholderDevice::setIsPlaceholder(bool) {}

void TarnPlaceholderDevice::getStreamingDriverIsochIDs(std::vector<UInt32>&) {
    raise<VelmorTarn::ETarnNotImplemented>();
}

void TarnPlaceholderDevice::restoreInitialSelChannels() { raise<VelmorTarn::ETarnNotImplemented>(); }

// Plugs live in m_plugs here, so no container is made.
CTarnPlugContainer* TarnPlaceholderDevice::createPlugConainer(bool, UInt32) { return nullptr; }
