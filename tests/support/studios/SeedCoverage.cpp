/*
 * Tells which aspects of a studio a seed brings up, and which ones a list of seeds leaves out.
 * metBySeed() generates the seed's studio and gathers labels in a set; everything() then decides
 * which labels count and in what order they are returned. unmetBySeeds() joins those results over
 * its seeds and returns the rest of the same list. The labels are both the text shown and the keys
 * compared, so both sides must use the same constants.
 */
#include "SeedCoverage.h"

#include <algorithm>
#include <set>

#include "StudioGenerator.h"

namespace tarn_test::studios {

namespace {

const char* const kSlowFirst = "a slow device first on its chain";
const char* const kSlowMiddle = "a slow device in the middle of its chain";
const char* const kSlowLast = "a slow device last on its chain";
const char* const kSlowing = "a device that slows others";
const char* const kOtherClient = "another bus client";
const char* const kTightBus = "a bus another client leaves tight";
const char* const kTwoInterfaces = "two interfaces";
const char* const kNamedBeyondAscii = "a device named beyond ASCII";
const char* const kNamedBeyondMacRoman = "a device named beyond Mac Roman";
const char* const kStreamBeyondMacRoman = "a computer stream named beyond Mac Roman";

// A name in UTF-8 with a letter beyond ASCII; beyond Mac Roman: with the one such letter the studios' names use.
bool beyondAscii(const std::string& name) {
    // Each byte of a UTF-8 letter beyond ASCII is 0x80 or more. The cast is needed where char is
    // signed: 0xC3 would be negative there and fail the comparison.
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}
bool beyondMacRoman(const std::string& name) { return name.find("\xC4\x83") != std::string::npos; }  // a-breve

// The names a person gives: devices' nicknames and the computer's streams.
void namesMet(const GeneratedStudio& studio, std::set<std::string>& met) {
    for (const StudioDevice* device : studio.devices()) {
        if (beyondAscii(device->nickname)) met.insert(kNamedBeyondAscii);
        // Such a name meets both aspects, as its two bytes are beyond ASCII too.
        if (beyondMacRoman(device->nickname)) met.insert(kNamedBeyondMacRoman);
    }
    for (const PatchConnection& connection : studio.patch.connections) {
        for (const PatchEnd* end : {&connection.from, &connection.to}) {
            if (beyondMacRoman(end->stream)) met.insert(kStreamBeyondMacRoman);
        }
    }
}

std::string kindText(const DeviceKind& kind) { return std::string("kind ") + kind.key; }

// An aspect has to be listed here to count: metBySeed() drops a label that is missing, and
// unmetBySeeds() cannot report it. Kinds of weight 0 are left out because the generator never
// draws them, so they would stay unmet for good.
std::vector<std::string> everything() {
    std::vector<std::string> all;
    for (const DeviceKind& kind : kDeviceKinds) {
        if (kind.weight > 0) all.push_back(kindText(kind));
    }
    for (const char* aspect : {kSlowFirst, kSlowMiddle, kSlowLast, kSlowing, kOtherClient, kTightBus, kTwoInterfaces}) {
        all.emplace_back(aspect);
    }
    for (const char* aspect : {kNamedBeyondAscii, kNamedBeyondMacRoman, kStreamBeyondMacRoman}) all.emplace_back(aspect);
    return all;
}

}  // namespace

std::vector<std::string> metBySeed(std::uint64_t seed) {
    const GeneratedStudio studio = generateStudio(seed);
    std::set<std::string> met;
    for (const StudioBus& bus : studio.buses) {
        const std::size_t count = bus.devices.size();
        for (std::size_t i = 0; i < count; ++i) {
            const StudioDevice& device = bus.devices[i];
            met.insert(kindText(*device.kind));
            // Compares the node's own speed with 400, not with its neighbours', so a VTR08 at 200
            // counts as slow wherever it sits.
            if (device.speed >= kComputerSpeed) continue;
            // The first place is tested before the last, so a slow device alone on its bus counts
            // as first; a middle one needs at least three devices.
            met.insert(i == 0 ? kSlowFirst : i + 1 == count ? kSlowLast : kSlowMiddle);
        }
        if (!bus.heldChannels.empty() || bus.heldBandwidth != 0) met.insert(kOtherClient);
        if (leftTight(bus)) met.insert(kTightBus);
    }
    if (!studio.slowingDevices().empty()) met.insert(kSlowing);
    if (studio.buses.size() > 1) met.insert(kTwoInterfaces);
    namesMet(studio, met);
    std::vector<std::string> inOrder;
    // The set is sorted by text; walking everything() instead gives the order of the list.
    for (const std::string& aspect : everything()) {
        if (met.count(aspect) != 0) inOrder.push_back(aspect);
    }
    return inOrder;
}

// Generates a studio for each seed, so the time grows with the list. An empty list returns every
// aspect.
std::vector<std::string> unmetBySeeds(const std::vector<std::uint64_t>& seeds) {
    std::set<std::string> met;
    for (std::uint64_t seed : seeds) {
        for (const std::string& aspect : metBySeed(seed)) met.insert(aspect);
    }
    std::vector<std::string> unmet;
    for (const std::string& aspect : everything()) {
        if (met.count(aspect) == 0) unmet.push_back(aspect);
    }
    return unmet;
}

}  // namespace tarn_test::studios
