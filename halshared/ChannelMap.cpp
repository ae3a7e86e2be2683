/*
 * Holds the channels of one direction of a device, grouped by type letter, and converts them to
 * and from two parallel strings, one with a type letter and one with X or - for each channel.
 * Construction reads these from the device and falls back to older properties, then to the bare
 * plug count, when a read throws. Editing works on the map in memory; setSelChanCount also writes
 * the result to the device, while the other setters leave that to updateSelectedProperty. The
 * numbering used for masks and ranges comes from walk.
 */
#include "ChannelMap.h"

#include <algorithm>

#include "DecimalText.h"
#include "TarnTrace.h"

namespace {

// Type letters the system creates: audio channels, and monitor inputs of devices that publish plug counts.
constexpr char kAudio = 'A';
constexpr char kMonitor = 'M';
constexpr UInt32 kAudioPlugType = 0;
// Masks are short; room for a typical device's channels up front.
constexpr std::size_t kMaskReserve = 20;

}  // namespace

bool getSelChanCountHelper(ChannelMap::Channel& channel) { return channel.selected; }

void debugHelper(ChannelMap::Channel& channel) {
    TarnTrace("\tChannel - SeqId: %u Connected: %d\n", channel.seqId, channel.selected ? 1 : 0);
}

// Without a device, updateSelectedProperty does nothing, so such a map lives in memory only.
ChannelMap::ChannelMap(const std::string& order) : m_isInput(false), m_orderString(order), m_pDevice(nullptr) {}

ChannelMap::ChannelMap(bool isInput, VelmorTarn::ITarnDevice* device, const std::string& maskProperty,
                       const std::string& selProperty, const std::string& orderProperty)
    : m_isInput(isInput),
      m_maskProperty(maskProperty),
      m_selProperty(selProperty),
      m_orderProperty(orderProperty),
      m_pDevice(device) {
    // Each step runs only if the one before it threw. The old-style step reads all its properties
    // before it adds a channel, so a failed read there leaves no half-filled map to the last step.
    // An exception from that last step leaves the constructor.
    try {
        parseChanMask();
    } catch (...) {
        try {
            fallBackToOldStyleProperties();
        } catch (...) {
            fallBackToNoProperties();
        }
    }
    debug();
}

// Takes over only the two masks. The device, the property names and the order string stay this
// map's own, and nothing is written to the device.
ChannelMap& ChannelMap::operator=(const ChannelMap& other) {
    if (&other != this) parseChanMaskFromStrings(other.m_chanMaskString, other.m_chanSelString);
    return *this;
}

// Compares the strings as last parsed or written, not the channels, so an edit made by
// setChannelSelMask counts only after updateSelectedProperty.
bool ChannelMap::operator==(const ChannelMap& other) const {
    return m_chanMaskString == other.m_chanMaskString && m_chanSelString == other.m_chanSelString &&
           m_pDevice == other.m_pDevice;
}

// Visits the channels type by type in the order of m_orderString and numbers them across types.
// With order AM and two channels of each type, A gets 0 and 1 and M gets 2 and 3. A letter without
// channels uses up no number, and a type missing from the order is not visited.
template <class Visit>
void ChannelMap::walk(Visit visit) {
    unsigned index = 0;
    for (const char type : m_orderString) {
        const auto found = m_channels.find(type);
        if (found == m_channels.end()) continue;
        for (Channel& channel : found->second) visit(type, channel, index++);
    }
}

std::string ChannelMap::buildChannelTypeMaskString() {
    std::string mask;
    mask.reserve(kMaskReserve);
    walk([&](char type, Channel&, unsigned) { mask += type; });
    return mask;
}

std::string ChannelMap::buildChannelSelMaskString() {
    std::string mask;
    walk([&](char, Channel& channel, unsigned) { mask += channel.selected ? 'X' : '-'; });
    return mask;
}

// Gives the position after the last selected channel, not the number selected: X--X yields 4, and
// no selection yields 0.
unsigned ChannelMap::getSelChannelRange() {
    unsigned range = 0;
    walk([&](char, Channel& channel, unsigned index) {
        if (channel.selected) range = index + 1;
    });
    return range;
}

// Uses find and throws for an unknown type, because operator[] would quietly add an empty one.
std::vector<ChannelMap::Channel>& ChannelMap::getChanContainerForType(char type) {
    const auto found = m_channels.find(type);
    if (found == m_channels.end()) throw EInvalidChanType();
    return found->second;
}

unsigned ChannelMap::getMaxChanCount(char type) {
    return static_cast<unsigned>(getChanContainerForType(type).size());
}

unsigned ChannelMap::getSelChanCount(char type) {
    std::vector<Channel>& channels = getChanContainerForType(type);
    return static_cast<unsigned>(std::count_if(channels.begin(), channels.end(), getSelChanCountHelper));
}

// Creates the type if needed. Growth adds unselected channels, shrinking cuts from the end, and
// the selection remembered by setMaxChanCountSelectingGained is forgotten.
void ChannelMap::setMaxChanCount(char type, unsigned count) {
    TarnTrace("ChannelMap::setMaxChanCount %c %u\n", type, count);
    m_channels[type].resize(count, Channel(0, false));
    m_droppedSelection.erase(type);
}

// Remembers the selection of channels cut off, so that they return as they were; channels that are
// new come selected. For example, X-X- cut to 2 leaves X- and remembers X- for positions 2 and 3;
// growing to 6 then gives X-X-XX.
void ChannelMap::setMaxChanCountSelectingGained(char type, unsigned count) {
    TarnTrace("ChannelMap::setMaxChanCountSelectingGained %c %u\n", type, count);
    std::vector<Channel>& channels = m_channels[type];
    std::vector<bool>& dropped = m_droppedSelection[type];
    const std::size_t kept = channels.size();
    if (dropped.size() < kept) dropped.resize(kept, true);
    for (std::size_t channel = count; channel < kept; ++channel) dropped[channel] = channels[channel].selected;
    channels.resize(count, Channel(0, true));
    for (std::size_t channel = kept; channel < count && channel < dropped.size(); ++channel)
        channels[channel].selected = dropped[channel];
}

// Selects the first count channels of the type and clears the rest: X-X- with a count of 2 becomes
// XX--. Too large a count throws before anything changes, and the device is written only if some
// channel really changed.
void ChannelMap::setSelChanCount(char type, unsigned count) {
    std::vector<Channel>& channels = getChanContainerForType(type);
    if (count > channels.size()) throw EInvalidChanIndex();
    bool changed = false;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        const bool selected = i < count;
        if (channels[i].selected != selected) {
            channels[i].selected = selected;
            changed = true;
        }
    }
    if (changed) {
        debug();
        updateSelectedProperty();
    }
}

// Any character but - selects. Channels beyond the end of a short mask keep their state, and
// nothing is written to the device.
void ChannelMap::setChannelSelMask(const std::string& mask) {
    walk([&](char, Channel& channel, unsigned index) {
        if (index >= mask.size()) return;
        channel.selected = mask[index] != '-';
        TarnTrace("ChannelMap::setChannelSelMask %c\n", mask[index]);
    });
}

void ChannelMap::updateSelectedProperty() {
    if (m_pDevice == nullptr) return;
    // Storing the new string means that a later parse which reads the same pair of masks back
    // leaves the channels alone.
    m_chanSelString = buildChannelSelMaskString();
    m_pDevice->setHALProperty(m_selProperty, m_chanSelString);
}

std::string ChannelMap::deviceProperty(const std::string& name) {
    std::string value;
    m_pDevice->getHALProperty(name, value);
    return value;
}

void ChannelMap::parseChanMask() {
    const std::string typeMask = deviceProperty(m_maskProperty);
    const std::string selMask = deviceProperty(m_selProperty);
    // Read straight into the member, since walk applies the order at each visit; a new order alone
    // needs no rebuilding of the channels.
    m_pDevice->getHALProperty(m_orderProperty, m_orderString);
    TarnTrace("ChannelMap::parseChanMask - chanMaskString '%s'chanSelString %s'\n", typeMask.c_str(),
              selMask.c_str());
    parseChanMaskFromStrings(typeMask, selMask);
}

// Rebuilds the channels only if one of the masks differs from the stored pair.
void ChannelMap::parseChanMaskFromStrings(const std::string& typeMask, const std::string& selMask) {
    if (typeMask != m_chanMaskString || selMask != m_chanSelString) {
        m_channels.clear();
        m_chanMaskString = typeMask;
        m_chanSelString = selMask;
        // The shorter mask sets the number of channels: AAAA with XX makes two. The position in
        // the mask becomes the seqId, counted across all types.
        const std::size_t length = std::min(typeMask.size(), selMask.size());
        for (std::size_t i = 0; i < length; ++i) {
            parseChanMaskCharacter(typeMask[i], static_cast<unsigned>(i), selMask[i] != '-');
        }
    }
    debug();
}

void ChannelMap::parseChanMaskCharacter(char type, unsigned seqId, bool selected) {
    m_channels[type].emplace_back(seqId, selected);
}

// Derives the channels from plug counts. For an output with 10 plugs, 6 audio channels, first
// monitor input 8 and monitoring On, plugs 0 to 7 become A with the first 6 selected, and 8 and 9
// become selected M channels. With monitoring off, all 10 are A and again 6 are selected.
void ChannelMap::fallBackToOldStyleProperties() {
    TarnTrace("ChannelMap::fallBackToOldStyleProperties\n");
    const UInt32 plugs = m_pDevice->getNumPlugs(m_isInput, kAudioPlugType);
    bool monitorsOn = false;
    SInt64 audio = 0;
    SInt64 first = plugs;
    if (m_isInput) {
        audio = halshared::detail::decimalValue(deviceProperty("NumAudioInput"));
    } else {
        audio = halshared::detail::decimalValue(deviceProperty("NumAudioOutput"));
        // The value is not used, but a throw here sends the constructor on to
        // fallBackToNoProperties.
        deviceProperty("NumMonitorInputs");
        first = halshared::detail::decimalValue(deviceProperty("FirstMonitorInput"));
        monitorsOn = deviceProperty("MonitorInputsEnabled") == "On";
        if (!monitorsOn) first = plugs;
    }
    // The device's plugs bound the channels: a first monitor input beyond them (or a nonsensical negative one)
    // would otherwise make channels for plugs that do not exist.
    first = std::clamp<SInt64>(first, 0, plugs);

    UInt32 i = 0;
    for (; i < first; ++i) {
        parseChanMaskCharacter(kAudio, i, i < audio);
        m_chanMaskString += kAudio;
    }
    for (; i < plugs; ++i) {
        parseChanMaskCharacter(kMonitor, i, monitorsOn);
        m_chanMaskString += kAudio;
    }
    m_orderString = std::string(1, kAudio);
}

// With no property to tell which channels are in use, every plug becomes a selected audio channel.
void ChannelMap::fallBackToNoProperties() {
    const UInt32 plugs = m_pDevice->getNumPlugs(m_isInput, kAudioPlugType);
    for (UInt32 i = 0; i < plugs; ++i) {
        parseChanMaskCharacter(kAudio, i, true);
        m_chanMaskString += kAudio;
    }
    m_orderString = std::string(1, kAudio);
}

void ChannelMap::debug() {
    for (auto& [type, channels] : m_channels) {
        TarnTrace("Channel Type: %c\n", type);
        for (Channel& channel : channels) debugHelper(channel);
    }
}
