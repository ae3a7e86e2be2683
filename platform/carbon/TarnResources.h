// Stand-in extension: the program registers its resources at start-up; tests register their own and forget
// them again. Texts are UTF-8 and kept in Mac Roman, as the Mac's resources hold them.
//
// Japanese resources have the base id plus 10000. A Japanese id with no table of its own answers the base id's
// table, so a program running with the Japanese script sees its English texts until a translation is added.
#pragma once

#include <string>
#include <vector>

#include "MacTypes.h"

// The offset of a Japanese resource id from its base id.
constexpr SInt16 kTarnJapaneseResourceOffset = 10000;

// Registers (or replaces) raw bytes as resource type/id.
void TarnRegisterResource(ResType type, SInt16 id, const void* bytes, std::size_t size);
// 'STR#': a big-endian item count, then each item as a Pascal string. False when an item is not Mac Roman text
// of at most 255 bytes.
bool TarnRegisterStringList(SInt16 id, const std::vector<std::string>& items);
// 'STR ': one Pascal string.
bool TarnRegisterString(SInt16 id, const std::string& text);
// 'MENU': a menu with its title and items (UTF-8; "-" is a separator line), every item enabled. commandKeys holds
// each item's command key in item order (a space or nothing past its end: none).
bool TarnRegisterMenu(SInt16 id, const std::string& title, const std::vector<std::string>& items,
                      const std::string& commandKeys = {});
// The bytes of a file compiled in with the Qt resource system (":/patchbay/pict128.png"), registered as
// type/id; false when there is no such file.
bool TarnRegisterResourceFile(ResType type, SInt16 id, const std::string& qrcPath);
// The bytes registered for type/id (with the Japanese fallback), or null; for layers that read resources in
// their own form (pictures, colour icons, cursors).
const std::vector<char>* TarnFindResource(ResType type, SInt16 id);
// The same bytes in the shape of QuickDraw's resource source (TarnQDSetResourceSource(TarnResourceBytes) lets
// pictures, colour icons, cursors and colour tables registered here reach QuickDraw): null when there is none.
// The bytes stay valid until that resource is registered again or forgotten.
const void* TarnResourceBytes(OSType type, SInt16 id, UInt32* byteCount);
// Forgets every registered resource (handles already given out stay valid as plain handles).
void TarnForgetResources();
