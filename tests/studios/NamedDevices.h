// The devices a program's note names, as the connection manager names them in a list ("the QD4", "the KSV Device
// "Front Desk"", "the VTR08 (GUID 7a30080000000003)", joined by commas and "and"): each name matched to the devices
// of the generated studio it can mean. A name is read whole by the studio's own names, whatever characters they hold
// (a line break, a tab, spaces only, quotes, commas), never by a pattern that stops at some of them.
#pragma once

#include <string>
#include <vector>

#include "GeneratedStudio.h"

namespace tarn_test::studios {

struct NamedDevice {
    std::string name;                              // as the text gives it, without "the "
    std::vector<const StudioDevice*> candidates;   // the studio's devices it can mean
};

// How the program names a device: by its model and its nickname where that says more (what a plug-in reads), or by
// the model its configuration ROM gives alone, "device" where it gives none (a device no plug-in drives).
enum class Naming { ModelAndNickname, ModelAlone };

// The names of a list of devices ("the A, the B and the C"), each with the devices of `among` it can mean. A part
// of the list that names no device of `among` is given with no candidates.
std::vector<NamedDevice> namedDevices(const std::string& list, const std::vector<const StudioDevice*>& among,
                                      Naming naming = Naming::ModelAndNickname);

}  // namespace tarn_test::studios
