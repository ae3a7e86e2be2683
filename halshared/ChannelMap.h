// The audio channels of one direction of a device: how many of each type, the order in which types are counted,
// and which channels are selected (carried in the stream). Two strings are the exchanged form: the type mask,
// one type letter per channel ("AAAA"), and the selection mask, one character per channel ("XX--": 'X'
// selected, '-' not).
//
// Transporters build a map from an order string and fill it from their stream capacity; applications build one
// over a device, reading the layout from the device's HAL properties (with fallbacks for devices that publish
// plug counts, or nothing), and write selections back.
//
// Counting, mask building and selection by mask walk the types named in the order string, in that order, and
// each type's channels in order; a type absent from the order string is reachable only by the per-type calls.
#pragma once

#include <exception>
#include <map>
#include <string>
#include <vector>

#include "ITarnDevice.h"
#include "MacTypes.h"

class ChannelMap {
public:
    struct Channel {
        Channel(unsigned int seq, bool sel) : seqId(seq), selected(sel) {}
        unsigned int seqId;  // position in the mask it was parsed from; 0 for channels made by count
        bool selected;
    };

    // The requested channel type is not in the map.
    class EInvalidChanType : public std::exception {
    public:
        const char* what() const noexcept override { return "the channel map has no channel of that type"; }
    };
    // A selection count larger than the type's channel count.
    class EInvalidChanIndex : public std::exception {
    public:
        const char* what() const noexcept override { return "more channels selected than the channel map has"; }
    };

    // A map without device whose types are walked in the order of the letters given ("A": audio).
    explicit ChannelMap(const std::string& order);
    // Reads the layout from the device's three properties; when that fails, from the older plug-count
    // properties; when that fails too, one selected audio channel per plug. Only a failure of the last way
    // reaches the caller. The device is borrowed.
    ChannelMap(bool isInput, VelmorTarn::ITarnDevice* device, const std::string& maskProperty,
               const std::string& selProperty, const std::string& orderProperty);
    ChannelMap(const ChannelMap&) = default;
    ~ChannelMap() = default;

    // Takes the other map's channels through its two mask strings; direction, device, order and property names
    // stay this map's own.
    ChannelMap& operator=(const ChannelMap& other);
    // Same type mask, same selection mask, same device.
    bool operator==(const ChannelMap& other) const;

    // The type letters in walk order.
    const std::string& getConnectionOrderString() const { return m_orderString; }
    std::string buildChannelTypeMaskString();
    std::string buildChannelSelMaskString();
    // 1 + the walk position of the last selected channel, 0 when none is selected: the number of channels a
    // stream must carry to reach every selected one.
    unsigned getSelChannelRange();

    // Each throws EInvalidChanType when the type is absent.
    std::vector<Channel>& getChanContainerForType(char type);
    unsigned getMaxChanCount(char type);
    unsigned getSelChanCount(char type);

    // Creates the type when absent; appends unselected channels or drops channels from the end. The type's layout
    // is set anew: what it dropped before is forgotten.
    void setMaxChanCount(char type, unsigned count);
    // For a layout that shrinks and grows with a change of the device (its rate, its plug layout): the channels it
    // keeps keep their selection; those it drops are remembered with theirs, and a channel it gains back takes the
    // selection it had, so that one the person deselected stays so; a channel it never had is selected, as every
    // channel is when a device is claimed, so that the device offers the whole of its layout, as from power-up.
    void setMaxChanCountSelectingGained(char type, unsigned count);
    // Selects exactly the first count channels of the type; writes the selection to the device when it changed.
    void setSelChanCount(char type, unsigned count);
    // One mask character per channel in walk order while characters remain; anything but '-' selects. Neither
    // stores the mask nor writes the device.
    void setChannelSelMask(const std::string& mask);
    // Writes the selection mask to the device's selection property (no device: nothing).
    void updateSelectedProperty();

    // Rebuilds the channels from two mask strings unless both equal the stored ones. The walk stops at the end
    // of the shorter string.
    void parseChanMaskFromStrings(const std::string& typeMask, const std::string& selMask);
    void parseChanMaskCharacter(char type, unsigned seqId, bool selected);

    void debug();

private:
    template <class Visit>
    void walk(Visit visit);

    void parseChanMask();
    void fallBackToOldStyleProperties();
    void fallBackToNoProperties();
    std::string deviceProperty(const std::string& name);

    bool m_isInput;
    std::string m_chanMaskString;
    std::string m_chanSelString;
    std::string m_orderString;
    std::string m_maskProperty;
    std::string m_selProperty;
    std::string m_orderProperty;
    VelmorTarn::ITarnDevice* m_pDevice;
    std::map<char, std::vector<Channel>> m_channels;
    // By type, the selection of the channels setMaxChanCountSelectingGained dropped, by their place in the type.
    std::map<char, std::vector<bool>> m_droppedSelection;
};

bool getSelChanCountHelper(ChannelMap::Channel& channel);
void debugHelper(ChannelMap::Channel& channel);
