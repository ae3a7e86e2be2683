// Sentences of the programs' alerts that say that something failed but neither what nor why: an alert needs more
// than these to name its cause (a device, a resource, a rate, a file and what is wrong with it).
#pragma once

namespace tarn_test::studios {

inline constexpr const char* kGenericSentences[] = {
    R"(An unexpected error occurred\.)",
    R"([Uu]nknown error( \([^)]*\))?\.?)",
    R"(The connection could not be made\.)",
    R"(The (audio|MIDI|word clock) connections could not be made\.)",
    R"(The configuration could not be loaded into the devices\.)",
    R"(The word clock connection could not be changed\.)",
    R"(The configuration of the network could not be saved\.)",
    R"(The preset for "[^"]*" could not be loaded\.)",
    R"(Try again\?)",
    R"(The devices could not be connected at the new sample rate\.)",
    R"(The previous rate is restored\.)",
    R"(The previous sample rate could not be restored\.)",
    R"(Tarn Connection Manager cannot work with the FireWire network and will quit\.)",
    R"(Unabled to communicate with device\.)",
    R"(Power off/on to the device, then restart the computer\.)",
};

}  // namespace tarn_test::studios
