/*
 * Keeps command numbers beside Menu Manager menus and turns a menu choice into a command for the
 * target. Each LMenu holds a vector parallel to its items, so items must be added and removed
 * through it to stay in step. The bar finds a menu by id, asks it for the command, and sends that
 * to the current target. Command lists and bar resources have to be registered before the menus
 * and bars that use them are built.
 */
#include "LMenu.h"

#include <algorithm>
#include <map>

#include "LCommander.h"
#include "QDText.h"
#include "TarnResources.h"

namespace {

// Built on first use, so registration also works from another file's static initializers.
std::map<ResIDT, std::vector<CommandT>>& commandTables() {
    static std::map<ResIDT, std::vector<CommandT>> table;
    return table;
}

// Sizes worked out by CalcMenuSize, kept by menu reference until the LMenu goes away.
std::map<MenuRef, std::pair<SInt16, SInt16>>& sizes() {
    static std::map<MenuRef, std::pair<SInt16, SInt16>> table;
    return table;
}

}  // namespace

LMenuBar* LMenuBar::sMenuBar = nullptr;

LMenu::LMenu(MenuID menuID, const std::string& title) : mMenuID(menuID) {
    Str255 t;
    // A Pascal string has one length byte, so a longer title is cut at 255 bytes.
    t[0] = static_cast<UInt8>(std::min<std::size_t>(title.size(), 255));
    std::copy_n(title.begin(), t[0], t + 1);
    mMenu = NewMenu(menuID, t);
}

LMenu::LMenu(ResIDT menuID) : mMenuID(menuID) {
    mMenu = GetMenu(menuID);
    if (mMenu == nullptr) {
        const unsigned char empty[1] = {0};
        mMenu = NewMenu(menuID, empty);
    }
    const auto found = commandTables().find(menuID);
    if (found != commandTables().end()) {
        mCommands = found->second;
    }
    // Makes the vector match the real item count: items beyond the registered list get
    // cmd_Nothing, and surplus commands are dropped.
    mCommands.resize(CountMenuItems(mMenu), cmd_Nothing);
}

LMenu::~LMenu() {
    if (mInstalled) {
        DeleteMenu(mMenuID);
    }
    // A later menu could get the same reference and would otherwise inherit this size.
    sizes().erase(mMenu);
    DisposeMenu(mMenu);
}

// A second registration replaces the first; menus already built keep their own copy.
void LMenu::RegisterCommands(ResIDT menuID, const std::vector<CommandT>& commands) {
    commandTables()[menuID] = commands;
}

void LMenu::InsertCommand(ConstStr255Param text, CommandT command, SInt16 afterItem, bool literal) {
    const SInt16 count = CountItems();
    // An out-of-range position becomes the nearest end: a negative one inserts first, one past the
    // count appends.
    afterItem = std::clamp<SInt16>(afterItem, 0, count);
    // Items go on the end and are moved into place by rotating the texts: the Menu Manager only appends.
    AppendMenu(mMenu, literal ? Str_Dummy : text);
    if (literal) {
        SetMenuItemText(mMenu, static_cast<MenuItemIndex>(count + 1), text);
    }
    // One menu definition can append several items, so the number added is measured; each of them
    // gets the same command.
    const SInt16 added = static_cast<SInt16>(CountItems() - count);
    for (SInt16 i = 0; i < added; ++i) {
        mCommands.insert(mCommands.begin() + afterItem + i, command);
    }
    if (afterItem < count && added > 0) {
        // Moves the appended items' texts up to their place.
        std::vector<std::vector<unsigned char>> texts;
        for (SInt16 i = 1; i <= CountItems(); ++i) {
            Str255 t;
            GetMenuItemText(mMenu, static_cast<MenuItemIndex>(i), t);
            texts.emplace_back(t, t + t[0] + 1);
        }
        // With A, B, C, a new X and afterItem 1, the rotation turns A B C X into A X B C, matching
        // the commands inserted above.
        std::rotate(texts.begin() + afterItem, texts.end() - added, texts.end());
        for (SInt16 i = 1; i <= CountItems(); ++i) {
            SetMenuItemText(mMenu, static_cast<MenuItemIndex>(i), texts[static_cast<std::size_t>(i - 1)].data());
        }
    }
}

void LMenu::RemoveItem(SInt16 item) {
    if (item < 1 || item > CountItems()) {
        return;
    }
    DeleteMenuItem(mMenu, static_cast<MenuItemIndex>(item));
    // Items count from 1 and the vector from 0.
    mCommands.erase(mCommands.begin() + (item - 1));
}

SInt16 LMenu::CountItems() const { return static_cast<SInt16>(CountMenuItems(mMenu)); }

CommandT LMenu::CommandFromIndex(SInt16 item) const {
    return item >= 1 && item <= static_cast<SInt16>(mCommands.size()) ? mCommands[static_cast<std::size_t>(item - 1)]
                                                                     : cmd_Nothing;
}

// Answers a 1-based item, or 0 when not found. Asking for cmd_Nothing finds the first item without
// a command.
SInt16 LMenu::IndexFromCommand(CommandT command) const {
    const auto found = std::find(mCommands.begin(), mCommands.end(), command);
    return found == mCommands.end() ? 0 : static_cast<SInt16>(found - mCommands.begin() + 1);
}

LMenuBar::LMenuBar() { sMenuBar = this; }

namespace {

constexpr ResType kMenuBarType = 0x4D424152;  // 'MBAR'

}  // namespace

// The delegated constructor makes this the current bar first, so it is current even when the
// resource is missing or damaged and the bar stays empty.
LMenuBar::LMenuBar(ResIDT mbarID) : LMenuBar() {
    const std::vector<char>* bytes = TarnFindResource(kMenuBarType, mbarID);
    if (bytes == nullptr || bytes->size() < 2) {
        return;
    }
    const auto* b = reinterpret_cast<const unsigned char*>(bytes->data());
    const std::size_t count = static_cast<std::size_t>((b[0] << 8) | b[1]);
    // The bytes 00 02 00 80 00 81 give a count of 2, need at least 6 bytes, and list menus 128 and
    // 129.
    if (bytes->size() < 2 + 2 * count) {
        return;  // damaged: no half a bar
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto id = static_cast<ResIDT>((b[2 + 2 * i] << 8) | b[3 + 2 * i]);
        mOwned.push_back(std::make_unique<LMenu>(id));
        InstallMenu(mOwned.back().get(), 0);
    }
}

// Writes the same big-endian layout the constructor above reads.
void LMenuBar::RegisterMenuBar(ResIDT mbarID, const std::vector<ResIDT>& menuIDs) {
    std::vector<char> bytes;
    const auto put = [&bytes](UInt16 value) {
        bytes.push_back(static_cast<char>(value >> 8));
        bytes.push_back(static_cast<char>(value & 0xFF));
    };
    put(static_cast<UInt16>(menuIDs.size()));
    for (ResIDT id : menuIDs) {
        put(static_cast<UInt16>(id));
    }
    TarnRegisterResource(kMenuBarType, mbarID, bytes.data(), bytes.size());
}

bool LMenuBar::SendMenuChoice(SInt32 choice) {
    // The unsigned cast keeps the shift free of sign extension: 0x00810003 is menu 129, item 3.
    const auto menuID = static_cast<MenuID>(static_cast<UInt32>(choice) >> 16);
    const auto item = static_cast<SInt16>(choice & 0xFFFF);
    const CommandT command = sMenuBar != nullptr ? sMenuBar->FindCommand(menuID, item) : cmd_Nothing;
    LCommander* target = LCommander::GetTarget();
    if (command == cmd_Nothing || target == nullptr) {
        return false;
    }
    LCommander::sUpdateCommandStatus = true;
    // The parameter points at this call's own copy of the choice, so a commander must not keep the
    // pointer after returning.
    target->ProcessCommand(command, &choice);
    return true;
}

LMenuBar::~LMenuBar() {
    // Works on a copy because RemoveMenu erases from mMenus. Owned menus are destroyed after this
    // body, already marked as not installed, so their destructors do not delete them from the menu
    // list again.
    for (LMenu* menu : std::vector<LMenu*>(mMenus)) {
        RemoveMenu(menu);
    }
    if (sMenuBar == this) {
        // Only the current bar takes the shown one away; a bar replaced by a newer one leaves it
        // alone.
        TarnHideMenuBar();
        sMenuBar = nullptr;
    }
}

// The bar keeps a bare pointer, so the menu must live until RemoveMenu. Null or an already
// installed menu is ignored.
void LMenuBar::InstallMenu(LMenu* menu, MenuID beforeID) {
    if (menu == nullptr || std::find(mMenus.begin(), mMenus.end(), menu) != mMenus.end()) {
        return;
    }
    InsertMenu(menu->GetMacMenuH(), beforeID);
    menu->SetInstalled(true);
    mMenus.push_back(menu);
}

void LMenuBar::RemoveMenu(LMenu* menu) {
    if (menu == nullptr || std::find(mMenus.begin(), mMenus.end(), menu) == mMenus.end()) {
        return;
    }
    DeleteMenu(menu->GetMenuID());
    menu->SetInstalled(false);
    std::erase(mMenus, menu);
}

LMenu* LMenuBar::FetchMenu(MenuID menuID) const {
    for (LMenu* menu : mMenus) {
        if (menu->GetMenuID() == menuID) {
            return menu;
        }
    }
    return nullptr;
}

CommandT LMenuBar::FindCommand(MenuID menuID, SInt16 item) const {
    const LMenu* menu = FetchMenu(menuID);
    return menu == nullptr ? cmd_Nothing : menu->CommandFromIndex(item);
}

OSStatus GetMenuTrackingData(MenuRef, MenuTrackingData* outData) {
    // The result is cleared although the call fails, so a caller that skips the status reads a
    // null menu and item 0.
    if (outData != nullptr) {
        *outData = {nullptr, 0};
    }
    return menuNotTrackingErr;
}

void CalcMenuSize(MenuRef menu) {
    SInt16 widest = 0;
    const UInt16 count = CountMenuItems(menu);
    for (UInt16 i = 1; i <= count; ++i) {
        Str255 text;
        GetMenuItemText(menu, i, text);
        widest = std::max(widest, StringWidth(text));
    }
    // Three items whose widest text is 60 give 100 by 62. The size is a snapshot: call this again
    // after the items change.
    sizes()[menu] = {static_cast<SInt16>(widest + 40), static_cast<SInt16>(count * 18 + 8)};
}

// Answers 0 until CalcMenuSize has run for the menu.
SInt16 GetMenuWidth(MenuRef menu) {
    const auto found = sizes().find(menu);
    return found == sizes().end() ? 0 : found->second.first;
}

SInt16 GetMenuHeight(MenuRef menu) {
    const auto found = sizes().find(menu);
    return found == sizes().end() ? 0 : found->second.second;
}
