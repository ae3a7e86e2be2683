#include "fwsim/daemon/Patience.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fwsim::daemon {

namespace {

constexpr char kPatienceVariable[] = "TARN_SIM_PATIENCE";

// Why a setting is ignored.
constexpr char kNotANumber[] = "it is not a number of seconds (digits, with a decimal point for a fraction: 1.5)";
constexpr char kNotAboveZero[] = "it is not above 0";

}  // namespace

std::string secondsText(int ms) {
    std::string text = std::to_string(ms / 1000);
    if (const int rest = ms % 1000; rest != 0) {
        char fraction[8];
        std::snprintf(fraction, sizeof fraction, ".%03d", rest);
        text += fraction;
        text.erase(text.find_last_not_of('0') + 1);
    }
    return text;
}

PatienceSetting patienceSetting(const char* text) {
    if (text == nullptr || *text == '\0') return {kDefaultPatienceMs, {}};
    // Read without the locale, which a program with windows sets to the person's (a decimal comma), and as digits
    // with a decimal point only: no exponent, no hexadecimal digits.
    const char* end = text + std::strlen(text);
    double seconds = 0;
    const auto [stop, error] = std::from_chars(text, end, seconds, std::chars_format::fixed);
    if (error != std::errc() || stop != end || !std::isfinite(seconds)) return {kDefaultPatienceMs, kNotANumber};
    if (seconds <= 0) return {kDefaultPatienceMs, kNotAboveZero};
    return {static_cast<int>(std::clamp(std::ceil(seconds * 1000), 1.0, double{kLongestPatienceMs})), {}};
}

int patienceFromEnvironmentMs() {
    const char* text = std::getenv(kPatienceVariable);
    const PatienceSetting setting = patienceSetting(text);
    static std::atomic<bool> said{false};
    if (!setting.ignored.empty() && !said.exchange(true)) {
        std::fprintf(stderr, "%s=\"%s\" is ignored: %s; the simulated FireWire network is given %s s to answer\n",
                     kPatienceVariable, text, setting.ignored.c_str(), secondsText(setting.ms).c_str());
    }
    return setting.ms;
}

}  // namespace fwsim::daemon
