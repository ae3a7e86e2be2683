#include "StudioSeeds.h"

#include <cstdlib>
#include <iostream>
#include <stdexcept>

namespace tarn_test::studios {

namespace {

// Chosen with SeedCoverage.h: 113, 224 and 391 together meet every kind of device, both ZK16 modes, a slow device
// first, in the middle and last, another bus client and two interfaces, 417 a bus another client leaves tight; 52 is a
// studio of 12 devices that every program opens. The others are among the smallest studios that showed a fault when the list was made, one each: 7 a KSV in its
// MIDI-interface layout joining the menu application or changing rate, 14 the menu application's start at 48 kHz, 25 a
// VTR08 and 97 a test device as the word-clock master in the patchbay, 48 the connection manager's first load of a
// studio patched at 88.2 kHz, 90 Apply's word-clock alert, 102 and 106 refusals by the menu application, 223 and 275
// outputs of one device to the computer in the demo's patch, 240 MIDI into a VTR08, 274 a rate change with a ZK16 card
// in its ZK8 position, 499 and 593 MIDI to the computer from a KSV (behind its four audio outputs) beside MIDI from
// another device in the patchbay's Apply, 117, 377 and 563 the connection manager's first load stopping an S200 VTR08's
// output another program started (its units given back), 531 two WV9s for one place in the presets, whose disconnect
// before a load makes one its own clock master and changes which one says it runs at the preset's rate, and 536 the
// same after an Apply in the open sample-rate window made the other one its own master, and 676 a WV9 that refused the
// 48 kHz preset's rate at the first load, as its own master, and that a later load left following a clock again, so
// that a change to 48 kHz is made, not refused on the first load's word; 151 and 77 keep the speed checks to the
// devices that slow others (77 a VTR08 first, an S200 test device last that slows nobody); 72, 300, 310, 357, 624, 779
// and 1282 a test device whose table lacks 88.2 kHz run there by the network, as master or apart, in the patchbay's
// Apply, 301 such a master whose only clock cable feeds another test device (the patchbay shows no clock cable and
// Apply says no device is the master); 417 an RJ6 on a tight bus, left sending at S200 by the patch that connected an
// S200 KSV (connected no more), which finds no room for its own streams as it starts its join in the menu application
// (the judge weighs them at the speed its transmitters keep), 328 the slow-device warning naming the S200 KSV at which the
// path falls and not an S200 VTR08 further on, 439 two VTR08s, the first slowing the chain, the warning naming it with
// its GUID, 1275 an S200 node no plug-in drives (an AP2) ahead of the devices it slows, an S100 one last, named by its
// model and GUID in the patchbay's refusal and the menu application's warning. Every studio meets the patchbay's
// saves and its template.
constexpr std::uint64_t kFixedSeeds[] = {7,   14,  25,  48,  52,  72,  77,  90,  97,  102, 106, 113,
                                         117, 151, 223, 224, 240, 274, 275, 300, 301, 310, 328, 357,
                                         377, 391, 417, 439, 499, 531, 536, 563, 593, 624, 676, 779, 1275,
                                         1282};

// A run names at most this many seeds, so that a mistyped range does not run for days.
constexpr std::uint64_t kMostSeeds = 100000;

std::uint64_t number(const std::string& text, const std::string& whole) {
    std::size_t used = 0;
    std::uint64_t value = 0;
    try {
        value = std::stoull(text, &used, 10);
    } catch (const std::exception&) {
        used = 0;
    }
    if (text.empty() || used != text.size() || text.find_first_not_of("0123456789") != std::string::npos) {
        throw std::invalid_argument("\"" + whole + "\": \"" + text + "\" is not a seed (a whole number)");
    }
    return value;
}

}  // namespace

std::vector<std::uint64_t> fixedSeeds() { return {std::begin(kFixedSeeds), std::end(kFixedSeeds)}; }

std::vector<std::uint64_t> parseSeeds(const std::string& text) {
    std::vector<std::uint64_t> seeds;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string item = text.substr(start, comma - start);
        const std::size_t dash = item.find('-');
        const std::uint64_t first = number(item.substr(0, dash), text);
        const std::uint64_t last = dash == std::string::npos ? first : number(item.substr(dash + 1), text);
        if (last < first) throw std::invalid_argument("\"" + text + "\": the range \"" + item + "\" runs backwards");
        if (last - first >= kMostSeeds || seeds.size() + (last - first) >= kMostSeeds) {
            throw std::invalid_argument("\"" + text + "\": more than " + std::to_string(kMostSeeds) + " seeds");
        }
        for (std::uint64_t n = 0; n <= last - first; ++n) seeds.push_back(first + n);
        start = comma + 1;
    }
    return seeds;
}

std::vector<std::uint64_t> studioSeeds() { return studioSeeds(fixedSeeds()); }

std::vector<std::uint64_t> studioSeeds(const std::vector<std::uint64_t>& byDefault) {
    const char* named = std::getenv("TARN_STUDIO_SEEDS");
    if (named == nullptr || *named == '\0') return byDefault;
    try {
        return parseSeeds(named);
    } catch (const std::invalid_argument& e) {
        std::cerr << "TARN_STUDIO_SEEDS " << e.what() << "; no studio runs\n";
        return {};
    }
}

}  // namespace tarn_test::studios
