// The bus manager with streams of the device families and of the computer running across bus resets, beside another
// bus client (ResourcesAcrossResetTest, FamilyStormTest): connections made and taken down as the programs make them,
// each noted as the link it makes, and the judge of who hears whom (HeardLinks.h, from what the simulated devices
// send and listen to). After every step no input hears a device it was not connected to, and a connection no
// longer heard is one whose sender, or the computer at its receiving end (its streams run and stop as a whole), does
// not send and was told of: the trace says it did not start again after a bus change.
//
//   connectDevices(plug(a, kOut, kPlugTypeAudio), plug(b, kIn, kPlugTypeAudio));
//   toComputer(b);
//   reset();
//   EXPECT_EQ(linksAmiss(trace), std::vector<std::string>{});
#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BusChanges.h"
#include "BusManagerFixture.h"
#include "FamilyPairs.h"
#include "HeardLinks.h"
#include "WhatRunsOnTheBus.h"

namespace tarn_test {

// What the bus manager's trace says of a device that did not start again after a bus change.
inline constexpr char kNotStartedAgain[] = "did not start again after the bus change";

// A device of each family (FamilyStormTest, ListenersAcrossFamiliesTest); the VTR08 on an S400 node, so that the bus
// runs at S400 and more streams fit.
inline constexpr UInt64 kKsv = 0x4C7E15F000070001ull;
inline constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
inline constexpr UInt64 kRJ6 = 0x4C7E1500000000E6ull;
inline constexpr UInt64 kWV9 = 0x4C7E1500000000F9ull;
inline constexpr UInt64 kZK16 = 0x4C7E150000120001ull;
inline constexpr UInt64 kVTR08 = 0x7A30080000000001ull;

class StreamsAcrossResets : public BusManagerFixture {
protected:
    // The computer and a device of each family on the bus, another client holding what `other` names from the start.
    void startEveryFamily(const OtherClient& other) {
        using family_pairs::at;
        using namespace fwsim;
        start(SimNetwork::withComputerAnd(KsvDevice{.guid = kKsv}, at(HB7Device::qd4(), kQD4),
                                          at(HB7Device::rj6(), kRJ6), at(HB7Device::wv9(), kWV9),
                                          at(HB7Device::zk16(), kZK16), VTR08Device{.guid = kVTR08}));
        net().irm().setPreallocated({other.channels.begin(), other.channels.end()}, other.units);
    }

    using Link = std::pair<VelmorTarn::ITarnPlug*, VelmorTarn::ITarnPlug*>;  // an input and the output it hears

    // --- Connections ---

    // The output to the input (from the input's end where asked, as the programs connect the computer's outputs);
    // false when refused. A connection made is noted.
    bool connectDevices(VelmorTarn::ITarnPlug* output, VelmorTarn::ITarnPlug* input, bool fromTheInput = false) {
        try {
            if (fromTheInput) {
                input->connect(output, false);
            } else {
                output->connect(input, false);
            }
        } catch (ETarnCode) {
            return false;  // no room on the bus, or the plug was taken already
        }
        m_connected.insert(linkOf(output, input));
        return true;
    }
    // The computer's new input on the device's first audio output's stream, connected; null when refused (the input
    // goes with it, as the programs take back a plug made for a connection refused).
    VelmorTarn::ITarnPlug* toComputer(CTarnTransporter* from) {
        VelmorTarn::ITarnPlug* output = plug(from, kOut, kPlugTypeAudio);
        std::vector<UInt32> ids;
        from->getStreamingDriverIsochIDs(ids);
        const UInt32 id = computer().addDynamicPlug(
            kIn, ids.at(output->getIsochID()), kPlugTypeAudio, output->getSequenceNumber(),
            output->getSubsequenceNumber(), VelmorTarn::kDataTypeRaw, 48000, output->getIsochChannel(),
            output->getUniqueStreamEndpointId(), "From " + std::to_string(from->getGUID()));
        VelmorTarn::ITarnPlug* input = computer().getPlug(id);
        if (connectDevices(output, input)) return input;
        if (connectionsOf(input).empty()) computer().deleteDynamicPlug(kIn, 0, kPlugTypeAudio, 0, id);
        return nullptr;
    }
    // The computer's new output, connected to the device's first audio input; null when that input has a
    // connection already, or the connection is refused (the output goes with it).
    VelmorTarn::ITarnPlug* fromComputer(CTarnTransporter* to) {
        VelmorTarn::ITarnPlug* input = plug(to, kIn, kPlugTypeAudio);
        if (!connectionsOf(input).empty()) return nullptr;
        const UInt32 id = computer().addDynamicPlug(kOut, 0, kPlugTypeAudio, kNoChannel, kNoChannel,
                                                    VelmorTarn::kDataTypeRaw, 48000, 0,
                                                    input->getUniqueStreamEndpointId(), "To the studio");
        VelmorTarn::ITarnPlug* output = computer().getPlug(id);
        if (connectDevices(output, input, false)) return output;
        if (connectionsOf(output).empty()) computer().deleteDynamicPlug(kOut, 0, kPlugTypeAudio, 0, id);
        return nullptr;
    }
    // Every connection into an input of a listed device or of the computer.
    std::vector<Link> links() {
        std::vector<VelmorTarn::ITarnDevice*> all;
        busManager().getDeviceList(all, false);
        std::vector<Link> found;
        for (VelmorTarn::ITarnDevice* d : all) {
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            d->getPlugs(plugs);
            for (VelmorTarn::ITarnPlug* input : plugs) {
                if (!input->isDestination()) continue;
                for (VelmorTarn::ITarnPlug* output : connectionsOf(input)) found.emplace_back(input, output);
            }
        }
        return found;
    }
    void disconnect(const Link& link) {
        const HeardLink noted = linkOf(link.second, link.first);
        link.first->disconnect(link.second, false);
        if (const auto at = m_connected.find(noted); at != m_connected.end()) m_connected.erase(at);
    }
    void disconnectEverything() {
        for (const Link& link : links()) disconnect(link);
    }
    // A device left the bus: its connections went with it.
    void forgetConnectionsOf(UInt64 guid) {
        std::erase_if(m_connected, [guid](const HeardLink& l) { return l.sender == guid || l.receiver == guid; });
    }

    // --- What the devices show ---

    std::set<HeardLink> heard() { return heardLinks(net(), busManager()); }
    // What a device sends now, as its registers show it.
    std::vector<fwsim::Transmission> sentBy(UInt64 guid) {
        return net().bus().anyNodeByGuid(guid)->model()->transmitting();
    }

    // Who hears whom against the connections made, with the trace written since the last judgement: empty when
    // every input hears only what it was connected to and every connection not heard has a stopped end that was
    // told of.
    std::vector<std::string> linksAmiss(const std::string& trace) {
        noteToldOf(trace);
        std::vector<std::string> amiss;
        const std::set<HeardLink> now = heard();
        for (const HeardLink& link : now)
            if (m_connected.count(link) == 0)
                amiss.push_back("heard, never connected: " + testing::PrintToString(link));
        for (const HeardLink& link : std::set<HeardLink>(m_connected.begin(), m_connected.end())) {
            if (now.count(link) != 0 || !onTheBus(link.sender) || !onTheBus(link.receiver)) continue;
            const UInt64 computerGuid = net().computer().guid();
            if (stoppedAndTold(link.sender) || (link.receiver == computerGuid && stoppedAndTold(computerGuid)))
                continue;
            amiss.push_back("connected, not heard, its ends not stopped and told: " + testing::PrintToString(link));
        }
        return amiss;
    }

    std::multiset<HeardLink> m_connected;

private:
    HeardLink linkOf(VelmorTarn::ITarnPlug* output, VelmorTarn::ITarnPlug* input) {
        VelmorTarn::ITarnDevice* receiver = input->getParentDevice();
        const bool computerHears = receiver->isStreamingDriver();
        return {guidOf(output->getParentDevice()), guidOf(receiver), computerHears ? "" : input->getPlugHALID()};
    }
    UInt64 guidOf(VelmorTarn::ITarnDevice* device) {
        return device->isStreamingDriver() ? net().computer().guid() : device->getGUID();
    }
    bool onTheBus(UInt64 guid) { return heard::nodeOf(net(), guid) != nullptr; }
    bool sends(UInt64 guid) {
        if (guid == net().computer().guid()) return computerSends(net().streamDevice());
        return !sentBy(guid).empty();
    }
    std::string modelOf(UInt64 guid) {
        if (guid == net().computer().guid()) return computer().getNameString(VelmorTarn::kNameStringModel);
        CTarnTransporter* listed = device(guid);
        return listed == nullptr ? std::string() : listed->getNameString(VelmorTarn::kNameStringModel);
    }
    // A device that does not send, of a model the trace says did not start again, and that the bus manager lists
    // as stopped by the bus change for the programs to tell (stoppedAtBusChange), is told of until it sends again
    // (the trace names a model, which two devices of a family share).
    void noteToldOf(const std::string& trace) {
        std::set<UInt64> listed;
        for (const VelmorTarn::StoppedAtBusChange& stopped : VelmorTarn::stoppedAtBusChange({&busManager()}))
            listed.insert(guidOf(stopped.device));
        for (const HeardLink& link : m_connected) {
            for (UInt64 guid : {link.sender, link.receiver}) {
                if (!onTheBus(guid)) continue;
                const std::string model = modelOf(guid);
                if (sends(guid)) {
                    m_toldOf.erase(guid);
                } else if (!model.empty() && trace.find("'" + model + "' " + kNotStartedAgain) != std::string::npos &&
                           listed.count(guid) != 0) {
                    m_toldOf.insert(guid);
                }
            }
        }
    }
    bool stoppedAndTold(UInt64 guid) { return !sends(guid) && m_toldOf.count(guid) != 0; }

    std::set<UInt64> m_toldOf;
};

}  // namespace tarn_test
