// Generated large studios: every size loads as a network of that many devices with distinct GUIDs, the slower
// recorders ending the chain; the smallest is the built-in studio; the patch names only plugs the devices have
// and feeds no input twice.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "fwsim/scenario/LargeStudio.h"
#include "fwsim/scenario/LargeStudioFamilies.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;

namespace {

// Generates studios of several sizes as scenario text and checks them in two ways: loaded as a
// network, for node count, GUIDs and speeds, and parsed as JSON, for the patch. The patch checks
// need to know how many plugs a device has, so each scenario node is first matched to its row in
// the family table, and the ends of each connection are then held against that row. The smallest
// size is also compared with the built-in studio.
constexpr int kSizes[] = {8, 16, 32, 62};

// Reads whole scenarios as well as the small objects built from a family's parameters. A parse
// error fails the test without stopping it, and the caller then goes on with an empty object.
QJsonObject parsed(const std::string& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

// The family row of a scenario node: its model and every fixed parameter of the row (a test node of either row
// has the same plugs).
const large_studio::Family* familyOf(const QJsonObject& node) {
    for (const large_studio::Family& family : large_studio::kFamilies) {
        if (node["model"].toString() != family.model) continue;
        // The row stores its parameters as the inside of a JSON object, so the braces are added
        // before parsing.
        const QJsonObject fixed = parsed(std::string("{") + family.params + "}");
        bool all = true;
        for (auto it = fixed.begin(); it != fixed.end(); ++it) {
            // "{name}" is a placeholder filled in per device, so it matches whatever the node has.
            // Another parameter must be present and equal, since a missing key yields an undefined
            // value that equals none of them.
            all = all && (it.value() == "{name}" || node["params"].toObject()[it.key()] == it.value());
        }
        if (all) return &family;
    }
    return nullptr;
}

}  // namespace

TEST(LargeStudio, EverySizeLoadsWithItsDevicesDistinctGuidsAndTheRecordersAtTheEndOfTheChain) {
    for (int devices : kSizes) {
        SCOPED_TRACE(devices);
        SimNetwork net = SimNetwork::fromScenarioText(largeStudioScenario(devices, StudioPatch::None));
        // The computer is a node of the bus too, hence one more than the devices.
        ASSERT_EQ(net.bus().nodes().size(), static_cast<std::size_t>(devices) + 1);
        std::set<UInt64> guids;
        bool slowerSeen = false;
        for (UInt8 id = 1; id <= devices; ++id) {
            guids.insert(net.node(id).guid());
            // Stays set once the first S200 node is met, so a faster node further along the chain
            // fails the next check.
            if (net.node(id).speed() == Speed::S200) slowerSeen = true;
            EXPECT_TRUE(!slowerSeen || net.node(id).speed() == Speed::S200) << "node " << int(id);
        }
        EXPECT_EQ(guids.size(), static_cast<std::size_t>(devices));
        // Every device but the recorders is reached at 400 Mbit/s.
        const UInt8 recorders = static_cast<UInt8>(devices / 8);
        // A path is as fast as its slowest node. With 62 devices, 62 / 8 gives 7 recorders: node
        // 55 is still reached at S400 and node 56 is the first at S200. With 8 devices the border
        // lies between 7 and 8.
        EXPECT_EQ(net.bus().pathSpeed(0, static_cast<UInt8>(devices - recorders)), Speed::S400);
        EXPECT_EQ(net.bus().pathSpeed(0, static_cast<UInt8>(devices - recorders + 1)), Speed::S200);
    }
}

TEST(LargeStudio, EightDevicesAreTheBuiltInStudiosDevices) {
    SimNetwork builtIn = SimNetwork::defaultStudio();
    std::map<UInt64, Speed> expected;
    // Copies GUIDs and speeds instead of keeping node pointers, because the network that owns the
    // nodes is replaced just below.
    for (Node* node : builtIn.bus().nodes()) expected[node->guid()] = node->speed();
    builtIn = SimNetwork::fromScenarioText(largeStudioScenario(8));
    std::map<UInt64, Speed> generated;
    for (Node* node : builtIn.bus().nodes()) generated[node->guid()] = node->speed();
    EXPECT_EQ(generated, expected);
    // The variable now holds the generated studio, so these checks look at its parameters, which
    // the map of GUIDs and speeds does not cover.
    EXPECT_EQ(builtIn.testNode(1).description().modelName, "Tarn Test Node A");
    EXPECT_EQ(builtIn.testNode(2).description().claimAtReset, ClaimAtReset::Keep);
    EXPECT_TRUE(builtIn.hb7(5).description().zk16Card);
}

TEST(LargeStudio, ThePatchUsesOnlyPlugsTheDevicesHaveAndFeedsEachInputOnce) {
    for (int devices : kSizes) {
        SCOPED_TRACE(devices);
        const QJsonObject scenario = parsed(largeStudioScenario(devices));
        std::map<QString, const large_studio::Family*> families;
        for (const QJsonValue node : scenario["controllers"].toArray()[0].toObject()["nodes"].toArray()) {
            families[node["guid"].toString()] = familyOf(node.toObject());
            // A node without a family row would leave a null pointer that the plug check below
            // dereferences, so the test stops here.
            ASSERT_NE(families[node["guid"].toString()], nullptr) << node["guid"].toString().toStdString();
        }
        const QJsonObject patch = scenario["patch"].toObject();
        EXPECT_EQ(patch["rate"].toInt(), 48000);
        EXPECT_EQ(families.count(patch["clockMaster"].toString()), 1u);
        std::set<std::string> fedInputs;
        std::set<QString> listeners;
        for (const QJsonValue value : patch["connections"].toArray()) {
            const QJsonObject connection = value.toObject();
            const bool audio = connection["kind"].toString() == "audio";
            // Handles both ends of a connection: false is the "from" end, checked against the
            // device's outputs, and true the "to" end, checked against its inputs.
            for (const bool input : {false, true}) {
                const QJsonObject end = connection[input ? "to" : "from"].toObject();
                // The computer has no row in the family table, so its plugs are not checked.
                if (end.contains("computer")) continue;
                const QString guid = end["device"].toString();
                // Comes before families[guid], which would otherwise add an empty entry for an
                // unknown GUID.
                ASSERT_EQ(families.count(guid), 1u) << guid.toStdString();
                const large_studio::PlugCounts& plugs = families[guid]->plugs;
                const int count = input ? (audio ? plugs.audioIn : plugs.midiIn) : (audio ? plugs.audioOut : plugs.midiOut);
                const int plug = end["plug"].toInt();
                // Plugs are numbered from 1, so a device with 8 audio inputs has plugs 1 to 8 and
                // no plug 0.
                EXPECT_TRUE(plug >= 1 && plug <= count) << guid.toStdString() << " plug " << plug;
                if (input) {
                    // The insertion reports false for a key already present, which is an input fed
                    // twice. The kind is part of the key, so audio plug 1 and MIDI plug 1 of one
                    // device do not clash.
                    EXPECT_TRUE(fedInputs.insert(guid.toStdString() + (audio ? " audio " : " midi ") +
                                                 std::to_string(plug)).second)
                        << guid.toStdString() << " plug " << plug << " is fed twice";
                    // Holds GUIDs already known to be in families, so equal sizes at the end mean
                    // that no device was left out.
                    listeners.insert(guid);
                }
            }
        }
        // Every device hears something.
        EXPECT_EQ(listeners.size(), families.size());
    }
}

TEST(LargeStudio, ACountOutsideTheBusesLimitsIsRefused) {
    EXPECT_THROW(largeStudioScenario(kLargeStudioMinDevices - 1), std::out_of_range);
    EXPECT_THROW(largeStudioScenario(kLargeStudioMaxDevices + 1), std::out_of_range);
    // The lower limit itself is accepted, and without a patch the key is absent, not empty.
    EXPECT_FALSE(parsed(largeStudioScenario(kLargeStudioMinDevices, StudioPatch::None)).contains("patch"));
}
