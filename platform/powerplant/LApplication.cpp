/*
 * Runs the program from start-up to quitting: each turn makes one event pass, then handles a
 * posted quit request, then refreshes the menus if a commander asked for it. Menu states come from
 * the current target, which is asked about each command in the bar. The document application
 * answers New and Open itself and leaves other commands to the plain application, which handles
 * About and Quit.
 */
#include "LApplication.h"

#include <utility>

#include "Files.h"
#include "LMenu.h"
#include "TarnRunLoopQtBridge.h"
#include "UEventPass.h"

LApplication* LApplication::sApplication = nullptr;

// Has no commander above it, and starts as top commander, default commander and target at once, so
// commands have a receiver before any window exists.
LApplication::LApplication() : LCommander(nullptr) {
    sApplication = this;
    sTopCommander = this;
    SetDefaultCommander(this);
    SwitchTarget(this);
}

LApplication::~LApplication() {
    delete mMenuBar;
    // Another application object may have taken the pointer since, and then it is left alone.
    if (sApplication == this) {
        sApplication = nullptr;
    }
}

void LApplication::MakeMenuBar() {
    if (mMenuBar == nullptr) {
        mMenuBar = new LMenuBar(MBAR_Initial);
    }
}

void LApplication::Run() {
    // Notifications and CF timers of the main run loop arrive while the program waits in Qt's loop.
    TarnCFRunLoopServiceFromQt();
    MakeMenuBar();
    TarnShowMenuBar();
    StartUp();
    // StartUp may already have quit. Setting the state without this test would overwrite that and
    // start the loop anyway.
    if (mState == programState_StartingUp) {
        mState = programState_ProcessingEvents;
    }
    while (mState != programState_Quitting) {
        ProcessNextEvent();
    }
}

void LApplication::ProcessNextEvent() {
    try {
        TarnPPEventPass();
        // The flag is cleared before DoQuit, so a request that arrives while documents are being
        // asked about is kept for the next pass. If the event pass throws, this line is not
        // reached and the request also waits.
        if (std::exchange(mQuitEventPosted, false)) {
            DoQuit(kAEAsk);
        }
    } catch (const LException& e) {
        CatchException(e);
    }
    // Outside the try block, so the menus are refreshed even after a pass that ended in a caught
    // exception.
    if (sUpdateCommandStatus) {
        UpdateMenus();
    }
}

void LApplication::DoQuit(SInt32 saveOption) {
    // A refused quit leaves the state alone, and the loop goes on.
    if (AttemptQuit(saveOption)) {
        mState = programState_Quitting;
    }
}

void LApplication::CatchException(const LException&) {}

void LApplication::UpdateMenus() {
    // Cleared before the commanders are asked, so a request made while they answer leads to
    // another refresh on the next pass.
    sUpdateCommandStatus = false;
    LMenuBar* bar = LMenuBar::GetCurrentMenuBar();
    LCommander* target = sTarget != nullptr ? sTarget : this;
    if (bar == nullptr) {
        return;
    }
    for (LMenu* menu : bar->GetMenus()) {
        for (SInt16 item = 1; item <= menu->CountItems(); ++item) {
            const CommandT command = menu->CommandFromIndex(item);
            // Items without a command keep whatever state they have.
            if (command == cmd_Nothing) {
                continue;
            }
            // Reset for each item, so a command is disabled unless the target enables it and
            // nothing carries over from the item before.
            bool enabled = false;
            bool usesMark = false;
            UInt16 mark = 0;
            Str255 name = {0};
            target->ProcessCommandStatus(command, enabled, usesMark, mark, name);
            const auto index = static_cast<MenuItemIndex>(item);
            enabled ? EnableMenuItem(menu->GetMacMenuH(), index) : DisableMenuItem(menu->GetMacMenuH(), index);
            if (usesMark) {
                SetItemMark(menu->GetMacMenuH(), index, mark);
            }
            // The first byte of a Str255 is its length, so 0 means that no new name was given and
            // the item keeps its text.
            if (name[0] != 0) {
                SetMenuItemText(menu->GetMacMenuH(), index, name);
            }
        }
    }
    TarnRefreshMenuBar();
}

bool LApplication::ObeyCommand(CommandT command, void*) {
    switch (command) {
        case cmd_About:
            ShowAboutBox();
            return true;
        case cmd_Quit:
            DoQuit(kAEAsk);
            return true;
        default:
            return false;
    }
}

void LApplication::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) {
    if (command == cmd_About || command == cmd_Quit) {
        enabled = true;
        return;
    }
    LCommander::FindCommandStatus(command, enabled, usesMark, mark, name);
}

void LDocApplication::OpenDocument(FSSpec*) {}

void LDocApplication::SendAECreateDocument() { MakeNewDocument(); }

void LDocApplication::SendAEOpenDocList(const std::vector<FSSpec>& files) {
    // Each file is copied because OpenDocument takes a pointer it may write through, while the
    // list is const.
    for (FSSpec file : files) {
        OpenDocument(&file);
    }
}

bool LDocApplication::ObeyCommand(CommandT command, void* param) {
    switch (command) {
        case cmd_New:
            MakeNewDocument();
            return true;
        case cmd_Open:
            ChooseDocument();
            return true;
        default:
            return LApplication::ObeyCommand(command, param);
    }
}

void LDocApplication::FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark,
                                        Str255 name) {
    if (command == cmd_New || command == cmd_Open) {
        enabled = true;
        return;
    }
    LApplication::FindCommandStatus(command, enabled, usesMark, mark, name);
}
