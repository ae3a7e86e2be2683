// The demo's refusal of a studio's patch section, judged against the studio (fwsim/README.md, "The patch section"):
// a rate some of its devices cannot run at, naming exactly those devices; an entry naming a device of the studio
// that no plug-in drives, at the first such entry the demo meets; the word-clock master's clock to a device or to the
// computer, or a connection, refused for want of room where the bandwidth judge says the streams do not fit, naming
// the device whose streams found none. The connection manager's preset tool patches a studio as the demo does and
// says the same refusals after its own name; the demo's studio test and the round trip judge both by this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GeneratedStudio.h"

namespace tarn_test::studios {

// The demo's exit codes, as its --help tells them.
inline constexpr int kDemoRestoredEqual = 0;
inline constexpr int kDemoFailed = 2;
inline constexpr int kDemoDevicesLeftOut = 3;

// What a refusal of the patch is led in with: the demo's words on standard error, the preset tool's name.
inline constexpr const char* kDemoRefusesThePatch = "patching the studio failed: ";
inline constexpr const char* kPresetToolRefuses = "tarn_manager_presets: ";

enum class PatchRefusal {
    None,                 // the program's words refuse no part of the patch
    Rate,                 // patch.rate
    DeviceWithoutPlugIn,  // patch.clockMaster or patch.connections[N].from/to.device
    ClockToADevice,       // the word-clock master's clock to a device, for want of room
    ClockToTheComputer,   // the master's clock to the computer, the patch's last step, for want of room
    Connection,           // patch.connections[N], for want of room
};

struct PatchRefusalVerdict {
    PatchRefusal refusal = PatchRefusal::None;
    std::string file;  // the scenario file the refusal names ("" where it names none)
    std::string said;  // the refusal's line, from its lead-in on
    // Where the refusal is not one the studio owes (or, with none, where the program patched what it must refuse):
    // each a line of its own. Empty: the refusal is the studio's due.
    std::vector<std::string> faults;
};

// Whether every refusal for want of room in the words names the device whose streams found none, as the other
// programs name it ("code 1005 (... The bus has no room left for the streams of <name> (<GUID>).)").
bool everyRoomRefusalNamesADevice(const std::string& words);

// The program's words (standard error, or a log that holds it) after the lead-in, on the studio as the program read
// its file.
PatchRefusalVerdict judgePatchRefusal(const GeneratedStudio& studio, const std::string& words, const std::string& leadIn);

}  // namespace tarn_test::studios
