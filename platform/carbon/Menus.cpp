/*
 * Keeps menus in memory as ordered item lists, built through NewMenu and AppendMenu or read from
 * resources by GetMenu, and presents one as a question whose answer becomes a menu id and item
 * number. Functions handed a menu look it up in the set of live ones under g_mutex, so an unknown
 * reference gives an empty result or an error. The menu list is separate from that set: a menu
 * must be inserted before GetMenuHandle finds it. PopUpMenuSelect releases the lock while it
 * waits, and CancelMenuTracking reaches it through counters kept in the menu.
 */
#include "Menus.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Alerts.h"
#include "Answerer.h"
#include "CFString.h"
#include "Resources.h"
#include "ResourcesInternal.h"
#include "TarnCFStringText.h"
#include "TarnResources.h"

struct OpaqueMenuRef {
    struct Item {
        std::string text;  // UTF-8: what the Pascal calls give and take is its Mac Roman form
        bool enabled = true;
        bool separator = false;
        UInt16 mark = noMark;
        char commandKey = 0;
    };
    MenuID id = 0;
    // Bytes as the Pascal string gave them, in Mac Roman, unlike the item text; PopUpMenuSelect
    // converts them when it builds the caption.
    std::string title;
    bool enabled = true;
    std::vector<Item> items;
    int tracking = 0;      // trackings under way (TarnMenuTracking)
    UInt32 cancels = 0;    // CancelMenuTracking calls that found it tracked
};

namespace {

constexpr ResType kMenuType = 0x4D454E55;  // 'MENU'
// Five two-byte fields and four bytes of flags: the flags start at offset 10 and the title's
// length byte is at 14.
constexpr std::size_t kMenuHeaderBytes = 14;  // id, width, height, definition id, filler, enable flags

// Recursive because HMGetHelpMenu holds it while calling NewMenu and InsertMenu, which lock it
// again.
std::recursive_mutex g_mutex;
std::set<MenuRef> g_menus;            // every menu not yet disposed
std::vector<MenuRef> g_inserted;      // the menu list, in insertion order
MenuRef g_helpMenu = nullptr;

// Call with g_mutex held. The set is searched by address, so a disposed menu is not dereferenced
// to find out that it is gone.
bool valid(MenuRef menu) { return menu != nullptr && g_menus.count(menu) != 0; }

// Item numbers start at 1, so item 3 is items[2], and 0 gives null. The pointer holds only under
// the lock and until the item list changes.
OpaqueMenuRef::Item* itemOf(MenuRef menu, MenuItemIndex item) {
    if (!valid(menu) || item < 1 || item > menu->items.size()) return nullptr;
    return &menu->items[item - 1u];
}

std::string fromPascal(ConstStr255Param text) {
    return text == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void toPascal(const std::string& text, Str255 out) {
    // A Pascal string's length is one byte, so longer text is cut: 300 bytes become the first 255.
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

// One item of a definition, with its metacharacters applied.
OpaqueMenuRef::Item parseItem(const std::string& definition) {
    // "Save/S" gives the text "Save" with command key S, and "(Paste" a disabled "Paste". A
    // metacharacter that needs an argument but ends the definition stays in the text.
    OpaqueMenuRef::Item item;
    for (std::size_t i = 0; i < definition.size(); ++i) {
        const char c = definition[i];
        const bool hasArgument = i + 1 < definition.size();
        if (c == '(') {
            item.enabled = false;
        } else if (c == '!' && hasArgument) {
            item.mark = static_cast<unsigned char>(definition[++i]);
        } else if (c == '/' && hasArgument) {
            item.commandKey = definition[++i];
        } else if ((c == '<' || c == '^') && hasArgument) {
            ++i;  // style and icon: nothing here draws them
        } else {
            item.text += c;
        }
    }
    // Tested after the metacharacters are taken out, so "(-" is a separator too.
    if (item.text == "-") {
        item.separator = true;
        item.enabled = false;
    }
    return item;
}

}  // namespace

// The menu is live from here but not in the menu list until InsertMenu puts it there.
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle) {
    auto* menu = new OpaqueMenuRef;
    menu->id = menuID;
    menu->title = fromPascal(menuTitle);
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_menus.insert(menu);
    return menu;
}

void DisposeMenu(MenuRef theMenu) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // The help menu is shared by the callers of HMGetHelpMenu, so it is not disposed here.
    if (!valid(theMenu) || theMenu == g_helpMenu) return;
    // Taken out of both collections before the delete, because GetMenuHandle and DeleteMenu follow
    // the listed pointers without checking them.
    g_inserted.erase(std::remove(g_inserted.begin(), g_inserted.end(), theMenu), g_inserted.end());
    g_menus.erase(theMenu);
    delete theMenu;
}

// Each successful call builds a separate menu from the resource, so changes to one copy do not
// reach another.
MenuRef GetMenu(SInt16 resourceID) {
    const std::vector<char>* bytes = TarnFindResource(kMenuType, resourceID);
    // The extra byte is the title's length, which is read next.
    if (bytes == nullptr || bytes->size() < kMenuHeaderBytes + 1) return nullptr;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
    const std::size_t size = bytes->size();
    const auto id = static_cast<MenuID>((b[0] << 8) | b[1]);
    const UInt32 enableFlags = (UInt32{b[10]} << 24) | (UInt32{b[11]} << 16) | (UInt32{b[12]} << 8) | b[13];
    std::size_t at = kMenuHeaderBytes;
    // A title of 4 bytes needs 14 + 1 + 4 = 19 bytes in the resource. Checked before NewMenu, so
    // there is nothing to dispose of on this path.
    if (at + 1 + b[at] > size) return nullptr;
    MenuRef menu = NewMenu(id, b + at);
    at += 1u + b[at];
    // A zero length byte ends the items; running out of bytes exactly after an item ends them as
    // well.
    while (at < size && b[at] != 0) {
        const std::size_t length = b[at];
        // An item is a length byte, its text and four bytes for icon, key, mark and style: "Open"
        // takes 1 + 4 + 4 = 9.
        if (at + 1 + length + 4 > size) {  // damaged: no half-read menu
            DisposeMenu(menu);
            return nullptr;
        }
        OpaqueMenuRef::Item item;
        item.text = TarnUTF8OfMacRoman(std::string(reinterpret_cast<const char*>(b + at + 1), length));
        item.separator = item.text == "-";
        item.commandKey = static_cast<char>(b[at + 1 + length + 1]);
        item.mark = b[at + 1 + length + 2];
        const std::size_t index = menu->items.size() + 1;  // bit n enables item n (bit 0 the menu)
        // Flags of 0x0B enable the menu and items 1 and 3, but not 2. Items past 31 have no bit
        // and count as enabled; testing that first also avoids a shift by 32 or more.
        item.enabled = !item.separator && (index > 31 || (enableFlags >> index) & 1u);
        menu->items.push_back(item);
        at += 1 + length + 4;
    }
    menu->enabled = enableFlags & 1u;
    return menu;
}

void InsertMenu(MenuRef theMenu, MenuID) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!valid(theMenu)) return;
    // A new menu goes at the end whatever position was asked for, and inserting one twice leaves
    // it where it was.
    if (std::find(g_inserted.begin(), g_inserted.end(), theMenu) == g_inserted.end()) g_inserted.push_back(theMenu);
}

void DeleteMenu(MenuID menuID) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Takes each menu with this id off the list without freeing it; the menus stay live until
    // DisposeMenu.
    g_inserted.erase(std::remove_if(g_inserted.begin(), g_inserted.end(), [menuID](MenuRef m) { return m->id == menuID; }),
                     g_inserted.end());
}

// Searches the menu list only, and when two menus share an id the one inserted first is found.
MenuRef GetMenuHandle(MenuID menuID) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    for (MenuRef m : g_inserted)
        if (m->id == menuID) return m;
    return nullptr;
}

MenuID GetMenuID(MenuRef menu) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return valid(menu) ? menu->id : MenuID{0};
}

StringPtr GetMenuTitle(MenuRef menu, Str255 title) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    toPascal(valid(menu) ? menu->title : std::string(), title);
    return title;
}

void AppendMenu(MenuRef menu, ConstStr255Param data) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!valid(menu)) return;
    std::string definition;
    // The added ";" closes the last definition, so "Cut/X;Copy/C" appends two items without a
    // special case after the loop. Empty definitions append nothing.
    for (char c : fromPascal(data) + ";") {
        if (c == ';' || c == '\r') {
            if (!definition.empty()) {
                // Parsed while still Mac Roman, where a mark or key is a single byte; in UTF-8 a
                // mark beyond ASCII would be several bytes and be split.
                OpaqueMenuRef::Item item = parseItem(definition);
                item.text = TarnUTF8OfMacRoman(item.text);
                menu->items.push_back(item);
            }
            definition.clear();
        } else {
            definition += c;
        }
    }
}

void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // The text is taken literally: metacharacters are not applied, and the item keeps its mark,
    // key and enabled state.
    if (OpaqueMenuRef::Item* i = itemOf(theMenu, item)) i->text = TarnUTF8OfMacRoman(fromPascal(itemString));
}

void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString) {
    if (itemString == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const OpaqueMenuRef::Item* i = itemOf(theMenu, item);
    toPascal(i == nullptr ? std::string() : TarnMacRomanOf(i->text), itemString);
}

OSStatus SetMenuItemTextWithCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef inString) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!valid(inMenu)) return menuNotFoundErr;
    OpaqueMenuRef::Item* i = itemOf(inMenu, inItem);
    if (i == nullptr) return menuItemNotFoundErr;
    i->text = TarnUTF8Of(inString);
    return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef* outString) {
    if (outString == nullptr) return paramErr;
    *outString = nullptr;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!valid(inMenu)) return menuNotFoundErr;
    const OpaqueMenuRef::Item* i = itemOf(inMenu, inItem);
    if (i == nullptr) return menuItemNotFoundErr;
    *outString = CFStringCreateWithCString(nullptr, i->text.c_str(), kCFStringEncodingUTF8);
    return noErr;
}

void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Later items move down by one: after item 2 is deleted, the former item 3 answers to 2.
    if (itemOf(theMenu, item) != nullptr) theMenu->items.erase(theMenu->items.begin() + (item - 1));
}

UInt16 CountMenuItems(MenuRef theMenu) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return valid(theMenu) ? static_cast<UInt16>(theMenu->items.size()) : UInt16{0};
}

void EnableMenuItem(MenuRef theMenu, MenuItemIndex item) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Item 0 stands for the menu itself; itemOf gives null for it, so the next line then does
    // nothing.
    if (item == 0 && valid(theMenu)) theMenu->enabled = true;
    if (OpaqueMenuRef::Item* i = itemOf(theMenu, item)) i->enabled = true;
}

void DisableMenuItem(MenuRef theMenu, MenuItemIndex item) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (item == 0 && valid(theMenu)) theMenu->enabled = false;
    if (OpaqueMenuRef::Item* i = itemOf(theMenu, item)) i->enabled = false;
}

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // A disabled menu makes its items report disabled, though their own flags are kept for when it
    // is enabled again.
    if (!valid(menu) || !menu->enabled) return false;
    if (item == 0) return true;
    const OpaqueMenuRef::Item* i = itemOf(menu, item);
    return i != nullptr && i->enabled;
}

void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked) {
    SetItemMark(theMenu, item, checked ? UInt16{checkMark} : UInt16{noMark});
}

void SetItemMark(MenuRef theMenu, MenuItemIndex item, UInt16 markChar) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (OpaqueMenuRef::Item* i = itemOf(theMenu, item)) i->mark = markChar;
}

void GetItemMark(MenuRef theMenu, MenuItemIndex item, UInt16* markChar) {
    if (markChar == nullptr) return;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    const OpaqueMenuRef::Item* i = itemOf(theMenu, item);
    *markChar = i == nullptr ? UInt16{noMark} : i->mark;
}

void GetItemCmd(MenuRef theMenu, MenuItemIndex item, SInt16* cmdChar) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Widened through unsigned char so that a key above 0x7F stays positive: 0xA5 gives 165, not
    // -91.
    const OpaqueMenuRef::Item* i = itemOf(theMenu, item);
    *cmdChar = i == nullptr ? SInt16{0} : static_cast<SInt16>(static_cast<unsigned char>(i->commandKey));
}

SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, MenuItemIndex popUpItem) {
    // Declared before the question is built, so a cancel during the wait is counted, and it ends
    // on each return path.
    const TarnMenuTracking tracking(menu);
    platform::Question question;
    MenuID id = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        if (!valid(menu) || menu->items.empty()) return 0;
        // Id and choices are copied under the lock because the menu may be changed or disposed
        // while the question is open.
        id = menu->id;
        question.kind = platform::QuestionKind::Menu;
        question.caption = TarnUTF8OfMacRoman(menu->title);
        for (const OpaqueMenuRef::Item& item : menu->items)
            question.choices.push_back(platform::Choice{item.separator ? std::string() : item.text,
                                                        menu->enabled && item.enabled, item.mark != noMark,
                                                        item.separator});
    }
    // Choices count from 0 and items from 1: item 3 becomes choice 2, and 0 becomes -1 for no
    // default.
    question.defaultChoice = popUpItem > 0 ? popUpItem - 1 : -1;
    question.x = left;
    question.y = top;
    question.menu = menu;
    const int chosen = platform::Ask(question).choice;  // asked without the lock: a person's menu runs a loop
    // A cancel wins even if the question came back with a choice.
    if (tracking.cancelled()) return 0;
    // Checked against the copied choices, which are what was offered, rather than the menu as it
    // is now.
    if (chosen < 0 || chosen >= static_cast<int>(question.choices.size())) return 0;
    const platform::Choice& choice = question.choices[static_cast<std::size_t>(chosen)];
    if (!choice.enabled || choice.separator) return 0;
    // Menu id in the high half and item number in the low: id 128 and choice 2 give 0x00800003.
    // Going through UInt16 keeps a negative id from spreading its sign bits.
    return static_cast<SInt32>((static_cast<UInt32>(static_cast<UInt16>(id)) << 16) | static_cast<UInt32>(chosen + 1));
}

OSStatus CancelMenuTracking(MenuRef inRootMenu, Boolean, UInt32) {
    {
        std::lock_guard<std::recursive_mutex> lock(g_mutex);
        if (!valid(inRootMenu)) return paramErr;
        // Nothing is open to dismiss, and leaving the counter alone keeps it to cancels that found
        // a tracking.
        if (inRootMenu->tracking == 0) return noErr;
        // Counted before the dismissal, so the waiting call already sees the cancel when its
        // question returns.
        ++inRootMenu->cancels;
    }
    platform::DismissMenu(inRootMenu);  // without the lock: the menu's loop may be on another turn of this thread
    return noErr;
}

// Remembers the cancel count at the start instead of clearing it, so nested trackings of one menu
// do not disturb each other: starting at 2, this one is cancelled once the count differs from 2.
TarnMenuTracking::TarnMenuTracking(MenuRef menu) : m_menu(menu), m_cancelsBefore(0) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (!valid(m_menu)) return;
    ++m_menu->tracking;
    m_cancelsBefore = m_menu->cancels;
}

TarnMenuTracking::~TarnMenuTracking() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // The menu may have been disposed while tracked, so it is looked up again before its counter
    // is touched.
    if (valid(m_menu)) --m_menu->tracking;
}

bool TarnMenuTracking::cancelled() const {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return valid(m_menu) && m_menu->cancels != m_cancelsBefore;
}

OSStatus HMGetHelpMenu(MenuRef* outHelpMenu, MenuItemIndex* outFirstCustomItemIndex) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // Made and inserted on the first call; later calls return the same menu, since DisposeMenu
    // leaves it alone.
    if (g_helpMenu == nullptr) {
        const unsigned char title[] = {4, 'H', 'e', 'l', 'p'};
        g_helpMenu = NewMenu(kHMHelpMenuID, title);
        InsertMenu(g_helpMenu, 0);
    }
    if (outHelpMenu != nullptr) *outHelpMenu = g_helpMenu;
    // The system puts no items of its own here, so a program's items start at the first.
    if (outFirstCustomItemIndex != nullptr) *outFirstCustomItemIndex = 1;
    return noErr;
}

// Built in the resource's own layout, so GetMenu reads registered menus and menus from elsewhere alike.
bool TarnRegisterMenu(SInt16 id, const std::string& title, const std::vector<std::string>& items,
                      const std::string& commandKeys) {
    std::vector<char> bytes(kMenuHeaderBytes, 0);
    bytes[0] = static_cast<char>(static_cast<UInt16>(id) >> 8);
    bytes[1] = static_cast<char>(id & 0xFF);
    UInt32 enableFlags = 1;  // the menu itself
    // Bit 0 is the menu, which leaves bits 1 to 31 for items. "New", "-", "Quit" give 1 + 2 + 8 =
    // 0x0B, the separator's bit staying clear.
    for (std::size_t i = 0; i < items.size() && i < 31; ++i)
        if (items[i] != "-") enableFlags |= 1u << (i + 1);
    // Written high byte first at offsets 10 to 13, the order in which GetMenu puts them together.
    for (int k = 0; k < 4; ++k) bytes[10 + static_cast<std::size_t>(k)] = static_cast<char>(enableFlags >> (24 - 8 * k));
    // Registration comes last, so a title or item that cannot be written returns false with
    // nothing registered.
    if (!carbonsim::appendMacRomanPascal(title, bytes)) return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!carbonsim::appendMacRomanPascal(items[i], bytes)) return false;
        // Keys match items by position, with a space for none: "N Q" gives keys to items 1 and 3.
        // Items past the end of the string get none.
        const char key = i < commandKeys.size() && commandKeys[i] != ' ' ? commandKeys[i] : '\0';
        const char tail[4] = {0, key, 0, 0};  // icon, key, mark, style
        bytes.insert(bytes.end(), tail, tail + 4);
    }
    // The zero length byte at which GetMenu stops reading items.
    bytes.push_back(0);
    TarnRegisterResource(kMenuType, id, bytes.data(), bytes.size());
    return true;
}
