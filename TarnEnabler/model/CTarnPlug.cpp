/*
 * Keeps a plug's identity, names and peer list, and turns its stream getters and setters into
 * transporter calls addressed by direction, stream, plug type, sequence and sub-sequence. Clock
 * plugs branch off first in these methods, since they carry no sequence and an input clock works
 * on the device's synchronisation channel. Getters raise on a bad status, except getDataType;
 * setters that return OSStatus hand the transporter's refusal back, and the connecting code
 * decides what it means. Peers hold raw pointers to each other, so a plug must leave their lists
 * before it is deleted.
 */
#include "CTarnPlug.h"

#include <algorithm>
#include <utility>

#include <QUuid>

#include "CMetaTransporter.h"
#include "CTarnDevice.h"
#include "ETarnException.h"
#include "MacErrors.h"
#include "MetadataContainerSlot.h"
#include "PlugTypeNames.h"
#include "TarnOpaqueMetadataContainer.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"
#include "TarnTrace.h"

using VelmorTarn::kNoIsochChannel;
using VelmorTarn::kNoStreamNumber;
using VelmorTarn::raise;
using VelmorTarn::raiseOnStatus;
using VelmorTarn::kPlugTypeAudio;
using VelmorTarn::kPlugTypeMIDI;
using VelmorTarn::kPlugTypeWordClock;

namespace {

// The channel, sequence and sub-sequence value that means none; on a clock plug's channel, the device's own
// clock.

}  // namespace

UInt32 CTarnPlug::m_plugIDCounter = 0;

CTarnPlug::CTarnPlug(CTarnDevice* device, bool isDst, UInt32 plugType, UInt32 isochID, UInt32 seqID,
                     UInt32 subSeqID, UInt32 logicalNumber, UInt32 dataType)
    : m_logicalNumber(logicalNumber),
      m_isochID(isochID),
      m_parentDevice(device),
      m_isDst(isDst),
      m_plugDataType(dataType),
      m_seqID(seqID),
      m_subSeqID(subSeqID),
      m_plugID(m_plugIDCounter++),
      m_plugType(plugType) {
    TarnTrace(
        "CTarnPlug::CTarnPlug(isInput %d, plugType %d, isochId %d, seqId %d, subSeqId %d logicalNumber %d "
        "plugDataType %d)\n",
        static_cast<int>(isDst), static_cast<int>(plugType), static_cast<int>(isochID), static_cast<int>(seqID),
        static_cast<int>(subSeqID), static_cast<int>(logicalNumber), static_cast<int>(dataType));
    // Checked before anything is allocated, so nothing needs freeing here, and before the name is
    // built, which for MIDI asks the device for its model name.
    if (device == nullptr) raise<VelmorTarn::ETarnParamError>();
    m_metadataContainer = new TarnOpaqueMetadataContainer();
    try {
        // Random for each plug object: a plug made again for the same stream gets another id
        // unless setUniqueStreamEndpointId restores the old one.
        m_uniqueStreamEndpointId = QUuid::createUuid().toString(QUuid::WithBraces).toStdString();
        // A device without a transporter still gets its plugs; their HAL id just stays empty until
        // it is set.
        if (CMetaTransporter* t = transporterOrNull()) {
            m_plugHALID = t->getPlugHALID(m_isDst, m_plugType, m_seqID, m_subSeqID, m_isochID);
        }
        m_plugName = generateFunctionalName();
        // Only the starting value: a later setPlugName leaves the nickname as it was.
        m_nickName = m_plugName;
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the container is
        // freed here. An unknown plug type, refused by generateFunctionalName, takes this way out.
        delete m_metadataContainer;
        throw;
    }
}

CTarnPlug::~CTarnPlug() {
    // Null after detachMetadataContainer, in which case the delete does nothing.
    delete m_metadataContainer;
    m_metadataContainer = nullptr;
    forgetConnectionsQuietly();
}

// Shared by the destructor and letGoOfPeers. It stops no stream and does not call
// plugConnectionListEmpty; letGoOfPeers does that itself afterwards. The peers must still exist,
// as their lists and devices are changed here.
void CTarnPlug::forgetConnectionsQuietly() {
    for (VelmorTarn::ITarnPlug* peer : m_connections) {
        auto* other = dynamic_cast<CTarnPlug*>(peer);
        if (other == nullptr) continue;
        // Changes the peer's list, not the one being walked, so the loop's iterators stay valid.
        other->removePlugFromConnectionslist(this);
        // Each connection was counted once on either side, so each entry takes one off both. An
        // output feeding two inputs of another device lowers its own source count by 2 and that
        // device's destination count by 2.
        UInt32& peerCount = other->m_isDst ? other->m_parentDevice->m_dstConnectionCount
                                           : other->m_parentDevice->m_srcConnectionCount;
        // The counts are unsigned: taking one from 0 would give 4294967295, and connect and
        // disconnect would then see connections to start streams for.
        if (peerCount > 0) --peerCount;
        UInt32& ownCount = m_isDst ? m_parentDevice->m_dstConnectionCount : m_parentDevice->m_srcConnectionCount;
        if (ownCount > 0) --ownCount;
    }
    m_connections.clear();
}

CMetaTransporter* CTarnPlug::transporterOrNull() const {
    // Read from the device at each call, so the plug follows a device whose transporter is
    // replaced or cleared.
    return m_parentDevice == nullptr ? nullptr : m_parentDevice->m_transporter;
}

CMetaTransporter* CTarnPlug::transporter() const {
    CMetaTransporter* t = transporterOrNull();
    if (t == nullptr) raise<VelmorTarn::ETarnNoTransporter>();
    return t;
}

// --- Names ---

std::string CTarnPlug::generateFunctionalName() {
    // Logical numbers start at 0 and names at 1, so audio input 0 becomes "Audio In1". Widening
    // before the addition keeps the highest UInt32 from wrapping to 0.
    const std::string number = std::to_string(static_cast<unsigned long long>(m_logicalNumber) + 1);
    switch (m_plugType) {
        case kPlugTypeAudio: return (m_isDst ? "Audio In" : "Audio Out") + number;
        case kPlugTypeWordClock: return (m_isDst ? "Clock In" : "Clock Out") + number;
        // The direction is not in the name: a device's MIDI input and output with the same logical
        // number are named alike.
        case kPlugTypeMIDI: return m_parentDevice->getNameString(VelmorTarn::kNameStringModel) + ":" + number;
        default: raise<VelmorTarn::ETarnParamError>();
    }
}

std::string CTarnPlug::getPlugTypeString(UInt32 plugType) { return tarn_model::plugTypeString(plugType); }

std::string CTarnPlug::getPlugDataTypeString(UInt32 dataType) { return tarn_model::plugDataTypeString(dataType); }

std::string CTarnPlug::getPlugName() { return m_plugName; }

OSStatus CTarnPlug::setPlugName(const std::string& name) {
    m_plugName = name;
    return noErr;
}

std::string CTarnPlug::getOSChannelIdentifier() const { return {}; }

std::string CTarnPlug::getName() const { return {}; }

std::string CTarnPlug::getNickName() const { return m_nickName; }

void CTarnPlug::setNickName(const std::string& nickName) { m_nickName = nickName; }

std::string CTarnPlug::getUniqueStreamEndpointId() const { return m_uniqueStreamEndpointId; }

void CTarnPlug::setUniqueStreamEndpointId(const std::string& id) { m_uniqueStreamEndpointId = id; }

std::string CTarnPlug::getPlugHALID() { return m_plugHALID; }

void CTarnPlug::setPlugHALID(const std::string& id) { m_plugHALID = id; }

// --- VelmorTarn::ITarnObject ---

std::string CTarnPlug::getID() { return getObjectID(); }

VelmorTarn::Subject* CTarnPlug::getSubject() { return &m_changeSubject; }

VelmorTarn::ITarnOpaqueMetadataContainer* CTarnPlug::getMetadataContainer() { return m_metadataContainer; }

// The caller takes over the container; the plug holds null from here on and will not delete it.
VelmorTarn::ITarnOpaqueMetadataContainer* CTarnPlug::detachMetadataContainer() {
    return std::exchange(m_metadataContainer, nullptr);
}

void CTarnPlug::setMetadataContainer(VelmorTarn::ITarnOpaqueMetadataContainer* container) {
    tarn_model::replaceMetadataContainer(m_metadataContainer, container);
}

// --- Stored values ---

bool CTarnPlug::isDestination() const { return m_isDst; }

UInt32 CTarnPlug::getPlugType() const { return m_plugType; }

UInt32 CTarnPlug::getPlugID() { return m_plugID; }

VelmorTarn::ITarnDevice* CTarnPlug::getParentDevice() { return m_parentDevice; }

// Can change during the plug's life: the container's UpdatePlugs moves a plug to another stream
// through setIsochID, and later transporter calls use the new value.
UInt32 CTarnPlug::getIsochID() { return m_isochID; }

UInt32 CTarnPlug::getSeqID() { return m_seqID; }

UInt32 CTarnPlug::getSubSeqID() { return m_subSeqID; }

bool CTarnPlug::isPlaceholder() { return false; }

void CTarnPlug::setIsPlaceholder(bool) {}

void CTarnPlug::getConnections(std::vector<VelmorTarn::ITarnPlug*>& peers) {
    if (transporterOrNull() == nullptr || m_parentDevice->m_bus == nullptr) raise<VelmorTarn::ETarnParamError>();
    // Peers go in front of what the vector already holds, in the order they were connected: p and
    // q added to a vector holding x give p, q, x.
    peers.insert(peers.begin(), m_connections.begin(), m_connections.end());
}

// --- Stream parameters through the transporter ---

void CTarnPlug::getSampleRateList(std::vector<UInt32>& rates) {
    if (isClock()) {
        // A clock runs at the rate of the audio it stamps.
        std::vector<unsigned int> audioIds;
        m_parentDevice->getPlugIds(m_isDst, kPlugTypeAudio, audioIds);
        if (audioIds.empty()) raise<VelmorTarn::ETarnParamError>();
        // The first audio plug of the same direction answers for the clock; a device with none
        // there fails above.
        m_parentDevice->getPlug(m_isDst, kPlugTypeAudio, audioIds.front())->getSampleRateList(rates);
        return;
    }
    raiseOnStatus(transporter()->GetSFCList(m_isDst, m_isochID, rates));
}

void CTarnPlug::getDataTypeList(std::vector<UInt32>& dataTypes) {
    if (isClock()) {
        dataTypes.push_back(VelmorTarn::kDataTypeSYTClock);
        return;
    }
    raiseOnStatus(transporter()->GetSequenceDataTypeList(m_isDst, m_isochID, m_plugType, m_seqID, dataTypes));
}

UInt32 CTarnPlug::getDataType() {
    if (isClock()) return VelmorTarn::kDataTypeSYTClock;
    CMetaTransporter* t = transporterOrNull();
    // Reports no type instead of raising, unlike getSampleRate. When connecting,
    // connectDestination hands the result to setDataType, which refuses none for audio and MIDI,
    // so an unreadable source type still ends the connection.
    if (isInvalid() || t == nullptr) return VelmorTarn::kDataTypeNone;
    UInt32 dataType = VelmorTarn::kDataTypeNone;
    if (t->GetSequenceDataType(m_isDst, m_isochID, m_plugType, m_seqID, &dataType) != noErr) {
        return VelmorTarn::kDataTypeNone;
    }
    return dataType;
}

UInt32 CTarnPlug::getSampleRate() {
    // An input clock plug has no stream of its own to take a rate from, so it reports 0 without
    // asking the transporter.
    if (isInvalid() || (isClock() && m_isDst)) return 0;
    UInt32 rate = 0;
    raiseOnStatus(transporter()->GetSFC(m_isDst, m_isochID, &rate));
    return rate;
}

void CTarnPlug::setSampleRate(UInt32 rate) {
    if (isClock()) {
        // A clock's rate cannot be changed, only confirmed: an output clock at 48000 accepts 48000
        // and raises on 44100.
        if (rate != getSampleRate()) raise<VelmorTarn::ETarnParamError>();
        return;
    }
    raiseOnStatus(transporter()->SetSFC(m_isDst, m_isochID, rate));
}

void CTarnPlug::setSampleRateForConnect(UInt32 rate) {
    // Connecting does not convert rates: a 96000 source on a 48000 input raises here, before
    // connectDestination has touched sequence or channel.
    if (getSampleRate() != rate) raise<VelmorTarn::ETarnParamError>();
    raiseOnStatus(transporter()->SetSFC(m_isDst, m_isochID, rate));
}

void CTarnPlug::setDataType(UInt32 dataType) {
    if (isClock()) {
        if (dataType != VelmorTarn::kDataTypeSYTClock) raise<VelmorTarn::ETarnParamError>();
    } else {
        if (dataType == VelmorTarn::kDataTypeNone) raise<VelmorTarn::ETarnParamError>();
        raiseOnStatus(transporter()->SetSequenceDataType(m_isDst, m_isochID, m_plugType, m_seqID, dataType));
    }
    // Reached only once the type was accepted, so a refusal keeps the old value. serialiseToXML
    // reads this field; getDataType asks the transporter instead.
    m_plugDataType = dataType;
}

UInt32 CTarnPlug::getIsochChannel() {
    if (isInvalid()) raise<VelmorTarn::ETarnParamError>();
    UInt32 channel = kNoIsochChannel;
    if (isClock() && m_isDst) {
        // The channel whose time stamps the device follows, not the channel of a stream.
        raiseOnStatus(transporter()->GetSYTSynchChannel(&channel));
    } else {
        raiseOnStatus(transporter()->GetIsochChannel(m_isDst, m_isochID, &channel));
    }
    return channel;
}

OSStatus CTarnPlug::setIsochChannel(UInt32 channel) {
    // connectSource relies on the second case: it passes none on an output clock plug so that its
    // device stops following others before others follow it.
    if (isClock()) {
        // The input clock plug chooses the channel its device follows; none makes any device its own clock.
        if (m_isDst || channel == kNoIsochChannel) return transporter()->SetSYTSynchChannel(channel);
        // An output clock plug is bound to its stream's channel.
        return channel == getIsochChannel() ? OSStatus{noErr} : OSStatus{kTarnClockPlugChannelFixed};
    }
    // Only the transporter's own refusal comes back as a status; a device without a transporter
    // raises.
    return transporter()->SetIsochChannel(m_isDst, m_isochID, channel);
}

UInt32 CTarnPlug::getSequenceNumber() {
    if (isInvalid() || (isClock() && m_isDst)) raise<VelmorTarn::ETarnParamError>();
    UInt32 number = kNoStreamNumber;
    raiseOnStatus(transporter()->GetSequenceNumber(m_isDst, m_isochID, m_plugType, m_seqID, &number));
    return number;
}

UInt32 CTarnPlug::getSubsequenceNumber() {
    if (isInvalid() || (isClock() && m_isDst)) raise<VelmorTarn::ETarnParamError>();
    UInt32 number = kNoStreamNumber;
    raiseOnStatus(
        transporter()->GetSubsequenceNumber(m_isDst, m_isochID, m_plugType, m_seqID, m_subSeqID, &number));
    return number;
}

OSStatus CTarnPlug::setSequenceNumber(UInt32 number) {
    // Clock plugs have just the one number, 0, so setting it succeeds without a transporter call.
    if (isClock()) return number == 0 ? OSStatus{noErr} : OSStatus{kTarnClockPlugNoSequence};
    return transporter()->SetSequenceNumber(m_isDst, m_isochID, m_plugType, m_seqID, number);
}

OSStatus CTarnPlug::setSubsequenceNumber(UInt32 number) {
    TarnTrace("CTarnPlug::SetSubsequenceNumber %u\n", number);
    if (isClock()) return number == 0 ? OSStatus{noErr} : OSStatus{kTarnClockPlugNoSequence};
    // disconnectDestination passes kNoStreamNumber here to take an input off its source, and
    // ignores the status.
    return transporter()->SetSubsequenceNumber(m_isDst, m_isochID, m_plugType, m_seqID, m_subSeqID, number);
}

// --- Diagnostics ---

std::vector<char> CTarnPlug::serialiseToXML() {
    std::string text = "<CTarnPlug>\n";
    auto element = [&text](const char* name, const std::string& value) {
        text += std::string("  <") + name + ">" + value + "</" + name + ">\n";
    };
    element("ObjectID", getID());
    element("parentTarnDevice", m_parentDevice->getID());
    element("isDst", m_isDst ? "true" : "false");
    // The type last stored in the plug, which can differ from what the transporter reports now.
    element("sequenceType", getPlugDataTypeString(m_plugDataType));
    element("sequenceId", std::to_string(m_seqID));
    element("subId", std::to_string(m_subSeqID));
    element("plugId", std::to_string(m_plugID));
    element("plugType", getPlugTypeString(m_plugType));
    text += "  <connections>\n";
    // Peers appear by id only: writing them out in full would lead back to this plug, which they
    // list in turn.
    for (VelmorTarn::ITarnPlug* peer : m_connections) text += "   <peerPlug>" + peer->getID() + "</peerPlug>\n";
    text += "  </connections>\n</CTarnPlug>\n";
    // The characters alone, with no terminating null; the vector's size is the length.
    return {text.begin(), text.end()};
}
