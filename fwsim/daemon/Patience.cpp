#include "fwsim/daemon/Patience.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fwsim::daemon {

namespace {

constexpr char kPatienceVariable[] = "TARN_SIM_PATIENCE";

// Why a setting is ignored.
constexpr char kNotANumber[] = "it is not a number of seconds (digits, with a decimal point for a fraction: 1.5)";
constexpr char kNotAboveZero[] = "it is not above 0";
// How a setting was changed to be used.
constexpr char kRoundedUp[] = "is rounded up to whole milliseconds";
constexpr char kMoreThanADay[] = "is more than a day";

// Digits of the whole seconds beyond which a setting is more than a day whatever they are (86400 has five).
constexpr std::size_t kMostWholeDigits = 5;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The setting read digit by digit, without the locale (a program with windows sets the person's, with its decimal
// comma) and without floating point, so that "0.05" is exactly 50 ms: digits with at most one decimal point, and a
// minus sign in front, which makes a number that is not above 0. No exponent, no hexadecimal digits, no inf or nan.
PatienceSetting read(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    bool digits = false;
    bool nonZero = false;
    for (const std::string_view part : {whole, fraction}) {
        for (const char c : part) {
            if (!isDigit(c)) return {kDefaultPatienceMs, kNotANumber, {}};
            digits = true;
            nonZero = nonZero || c != '0';
        }
    }
    if (!digits) return {kDefaultPatienceMs, kNotANumber, {}};
    if (negative || !nonZero) return {kDefaultPatienceMs, kNotAboveZero, {}};

    while (!whole.empty() && whole.front() == '0') whole.remove_prefix(1);
    if (whole.size() > kMostWholeDigits) return {kLongestPatienceMs, {}, kMoreThanADay};
    long long ms = 0;
    for (const char c : whole) ms = ms * 10 + (c - '0');
    for (std::size_t place = 0; place < 3; ++place)
        ms = ms * 10 + (place < fraction.size() ? fraction[place] - '0' : 0);
    const bool finer = fraction.size() > 3 && fraction.substr(3).find_first_not_of('0') != std::string_view::npos;
    if (finer) ++ms;
    if (ms > kLongestPatienceMs) return {kLongestPatienceMs, {}, kMoreThanADay};
    return {static_cast<int>(ms), {}, finer ? kRoundedUp : ""};
}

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
    if (text == nullptr || *text == '\0') return {kDefaultPatienceMs, {}, {}};
    return read(text);
}

std::string patienceLine(const char* text) {
    const PatienceSetting setting = patienceSetting(text);
    if (setting.ignored.empty() && setting.changed.empty()) return {};
    const std::string what = !setting.ignored.empty() ? "is ignored: " + setting.ignored : setting.changed;
    return std::string(kPatienceVariable) + "=\"" + text + "\" " + what + "; the simulated FireWire network is given " +
           secondsText(setting.ms) + " s to answer\n";
}

void sayOnStandardError(const std::string& line) { std::fputs(line.c_str(), stderr); }

int patienceFromEnvironmentMs(const PatienceSay& say) {
    const char* text = std::getenv(kPatienceVariable);
    static std::atomic<bool> said{false};
    if (const std::string line = patienceLine(text); !line.empty() && say && !said.exchange(true)) say(line);
    return patienceSetting(text).ms;
}

}  // namespace fwsim::daemon
