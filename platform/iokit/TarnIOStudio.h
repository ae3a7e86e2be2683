// Stand-in extension of the IOKit layer: why the machine has no FireWire network when its studio could not be made
// from its file. A program started by hand gets its studio from the scenario file TARN_SIM_SCENARIO names, else from
// the built-in studio staged with the programs (IOStudio.cpp); a file that cannot be used leaves the machine without
// FireWire, and the layer says why on standard error. A program asks here to say it in its own window too.
#pragma once

#include <string>

// The file and what is wrong with it, as the line on standard error names them
// ("my-studio.json: controllers[0].nodes[2].model: unknown device model \"harp\""); empty when the machine has its
// studio, or has no studio of its own to make (a program on the simulator daemon's shared studio, a test's network).
// The first call looks for the studio as the first registry call does.
std::string TarnIOStudioFileFault();

// The same two apart, for a program that puts them in its own words (a path may hold ": " itself): the file, and
// what is wrong with it without the file's name; both empty where TarnIOStudioFileFault is.
struct TarnIOStudioRefusal {
    std::string file;
    std::string fault;
};
TarnIOStudioRefusal TarnIOStudioFileRefusal();
