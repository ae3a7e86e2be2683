// Where a person finds the patchbay's controls, as the program itself lays them out: its layouts (read from the
// builders the program registers) and its menu bar (the menus it registers), loaded once in this process as the
// program loads them. Nothing here restates a coordinate or a menu position: a changed layout, a menu item moved
// or greyed, is followed, or the step that needs the control fails naming it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PatchbayScreen.h"
#include "ProgramLayout.h"

namespace studiotest {

class PatchbayPanes {
public:
    // The layouts and menus, registered and read on first use; throws std::runtime_error naming what is missing.
    static const PatchbayPanes& get();

    ProgramLayout mainWindow;
    ProgramLayout audioPanel;      // the graphic panel inside the main window's multi-panel view
    ProgramLayout audioLists;      // the audio panel shown as lists
    ProgramLayout audioAttributes;
    ProgramLayout nodeAddition;
    ProgramLayout plugSelector;
    ProgramLayout selectorRow;
    ProgramLayout splash;
    ProgramLayout progress;  // the "Working" window

    // The main window's panes, their ids.
    static int applyButton();
    static int listSwitch();
    static int multiPanel();
    static int audioScroller();

    // Pane `paneId` of a node box whose body a picture shows at `box` (window coordinates): where the layout of
    // the box's size puts it. Throws std::runtime_error when no node layout has a body of that size.
    PaneBox inBox(const NodeBox& box, int paneId) const;
    // Where a click on a node box's body chooses the box and nothing else: the body below its captions and
    // buttons, where its layout puts no control.
    PaneBox freeBodySpot(const NodeBox& box) const;
    // What a person types to choose the first item of a cable's menu, which removes the whole cable.
    std::string cableMenuItem() const;

    // A menu item as a person finds it: the menu's place in the bar (0 the application's menu), and the text that,
    // typed in the open menu, selects it and no item before it.
    struct MenuItem {
        int menu = 0;
        std::string typed;
        std::string text;  // the whole text, for messages
        int index = 0;     // its place in its menu, from 0 at the top (separators counted)
    };
    // The item that sends `command`; throws std::runtime_error when the bar has none, or when no text typed
    // selects it alone.
    MenuItem menuItem(std::int32_t command) const;

private:
    PatchbayPanes();
    // The node box layout whose body shows at the box's size, and how far inside the body the box lies (the frame
    // the body's artwork draws); throws when there is none.
    const ProgramLayout& nodeLayoutOf(const NodeBox& box, int& inset) const;

    std::vector<ProgramLayout> m_nodeBoxes;
};

}  // namespace studiotest
