// Script Manager stand-in: the system script's language, which decides whether a program uses its Japanese
// resources, and the keyboard modifiers held down.
#pragma once

#include "MacTypes.h"

enum : SInt16 { smSystemScript = -1 };
enum : SInt16 { smScriptLang = 28 };
enum : SInt16 { langEnglish = 0, langFrench = 1, langGerman = 2, langJapanese = 11 };

// The language of the system script (smSystemScript with smScriptLang): English unless a test or the
// environment says otherwise (TARN_SYSTEM_LANGUAGE, a language number). Other selectors answer 0.
SInt32 GetScriptVariable(SInt16 script, SInt16 selector);

// Modifier keys held now, in the Carbon bits (shift 0x0200, option 0x0800, control 0x1000, command 0x0100).
UInt32 GetCurrentKeyModifiers();

// Stand-in extensions for tests and for the windowing layer, which reports the keys a person holds.
void TarnSetSystemScriptLanguage(SInt16 language);
void TarnSetCurrentKeyModifiers(UInt32 modifiers);
