/*
 * Keeps the stream settings of a plug read from a file and lets it be connected like a live one,
 * without moving any data. The constructor passes the routing values to the base class and takes
 * over the metadata; setters then check and store, with tighter rules for clock plugs.
 * connectDestination copies the source's values through those setters, so the same rules guard a
 * connection. The sample rate reported comes from the parent device.
 */
#include "TarnPlaceholderPlug.h"

#include "ETarnException.h"
#include "TarnOpaqueMetadataContainer.h"
#include "TarnPlaceholderDevice.h"
#include "TarnPlugRead.h"
#include "TarnSentinels.h"
#include "TarnTrace.h"

using VelmorTarn::raise;

namespace {

// A clock plug's refusal of a sequence or a channel it cannot take.
constexpr OSStatus kPlaceholderRefuses = 1;

}  // namespace

TarnPlaceholderPlug::TarnPlaceholderPlug(TarnPlaceholderDevice* device, TarnPlugRead* read)
    : CTarnPlug(device, read->m_isDestination, read->m_plugType, read->m_isochID, read->m_sequence,
                read->m_subsequence, 0, read->m_dataType),
      m_sampleRate(read->m_sampleRate),
      m_sampleRateList(read->m_sampleRates),
      m_dataTypeList(read->m_dataTypeCapabilities) {
    m_uniqueStreamEndpointId = read->m_uniqueStreamEndpointID;
    m_plugHALID = read->m_halID;
    m_plugName = read->m_plugName;
    // The file's plug metadata travels with the placeholder, so that a substitute device can take it over.
    TarnOpaqueMetadataContainer* metadata = read->m_metadataContainer;
    // Cleared before the handover so that only this plug owns the container. If the base
    // constructor throws, this point is not reached and the read plug keeps its metadata.
    read->m_metadataContainer = nullptr;
    setMetadataContainer(metadata);
}

TarnPlaceholderPlug::~TarnPlaceholderPlug() {
    while (!m_connections.empty()) {
        const std::size_t before = m_connections.size();
        try {
            // The call is qualified, so the base version runs without virtual dispatch. No
            // exception may leave a destructor, hence the catch-all below.
            CTarnPlug::disconnect(m_connections.back(), false);
        } catch (...) {
            // A live peer refused to stop or restart; the base forgets what is left without touching streams.
        }
        // Ends the loop when a pass removed nothing, which would otherwise repeat forever. With
        // three connections, a pass that leaves two goes on; one that leaves three stops here.
        if (m_connections.size() >= before) break;
    }
}

std::string TarnPlaceholderPlug::getPlugName() { return m_plugName; }

std::string TarnPlaceholderPlug::getName() const { return m_plugName; }

OSStatus TarnPlaceholderPlug::setPlugName(const std::string& name) {
    m_plugName = name;
    return noErr;
}

void TarnPlaceholderPlug::getSampleRateList(std::vector<UInt32>& rates) {
    rates.insert(rates.end(), m_sampleRateList.begin(), m_sampleRateList.end());
}

void TarnPlaceholderPlug::getDataTypeList(std::vector<UInt32>& dataTypes) {
    dataTypes.insert(dataTypes.end(), m_dataTypeList.begin(), m_dataTypeList.end());
}

void TarnPlaceholderPlug::getConnections(std::vector<VelmorTarn::ITarnPlug*>& peers) {
    peers.insert(peers.end(), m_connections.begin(), m_connections.end());
}

UInt32 TarnPlaceholderPlug::getSampleRate() {
    // An invalid plug or a clock destination has no rate of its own to report. Otherwise the
    // answer is the parent device's rate, not the m_sampleRate that setSampleRate checks and
    // stores.
    if (isInvalid() || (isClock() && m_isDst)) return 0;
    return m_parentDevice->getSampleRate();
}

void TarnPlaceholderPlug::setSampleRate(UInt32 rate) {
    if (isClock()) {
        // A clock's rate is fixed: one read at 48000 accepts 48000 as a no-op and raises for
        // 44100.
        if (rate != m_sampleRate) raise<VelmorTarn::ETarnParamError>();
        return;
    }
    m_sampleRate = rate;
}

UInt32 TarnPlaceholderPlug::getSequenceNumber() {
    // Raises where getSampleRate would answer 0, so a caller has to rule out invalid plugs and
    // clock destinations first.
    if (isInvalid() || (isClock() && m_isDst)) raise<VelmorTarn::ETarnParamError>();
    return m_seqID;
}

UInt32 TarnPlaceholderPlug::getSubsequenceNumber() {
    if (isInvalid() || (isClock() && m_isDst)) raise<VelmorTarn::ETarnParamError>();
    return m_subSeqID;
}

OSStatus TarnPlaceholderPlug::setSequenceNumber(UInt32 number) {
    // A clock takes only 0. The refusal comes back as a status, not an exception, and leaves the
    // old number in place.
    if (isClock() && number != 0) return kPlaceholderRefuses;
    m_seqID = number;
    return noErr;
}

OSStatus TarnPlaceholderPlug::setSubsequenceNumber(UInt32 number) {
    TarnTrace("CTarnPlug::SetSubsequenceNumber %u\n", number);
    if (isClock() && number != 0) return kPlaceholderRefuses;
    m_subSeqID = number;
    return noErr;
}

UInt32 TarnPlaceholderPlug::getDataType() {
    // A clock answers with the clock type whatever m_plugDataType holds.
    if (isClock()) return VelmorTarn::kDataTypeSYTClock;
    if (isInvalid()) return VelmorTarn::kDataTypeNone;
    return m_plugDataType;
}

void TarnPlaceholderPlug::setDataType(UInt32 dataType) {
    // A clock accepts nothing but the clock type; other plugs accept anything except the "none"
    // value.
    const bool accepted = isClock() ? dataType == VelmorTarn::kDataTypeSYTClock : dataType != VelmorTarn::kDataTypeNone;
    if (!accepted) raise<VelmorTarn::ETarnParamError>();
    m_plugDataType = dataType;
}

UInt32 TarnPlaceholderPlug::getIsochChannel() {
    // Unlike the sequence getters, this one also answers for a clock destination.
    if (isInvalid()) raise<VelmorTarn::ETarnParamError>();
    return m_isochID;
}

OSStatus TarnPlaceholderPlug::setIsochChannel(UInt32 channel) {
    // A clock source keeps its channel, while a clock destination may change it;
    // connectDestination depends on that to route a clock.
    if (isClock() && !m_isDst && channel != m_isochID) return kPlaceholderRefuses;
    m_isochID = channel;
    return noErr;
}

// Connecting changes nothing on the source side; the destination does the copying.
void TarnPlaceholderPlug::connectSource(CTarnPlug*, bool) {}

// The placeholder takes over the source's stream values, as a device's input would be routed to them.
void TarnPlaceholderPlug::connectDestination(CTarnPlug* source, bool) {
    const UInt32 channel = source->getIsochChannel();
    // Checked before anything is stored, so a source without a channel leaves this plug as it was.
    if (channel == VelmorTarn::kNoIsochChannel) raise<VelmorTarn::ETarnParamError>();
    if (!isClock()) {
        // All values are fetched before the first is stored, because the source's getters can
        // raise, and a failure there must not leave a half-copied plug.
        const UInt32 rate = source->getSampleRate();
        const UInt32 sequence = source->getSequenceNumber();
        const UInt32 subsequence = source->getSubsequenceNumber();
        const UInt32 dataType = source->getDataType();
        TarnTrace("CTarnPlug::ConnectDestination SeqNo %u SubSeqNo %uIsochChan %u\n", sequence, subsequence,
                  channel);
        if (m_plugType == VelmorTarn::kPlugTypeAudio) setSampleRate(rate);
        if (setSequenceNumber(sequence) != noErr) raise<VelmorTarn::ETarnCommsException>();
        if (setSubsequenceNumber(subsequence) != noErr) raise<VelmorTarn::ETarnCommsException>();
        // Raises if the source's type is "none". The rate and sequence numbers are already taken
        // over by then, but the channel below is not.
        setDataType(dataType);
    }
    // For a clock destination the channel is the only value taken from the source.
    if (setIsochChannel(channel) != noErr) raise<VelmorTarn::ETarnCommsException>();
}

bool TarnPlaceholderPlug::isPlaceholder() { return true; }

void TarnPlaceholderPlug::setIsPlaceholder(bool) {}
