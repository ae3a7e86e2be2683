// Menus and their items. An item runs its action when chosen; before a menu is shown (and before an item's action
// runs) the menu validates its items: an item is enabled when it has an action and its target, if it has one,
// says yes in validateMenuItem.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Menus.h"

enum NSCellStateValue : int { NSMixedState = -1, NSOffState = 0, NSOnState = 1 };

class NSMenuItem;

// What a target implements to enable or disable the items that name it.
class NSMenuValidation {
public:
    virtual ~NSMenuValidation() = default;
    virtual bool validateMenuItem(NSMenuItem* item) = 0;
};

class NSMenuItem {
public:
    using Action = std::function<void(NSMenuItem* sender)>;

    explicit NSMenuItem(std::string title, Action action = {});
    // A dividing line; never enabled, never chosen.
    static std::unique_ptr<NSMenuItem> separatorItem();

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    int state() const { return m_state; }
    void setState(int state) { m_state = state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool hasAction() const { return static_cast<bool>(m_action); }
    void setAction(Action action) { m_action = std::move(action); }
    NSMenuValidation* target() const { return m_target; }
    void setTarget(NSMenuValidation* target) { m_target = target; }
    bool isSeparatorItem() const { return m_separator; }

    // Runs the action as the item's sender (the menu checks enabling first).
    void perform();

private:
    std::string m_title;
    Action m_action;
    NSMenuValidation* m_target = nullptr;
    int m_state = NSOffState;
    int m_tag = 0;
    bool m_enabled = true;
    bool m_separator = false;
};

class NSMenu {
public:
    explicit NSMenu(std::string title = {});
    ~NSMenu();
    NSMenu(const NSMenu&) = delete;
    NSMenu& operator=(const NSMenu&) = delete;

    const std::string& title() const { return m_title; }
    // The menu owns its items; the returned pointer stays valid as long as the menu, even after removeItem.
    NSMenuItem* addItem(std::unique_ptr<NSMenuItem> item);
    NSMenuItem* insertItem(std::unique_ptr<NSMenuItem> item, int index);
    void removeItem(NSMenuItem* item);
    int numberOfItems() const { return static_cast<int>(m_items.size()); }
    NSMenuItem* itemAtIndex(int index) const;
    // -1 when the item is not in the menu.
    int indexOfItem(const NSMenuItem* item) const;
    NSMenuItem* itemWithTitle(const std::string& title) const;

    bool autoenablesItems() const { return m_autoenables; }
    void setAutoenablesItems(bool autoenables) { m_autoenables = autoenables; }
    // Validates every item (with autoenabling on), as before the menu is shown.
    void update();
    // Validates and, when the item is enabled, runs its action. False when it was not run.
    bool performActionForItemAtIndex(int index);
    // Shows the menu (through the answerer: a person picks from a Qt menu, a test queues the pick) and runs the
    // chosen item, validated again as it is chosen; false when nothing was chosen. CancelMenuTracking on the
    // Carbon menu while this runs (from validation, or from a timer while the menu is open) closes the menu and
    // chooses nothing.
    bool popUp(int x = 0, int y = 0);

    // The Carbon menu underneath, as AppKit keeps one for every menu: what CancelMenuTracking closes.
    MenuRef carbonMenu() const { return m_carbonMenu; }

private:
    std::string m_title;
    MenuRef m_carbonMenu;
    std::vector<std::unique_ptr<NSMenuItem>> m_items;
    std::vector<std::unique_ptr<NSMenuItem>> m_removed;  // kept so that outlets to removed items stay valid
    bool m_autoenables = true;
};
