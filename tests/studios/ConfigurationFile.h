// The few things the studio judge needs of a configuration file (".tnc", ".tnx"), read from the file's own XML
// format by the test's own reader, not the enabler's, so that a fault of the enabler's reader cannot hide behind the
// judge: the devices of the file's first bus (GUID, vendor and model ids, model name, nickname, whether the device is
// the computer, the sample rate of its profile) and their plugs (name, direction, kind, the isochronous stream,
// sequence and data type they carry), linked by the file's connections. Found as the format says a reader finds them: the first
// element of a name below the one worked on (at any depth), every element of a repeated name in document order,
// identifiers linked by their text (an absent attribute matching only an absent one), the first of several
// matches winning; a value absent or not a number reads as 0.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn_test::studios {

struct FileDevice;

// Plug kinds as the file's words give them ("audio", "midi", "clock"); any other word is none of them.
enum class FilePlugKind { Audio, MIDI, Clock, Other };

struct FilePlug {
    std::string endpoint;  // "uniqueStreamEndpointID", which the connections name
    std::string name;      // "plugName", as the file holds it (UTF-8)
    bool input = false;    // "direction" is "in"
    FilePlugKind kind = FilePlugKind::Other;
    std::uint32_t isochID = 0;
    std::uint32_t sequence = 0;
    std::uint32_t dataType = 0;
    std::vector<const FilePlug*> peers;  // the plugs the file's connections join it to
    const FileDevice* device = nullptr;
};

struct FileDevice {
    std::uint64_t guid = 0;
    std::uint32_t vendorID = 0;
    std::uint32_t modelID = 0;
    std::string model;
    std::string nickname;   // "nickName", as the file holds it (UTF-8)
    bool computer = false;  // the computer's streaming driver
    std::uint32_t profileSampleRate = 0;
    std::vector<FilePlug> plugs;  // in the file's order

    // An output plug other than a clock with a connection.
    bool hasOutputConnections() const;
    // A clock output with a connection: the device is a word-clock master in the file.
    bool clocksOthers() const;
    // An audio plug, either way, with a connection.
    bool carriesAudio() const;
    // A clock plug, either way, with a connection: the device has a word clock, its own or one it follows.
    bool hasWordClock() const;
    // Whether one of its plugs is joined to a plug of a device that `along` accepts.
    template <typename Pred>
    bool joinedTo(Pred along) const {
        for (const FilePlug& plug : plugs) {
            for (const FilePlug* peer : plug.peers) {
                if (along(*peer->device)) return true;
            }
        }
        return false;
    }
};

// The plugs link to each other across the file's buses: a file is moved, never copied.
struct ConfigurationFile {
    ConfigurationFile() = default;
    ConfigurationFile(ConfigurationFile&&) = default;
    ConfigurationFile(const ConfigurationFile&) = delete;
    ConfigurationFile& operator=(const ConfigurationFile&) = delete;

    // Whether the text parsed and its root is "TarnConfiguration": a text that is no configuration asks nothing.
    bool configuration = false;
    std::vector<std::vector<FileDevice>> buses;  // each bus's devices, in the file's order

    // The devices of the file's first bus (the one a restore applies); none without a bus.
    const std::vector<FileDevice>& firstBus() const;
};

ConfigurationFile readConfigurationFile(const std::string& text);

}  // namespace tarn_test::studios
