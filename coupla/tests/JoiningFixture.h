// Devices of a simulated studio joined to the computer through their Devices menu entries, and what the network
// shows of it: the entries with a check mark, each device's links with the computer, the channels the devices
// send on and the computer hears, the channels taken on the bus and the hand-off file.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "FileText.h"
#include "ITarnPlug.h"
#include "MenusOnStudioFixture.h"

namespace tarn_test {

// Everything the network shows of the devices' links to the computer: per device and type, the number of links.
using LinkCounts = std::map<UInt64, std::map<UInt32, int>>;

class JoiningFixture : public MenusOnStudioFixture {
protected:
    VelmorTarn::ITarnDevice* computer() { return m_container->streamingDriver(); }
    // The devices whose Devices menu entry carries a check mark, as the menu shows them after it opens.
    std::set<UInt64> checked() {
        emit m_menu->devicesMenu()->aboutToShow();
        std::set<UInt64> found;
        for (const auto& [guid, entry] : m_menu->items())
            if (entry->deviceEntry()->isChecked()) found.insert(guid);
        return found;
    }
    static std::vector<std::string> warnings() { return shownWarnings(); }
    // The device's links with the computer, both ways, by type.
    std::map<UInt32, int> computerLinks(UInt64 guid) {
        std::map<UInt32, int> links;
        for (VelmorTarn::ITarnPlug* plug : plugsOf(guid))
            for (VelmorTarn::ITarnPlug* peer : peersOf(plug))
                if (peer->getParentDevice() == computer()) ++links[plug->getPlugType()];
        return links;
    }
    // The channels the device sends its connected outputs on.
    std::set<UInt32> sendingChannels(UInt64 guid) {
        std::set<UInt32> channels;
        for (VelmorTarn::ITarnPlug* plug : plugsOf(guid))
            if (!plug->isDestination() && plug->getPlugType() != VelmorTarn::kPlugTypeWordClock &&
                !peersOf(plug).empty())
                channels.insert(plug->getIsochChannel());
        return channels;
    }
    // The channels the computer's streams of one direction use.
    std::set<UInt32> computerChannels(bool input) {
        std::set<UInt32> channels;
        for (const auto& [handle, stream] : net().streamDevice().isochStreams())
            if (stream.input == input) channels.insert(stream.channel);
        return channels;
    }
    std::set<UInt32> computerInputChannels() { return computerChannels(true); }
    std::set<UInt32> channelsTakenOnTheBus() {
        std::set<UInt32> taken;
        for (UInt32 channel = 0; channel < fwsim::IsochResourceManager::kChannelCount; ++channel)
            if (!net().irm().channelFree(static_cast<UInt8>(channel))) taken.insert(channel);
        return taken;
    }
    std::string handOffText() const { return fileText(home() + "/Tarn/cmsave.tnc"); }
    // How often a text stands in the hand-off file.
    std::size_t handOffMentions(const std::string& what) const {
        const std::string text = handOffText();
        std::size_t count = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
        return count;
    }

private:
    std::vector<VelmorTarn::ITarnPlug*> plugsOf(UInt64 guid) {
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        device(guid)->getPlugs(plugs);
        return plugs;
    }
    static std::vector<VelmorTarn::ITarnPlug*> peersOf(VelmorTarn::ITarnPlug* plug) {
        std::vector<VelmorTarn::ITarnPlug*> peers;
        plug->getConnections(peers);
        return peers;
    }
};

}  // namespace tarn_test
