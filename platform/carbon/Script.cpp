/*
 * Holds the system language and the held modifier keys as two atomics; the language is read from
 * the environment once at start-up and can be replaced afterwards.
 */
#include "Script.h"

#include <atomic>
#include <cstdlib>

namespace {

SInt16 initialLanguage() {
    const char* env = std::getenv("TARN_SYSTEM_LANGUAGE");
    constexpr SInt16 kEnglish = langEnglish;
    if (env == nullptr || *env == '\0') return kEnglish;
    char* end = nullptr;
    const long value = std::strtol(env, &end, 10);
    // The whole text must be a number in range: "11" gives Japanese, while "11x" or "-1" gives
    // English.
    return (*end == '\0' && value >= 0 && value < 0x7FFF) ? static_cast<SInt16>(value) : kEnglish;
}

std::atomic<SInt16> g_language{initialLanguage()};
std::atomic<UInt32> g_modifiers{0};

}  // namespace

SInt32 GetScriptVariable(SInt16 script, SInt16 selector) {
    if (script != smSystemScript || selector != smScriptLang) return 0;
    return g_language.load();
}

UInt32 GetCurrentKeyModifiers() { return g_modifiers.load(); }

void TarnSetSystemScriptLanguage(SInt16 language) { g_language.store(language); }

void TarnSetCurrentKeyModifiers(UInt32 modifiers) { g_modifiers.store(modifiers); }
