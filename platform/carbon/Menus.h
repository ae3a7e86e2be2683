// Menu Manager stand-in: menus as records of items (Unicode text, enabled, mark, command key), the menu list that
// InsertMenu and DeleteMenu keep, 'MENU' resources, pop-up menus tracked through the answerer (a person gets a
// Qt menu, a test its queued answer) and the system Help menu. Sizes that depend on text widths are the drawing
// layer's.
#pragma once

#include "CFString.h"
#include "CarbonTypes.h"
#include "MacErrors.h"

using MenuRef = struct OpaqueMenuRef*;
using MenuHandle = MenuRef;
using MenuID = SInt16;
using MenuItemIndex = UInt16;

// The system Help menu's id.
enum : MenuID { kHMHelpMenuID = -16490 };
// InsertMenu's beforeID that puts a menu in the pop-up (hierarchical) part of the menu list.
enum : MenuID { hierMenu = -1 };
enum : UInt16 { noMark = 0, checkMark = 0x12 };
enum : OSStatus { menuNotFoundErr = -5623, menuItemNotFoundErr = -5624 };

// A new menu without items; the title is a Pascal string in Mac Roman.
MenuRef NewMenu(MenuID menuID, ConstStr255Param menuTitle);
void DisposeMenu(MenuRef theMenu);
// A new menu from the 'MENU' resource (the Mac's layout: id, width, height, definition id, filler, enable flags,
// title, then per item its text and icon, key, mark and style bytes, ended by an empty text); null when the
// resource is missing or damaged.
MenuRef GetMenu(SInt16 resourceID);
// beforeID hierMenu puts the menu among the pop-up menus; the menu list holds it until DeleteMenu.
void InsertMenu(MenuRef theMenu, MenuID beforeID);
void DeleteMenu(MenuID menuID);
// The inserted menu of that id, or null.
MenuRef GetMenuHandle(MenuID menuID);
MenuID GetMenuID(MenuRef menu);
// The menu's title as a Pascal string (empty for an unknown menu).
StringPtr GetMenuTitle(MenuRef menu, Str255 title);

// Appends the items of a definition: items are separated by ';' or return; "(-" is a separator line; a '('
// disables the item, "!c" marks it with c, "/c" gives it the command key c; '<' and '^' take one character.
void AppendMenu(MenuRef menu, ConstStr255Param data);
// An item's text is Unicode: the Pascal calls give and take it in Mac Roman (each character Mac Roman lacks given as
// "?"), the CFString calls whole. Copy gives a new string the caller releases. menuNotFoundErr for an unknown menu,
// menuItemNotFoundErr for an item it does not have.
void SetMenuItemText(MenuRef theMenu, MenuItemIndex item, ConstStr255Param itemString);
void GetMenuItemText(MenuRef theMenu, MenuItemIndex item, Str255 itemString);
OSStatus SetMenuItemTextWithCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef inString);
OSStatus CopyMenuItemTextAsCFString(MenuRef inMenu, MenuItemIndex inItem, CFStringRef* outString);
void DeleteMenuItem(MenuRef theMenu, MenuItemIndex item);
UInt16 CountMenuItems(MenuRef theMenu);
void EnableMenuItem(MenuRef theMenu, MenuItemIndex item);
void DisableMenuItem(MenuRef theMenu, MenuItemIndex item);
// Item 0 stands for the whole menu.
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
void CheckMenuItem(MenuRef theMenu, MenuItemIndex item, Boolean checked);
void SetItemMark(MenuRef theMenu, MenuItemIndex item, UInt16 markChar);
void GetItemMark(MenuRef theMenu, MenuItemIndex item, UInt16* markChar);
// The item's command key (0 when it has none).
void GetItemCmd(MenuRef theMenu, MenuItemIndex item, SInt16* cmdChar);

// Asks which item: the menu id in the high 16 bits and the item in the low 16 bits, 0 when nothing (or a
// disabled item or separator) was chosen. top and left are global coordinates.
SInt32 PopUpMenuSelect(MenuRef menu, SInt16 top, SInt16 left, MenuItemIndex popUpItem);
// Closes the menu while it is tracked (validated and shown to a person): its tracking chooses nothing. A menu
// not being tracked is left as it is. noErr either way; paramErr for a menu that does not exist.
OSStatus CancelMenuTracking(MenuRef inRootMenu, Boolean inImmediate, UInt32 inDismissalReason);

// Stand-in extension: the tracking of one menu, from its validation to the person's choice, for those that show a
// menu themselves (AppKit's menus, which are Carbon menus underneath). CancelMenuTracking during its life
// dismisses the menu and marks the tracking cancelled.
class TarnMenuTracking {
public:
    explicit TarnMenuTracking(MenuRef menu);
    ~TarnMenuTracking();
    TarnMenuTracking(const TarnMenuTracking&) = delete;
    TarnMenuTracking& operator=(const TarnMenuTracking&) = delete;

    bool cancelled() const;

private:
    MenuRef m_menu;
    UInt32 m_cancelsBefore;
};

// The system Help menu (made on first use, with no items of its own) and the index its program items start at.
OSStatus HMGetHelpMenu(MenuRef* outHelpMenu, MenuItemIndex* outFirstCustomItemIndex);
