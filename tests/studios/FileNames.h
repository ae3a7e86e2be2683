// The names a configuration file of a generated studio gives, read by the judges' own reader (ConfigurationFile.h),
// so that what each program keeps of a person's names can be compared: each device's nickname, by the GUID it
// stands at (the computer aside), and the name of each of its plugs, known as a link's end is known (the device, the
// plug's kind and direction and its number among the device's plugs of those). The computer's plugs are made for
// each program's streams and named by their place among them, which is each program's own: they are not compared.
// The rules the comparisons follow:
//   - a configuration names its devices: restored by any program, the network's read-back gives each of its devices
//     the file's nickname, and the devices keep it in their own memory;
//   - a template names none: each device keeps the name it had;
//   - a file saved of the network keeps the names the network gives; its plugs' names come through where one
//     writer writes both files (the enabler's files name a device's plugs as its plug-in does, the patchbay's name
//     the MIDI plugs of a second device of one model after it, "QD4 2:1", as patchbay/README.md says).
// Names are compared byte for byte: a letter beyond ASCII or beyond Mac Roman ("Bühne Süd", "Sală Mare") must come
// back as it went.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ConfigurationFile.h"
#include "FileLinks.h"
#include "GeneratedStudio.h"

namespace tarn_test::studios {

// A device's plug: the device, the plug's kind, direction and number.
struct FilePlugPlace {
    LinkEnd device;
    FilePlugKind kind = FilePlugKind::Audio;
    bool input = false;
    auto operator<=>(const FilePlugPlace&) const = default;
};

struct FileNames {
    std::map<std::uint64_t, std::string> nicknames;  // by the GUID each device stands at
    std::map<FilePlugPlace, std::string> plugs;
};

FileNames namesOf(const ConfigurationFile& file, const Places& places = {});
FileNames namesOf(const std::string& text, const Places& places = {});

// One line for each name `after` gives otherwise than `before`: the nickname of a device both name, the name of a
// plug both have. Empty when every name came through.
std::vector<std::string> namesChanged(const GeneratedStudio& studio, const FileNames& before, const FileNames& after);
// The same for the devices' nicknames alone: for two files of different writers.
std::vector<std::string> nicknamesChanged(const GeneratedStudio& studio, const FileNames& before,
                                          const FileNames& after);
// One line for each device of the file whose own memory keeps another name than the file gives it (`kept`: the
// names the simulated devices keep, by GUID; a device that keeps none is not judged).
std::vector<std::string> namesNotOnTheDevices(const GeneratedStudio& studio, const FileNames& file,
                                              const std::map<std::uint64_t, std::string>& kept);
// One line for each device whose name the studio's file gives (a KSV's nickname) and the file names otherwise.
std::vector<std::string> namesNotTheStudios(const GeneratedStudio& studio, const FileNames& file);

}  // namespace tarn_test::studios
