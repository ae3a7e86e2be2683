// The generated studio as a scenario file (format: fwsim/README.md).
#include <cinttypes>
#include <cstdio>
#include <sstream>

#include "GeneratedStudio.h"

namespace tarn_test::studios {

namespace {

std::string hexGuid(std::uint64_t guid) {
    // "0x", 16 digits and the terminating zero: 2 + 16 + 1 = 19.
    char text[19];
    std::snprintf(text, sizeof text, "0x%016" PRIX64, guid);
    return text;
}

std::string endText(const PatchEnd& end) {
    // The GUID alone decides which form is written, so a plug number on a computer's end is
    // dropped, as is a stream name on a device's.
    if (end.guid == 0) return R"({ "computer": ")" + end.stream + R"(" })";
    return R"({ "device": ")" + hexGuid(end.guid) + R"(", "plug": )" + std::to_string(end.plug) + " }";
}

void writeBus(std::ostream& out, const StudioBus& bus) {
    out << "    {\n      \"computer\": { \"guid\": \"" << hexGuid(bus.computerGuid) << "\", \"speed\": "
        << bus.computerSpeed << " },\n";
    // Left out when nothing is held; studioOfScenario() reads the absence back as no channels and
    // a bandwidth of 0. Channels 3 and 5 come out as [ 3, 5 ], and a bandwidth held without
    // channels as [].
    if (!bus.heldChannels.empty() || bus.heldBandwidth != 0) {
        out << "      \"irm\": { \"channels\": [";
        for (std::size_t i = 0; i < bus.heldChannels.size(); ++i) out << (i ? ", " : " ") << bus.heldChannels[i];
        out << (bus.heldChannels.empty() ? "]" : " ]") << ", \"bandwidth\": " << bus.heldBandwidth << " },\n";
    }
    out << "      \"nodes\": [\n";
    for (std::size_t i = 0; i < bus.devices.size(); ++i) {
        const StudioDevice& d = bus.devices[i];
        out << "        { \"model\": \"" << d.kind->model << "\", \"guid\": \"" << hexGuid(d.guid)
            << "\", \"speed\": " << d.speed;
        // The text goes in as it stands, so it must already be valid JSON members. A nickname or a
        // model name reaches the file only through it, since those fields are not written
        // themselves.
        if (!d.params.empty()) out << ", \"params\": { " << d.params << " }";
        // JSON allows no comma after the last element, so one is written only while another node
        // follows.
        out << " }" << (i + 1 < bus.devices.size() ? ",\n" : "\n");
    }
    out << "      ]\n    }";
}

}  // namespace

std::string GeneratedStudio::scenario() const {
    std::ostringstream out;
    out << "{\n  \"name\": \"Generated studio " << seed << "\",\n  \"controllers\": [\n";
    for (std::size_t b = 0; b < buses.size(); ++b) {
        writeBus(out, buses[b]);
        out << (b + 1 < buses.size() ? ",\n" : "\n");
    }
    out << "  ],\n  \"patch\": {\n    \"rate\": " << patch.rate;
    // An absent key, not an empty one, says that no master was chosen.
    if (patch.clockMaster) out << ",\n    \"clockMaster\": \"" << hexGuid(*patch.clockMaster) << "\"";
    out << ",\n    \"connections\": [";
    for (std::size_t i = 0; i < patch.connections.size(); ++i) {
        const PatchConnection& c = patch.connections[i];
        out << (i ? ",\n" : "\n") << "      { \"kind\": \"" << c.kind << "\", \"from\": " << endText(c.from)
            << ", \"to\": " << endText(c.to) << " }";
    }
    out << (patch.connections.empty() ? "]" : "\n    ]") << "\n  }\n}\n";
    return out.str();
}

}  // namespace tarn_test::studios
