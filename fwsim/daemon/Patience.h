// How long a program waits for the simulator daemon's answer before it gives the daemon up: TARN_SIM_PATIENCE, in
// seconds (digits with a decimal point for fractions, above 0; at most a day), else 60 s. A setting that is not
// such a number is ignored, and the program says so once on its standard error, with why.
#pragma once

#include <string>

namespace fwsim::daemon {

// A daemon that has not answered for a minute is taken for lost: a stopped or overloaded daemon that comes back
// within it keeps its programs, and a person whose program waits on a silent one is not kept waiting much longer.
inline constexpr int kDefaultPatienceMs = 60'000;
// A day: a longer wait is no wait a person makes, and every sum of waits stays well inside an int.
inline constexpr int kLongestPatienceMs = 86'400'000;

// What a TARN_SIM_PATIENCE text sets: the patience in milliseconds, and why the text is ignored ("" when it is
// taken; an unset or empty text sets the default without a word).
struct PatienceSetting {
    int ms;
    std::string ignored;
};
PatienceSetting patienceSetting(const char* text);

// The patience the environment sets, read on each call; a setting it ignores is said once for the process.
int patienceFromEnvironmentMs();

// A patience as a person reads it, in seconds: "60", "0.05".
std::string secondsText(int ms);

}  // namespace fwsim::daemon
