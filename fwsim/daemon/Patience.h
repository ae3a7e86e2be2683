// How long a program waits for the simulator daemon's answer before it gives the daemon up: TARN_SIM_PATIENCE, in
// seconds (digits with a decimal point for fractions, above 0; at most a day), else 60 s. A setting that is not
// such a number is ignored, and the program says so once, with why; a setting that cannot be used as it is (finer
// than a millisecond, longer than a day) is used as the figure it comes to, and the program says that figure once,
// so that what it later says of the wait ("has not answered for 0.001 s") is what the person was told it waits.
#pragma once

#include <functional>
#include <string>

namespace fwsim::daemon {

// A daemon that has not answered for a minute is taken for lost: a stopped or overloaded daemon that comes back
// within it keeps its programs, and a person whose program waits on a silent one is not kept waiting much longer.
inline constexpr int kDefaultPatienceMs = 60'000;
// A day: a longer wait is no wait a person makes, and every sum of waits stays well inside an int.
inline constexpr int kLongestPatienceMs = 86'400'000;

// What a TARN_SIM_PATIENCE text sets: the patience in milliseconds; why the text is ignored, or how it was changed to
// be used (both "" when it is taken as it is; an unset or empty text sets the default without a word).
struct PatienceSetting {
    int ms;
    std::string ignored;
    std::string changed;
};
PatienceSetting patienceSetting(const char* text);

// What a program says of the text, one line with its line end: that it is ignored and why, or what it was made,
// with the patience used; "" when there is nothing to say.
std::string patienceLine(const char* text);

// The patience the environment sets, read on each call. What there is to say of the setting goes to `say` once for
// the process (the first call that has something to say), by default to standard error.
using PatienceSay = std::function<void(const std::string& line)>;
void sayOnStandardError(const std::string& line);
int patienceFromEnvironmentMs(const PatienceSay& say = sayOnStandardError);

// A patience as a person reads it, in seconds: "60", "0.05".
std::string secondsText(int ms);

}  // namespace fwsim::daemon
