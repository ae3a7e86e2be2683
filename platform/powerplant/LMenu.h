// Menus with commands: each item of a Menu Manager menu may carry a command number, which is what choosing it
// sends to the target. The menu bar knows every installed menu and finds the command of a menu choice.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Menus.h"
#include "PPTypes.h"

// The text a literal item is first inserted with, before it is given its real text, so that menu
// metacharacters in that text show as they are.
inline constexpr unsigned char Str_Dummy[] = {5, 'D', 'u', 'm', 'm', 'y'};

class LMenu {
public:
    // A new empty menu.
    LMenu(MenuID menuID, const std::string& title);
    // The 'MENU' resource of the id, with the commands registered for it (empty menu when it is missing).
    explicit LMenu(ResIDT menuID);
    ~LMenu();
    LMenu(const LMenu&) = delete;
    LMenu& operator=(const LMenu&) = delete;

    // The commands of the items of 'MENU' id, in item order (0 for an item without one).
    static void RegisterCommands(ResIDT menuID, const std::vector<CommandT>& commands);

    MenuRef GetMacMenuH() const { return mMenu; }
    MenuID GetMenuID() const { return mMenuID; }
    bool IsInstalled() const { return mInstalled; }
    void SetInstalled(bool installed) { mInstalled = installed; }

    // Inserts an item (a menu definition, or the text as it is when literal) after item afterItem (0: first).
    void InsertCommand(ConstStr255Param text, CommandT command, SInt16 afterItem, bool literal = false);
    void RemoveItem(SInt16 item);
    SInt16 CountItems() const;
    // The item's command (0 when it has none or there is no such item), and the first item of a command.
    CommandT CommandFromIndex(SInt16 item) const;
    SInt16 IndexFromCommand(CommandT command) const;

private:
    MenuRef mMenu = nullptr;
    MenuID mMenuID = 0;
    std::vector<CommandT> mCommands;
    bool mInstalled = false;
};

class LMenuBar {
public:
    LMenuBar();
    // The menus the 'MBAR' resource lists (a big-endian count, then each 'MENU' id), made from their resources,
    // installed in that order and owned by the bar; an empty bar when the resource is missing or damaged.
    explicit LMenuBar(ResIDT mbarID);
    ~LMenuBar();
    LMenuBar(const LMenuBar&) = delete;
    LMenuBar& operator=(const LMenuBar&) = delete;

    static LMenuBar* GetCurrentMenuBar() { return sMenuBar; }
    // Registers an 'MBAR' resource listing the menus in order.
    static void RegisterMenuBar(ResIDT mbarID, const std::vector<ResIDT>& menuIDs);
    // Sends the command of a menu choice (menu id in the high 16 bits, item in the low) to the current target,
    // with the choice as its parameter; false when the choice has no command or there is no target.
    static bool SendMenuChoice(SInt32 choice);

    // Puts the menu in the menu list (beforeID -1: among the pop-up menus); the bar does not own it.
    void InstallMenu(LMenu* menu, MenuID beforeID);
    void RemoveMenu(LMenu* menu);
    LMenu* FetchMenu(MenuID menuID) const;
    const std::vector<LMenu*>& GetMenus() const { return mMenus; }
    // The command of a menu choice (menu id in the high 16 bits, item in the low); 0 when it has none.
    CommandT FindCommand(MenuID menuID, SInt16 item) const;

private:
    static LMenuBar* sMenuBar;
    std::vector<LMenu*> mMenus;
    std::vector<std::unique_ptr<LMenu>> mOwned;
};

// The current bar's menus as a person sees them, with the system Help menu when it has items: a Qt menu bar
// inside the program's main window, below its title bar (no pane of the window moves), as Linux programs show
// their menus. The main window is the first regular, resizable window shown (a document window); until one is
// shown the bar waits, and when it goes the next one shown takes the bar. Made again by each call; an empty or
// missing bar shows nothing. Before a menu opens the application updates the items' states;
// choosing an item, or its command key with Ctrl, sends its command to the current target (a Help menu item
// sends no command of its own, only its choice).
void TarnShowMenuBar();
// Brings the shown items' enabled states, marks and texts up to the Menu Manager's.
void TarnRefreshMenuBar();
// A command key whose item showed disabled when it was pressed (Qt passes such a key on to the window): the
// item's state is asked of the target chain now, as before a menu key is handled, and the item chosen when it is
// enabled. False when no shown item has the key or its item is disabled, so the key goes on to the target.
bool TarnChooseMenuKey(char key);
// Takes the shown bar away.
void TarnHideMenuBar();
class LWindow;
// Called by every window shown and every window going away: the bar goes to the main window.
void TarnOfferMenuBarHost(LWindow* window);
void TarnMenuBarHostGone(LWindow* window);
// The window holding the bar, or null.
LWindow* TarnMenuBarHost();

// Which menu the person is tracking; the Menu Manager answers at once, so there never is one: -5620.
enum : OSStatus { menuNotTrackingErr = -5620 };
struct MenuTrackingData {
    MenuRef menu;
    MenuItemIndex itemSelected;
};
OSStatus GetMenuTrackingData(MenuRef menu, MenuTrackingData* outData);
// The size of a menu as it would pop up: its widest item plus margins, and 18 pixels an item.
void CalcMenuSize(MenuRef menu);
SInt16 GetMenuWidth(MenuRef menu);
SInt16 GetMenuHeight(MenuRef menu);
