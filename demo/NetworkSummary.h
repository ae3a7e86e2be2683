// A network as a user sees it, for people to read and for the demo to compare: the devices by GUID with their
// plugs, the connections by their two ends, the word-clock master and the sample rate. Nothing in it depends on
// the object ids or endpoint ids of one run, so a network restored from any earlier save of the same studio
// compares equal to it.
#pragma once

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {
class ITarnBusManager;
class ITarnDevice;
}

namespace demo {

// A device as the studio names it: its nickname when it has one, its model name otherwise; "Computer" for the
// computer.
std::string deviceName(VelmorTarn::ITarnDevice* device);

// A GUID as the report shows it: sixteen lower-case hexadecimal digits.
std::string hexGuid(UInt64 guid);

// Kinds of plug, in the order the summary lists them.
enum class PlugKind { Audio, MIDI, WordClock };
constexpr int kPlugKinds = 3;

// One end of a connection: a plug by device, kind, direction and number. The number counts the device's plugs
// of that kind and direction from 1, in the order the device made them; the computer makes its plugs on demand,
// so its plugs are counted in the order of the device plugs they connect to.
struct PlugEnd {
    UInt64 guid = 0;
    PlugKind kind = PlugKind::Audio;
    bool input = false;
    unsigned number = 0;
    std::string device;  // for people: the device's name as the report writes it (ReportNames.h), with its GUID
                         // where another device shows that name
    std::string name;    // the plug's own name, which need not be unique ("Clock Out1" per stream)

    auto key() const { return std::tie(guid, kind, input, number); }
    std::string text() const;
};

struct DeviceLine {
    UInt64 guid = 0;
    std::string name;  // the device's name alone (the report writes it as ReportNames.h says): the list shows its
                       // GUID beside it
    bool placeholder = false;
    unsigned plugs[2][kPlugKinds] = {};  // by direction (0 output, 1 input) and kind

    auto key() const { return std::tie(guid, placeholder); }
};

struct ConnectionLine {
    PlugEnd source;
    PlugEnd destination;
};

struct NetworkSummary {
    std::vector<DeviceLine> devices;          // in the bus manager's order
    std::vector<ConnectionLine> connections;  // each once, sorted by kind and ends
    UInt64 clockMasterGuid = 0;               // 0 without a master
    std::string clockMaster;                  // "(none)" without a master; named as a PlugEnd names its device
    UInt32 sampleRate = 0;

    static NetworkSummary of(VelmorTarn::ITarnBusManager& busManager);
    void print(std::FILE* out, const std::string& title) const;
    // What differs from another snapshot, one line each; empty when the devices, their plugs, the connections,
    // the clock master and the rate are the same.
    std::vector<std::string> differencesFrom(const NetworkSummary& other) const;
    // The ends of connections both snapshots have whose plugs are named otherwise here, one line each
    // ("Computer out 1 is named "Audio In1", not "Synth""); empty when every name is the same.
    std::vector<std::string> namesDifferingFrom(const NetworkSummary& other) const;
};

}  // namespace demo
