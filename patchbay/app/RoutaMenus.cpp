/*
 * Turns literal tables of items into the patchbay's five menus and the bar that lists them.
 * RegisterMenu splits each table into parallel lists, then hands the commands to LMenu and the
 * texts and keys to the resource store under the same menu id. The bar comes last, and only when
 * every menu was accepted, so it never names a menu that failed.
 */
#include "RoutaMenus.h"

#include <string>
#include <vector>

#include "CRoutaApp.h"
#include "LApplication.h"
#include "LMenu.h"
#include "NodeViewIds.h"
#include "RoutaCommandRecords.h"
#include "TarnResources.h"

namespace {

struct MenuItem {
    const char* text;
    CommandT command;
    char key;  // ' ': none
};

// Item n of the menu takes the nth entry of each list, so a separator needs a row with a command
// and a key too: in the File menu the first "-" is item 4, which puts Close at item 5.
bool RegisterMenu(ResIDT id, const char* title, const std::vector<MenuItem>& items) {
    std::vector<std::string> texts;
    std::vector<CommandT> commands;
    std::string keys;
    for (const MenuItem& item : items) {
        texts.emplace_back(item.text);
        commands.push_back(item.command);
        keys += item.key;
    }
    LMenu::RegisterCommands(id, commands);
    return TarnRegisterMenu(id, title, texts, keys);
}

}  // namespace

static_assert(MBAR_Standard == MBAR_Initial, "the application starts with the patchbay's standard bar");

bool RegisterRoutaMenus() {
    // The chain stops at the first menu that is refused: the ones before it stay registered, the
    // ones after it are not tried.
    const bool registered =
        RegisterMenu(MENU_Application, "TarnRouta", {{"About TarnRouta…", cmd_About, ' '}}) &&
        RegisterMenu(MENU_File, "File",
                     {{"New", cmd_New, 'N'},
                      {"Open…", cmd_Open, 'O'},
                      {"Open Template…", cmd_OpenAsTemplate, ' '},
                      {"-", cmd_Nothing, ' '},
                      {"Close", cmd_Close, 'W'},
                      {"Save", cmd_Save, 'S'},
                      {"Save As…", cmd_SaveAs, ' '},
                      {"Save As Template…", cmd_TemplateSave, ' '},
                      {"-", cmd_Nothing, ' '},
                      {"Quit", cmd_Quit, 'Q'}}) &&
        RegisterMenu(MENU_Network, "Network", {{"Reload", cmd_RoutaReload, ' '}, {"Apply", cmd_RoutaApply, ' '}}) &&
        RegisterMenu(MENU_View, "View",
                     {{"Audio", cmd_RoutaShowAudio, ' '},
                      {"MIDI", cmd_RoutaShowMIDI, ' '},
                      {"Word Clock", cmd_RoutaShowWordClock, ' '}}) &&
        // What the chosen device box offers besides its own buttons; the box is the target that enables them.
        RegisterMenu(MENU_Device, "Device",
                     {{"Add Device…", cmd_RoutaAddNode, ' '},
                      {"Connected Plugs…", cmd_RoutaShowPlugList, ' '},
                      {"Make Only Master", nodeview::cmd_Master, ' '}});
    if (registered) {
        LMenuBar::RegisterMenuBar(MBAR_Standard, {MENU_Application, MENU_File, MENU_Network, MENU_View, MENU_Device});
    }
    return registered;
}
