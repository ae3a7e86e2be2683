// The application: the top commander and the event loop. Run builds the menu bar, starts up and processes
// events until the state is quitting (2); each pass is one pass of Qt's event loop with time for periodicals,
// and refreshes the menus when a commander asked for it (LCommander::sUpdateCommandStatus).
#pragma once

#include <vector>

#include "LCommander.h"
#include "LException.h"
#include "LModelObject.h"
#include "LPeriodical.h"

enum EProgramState : SInt16 {
    programState_StartingUp = 0,
    programState_ProcessingEvents = 1,
    programState_Quitting = 2,
};

class LMenuBar;

// The menu bar resource an application starts with.
inline constexpr ResIDT MBAR_Initial = 128;

class LApplication : public LCommander {
public:
    static LApplication* sApplication;

    LApplication();
    ~LApplication() override;

    virtual void Run();
    virtual void ProcessNextEvent();
    EProgramState GetState() const { return mState; }
    void SetState(EProgramState state) { mState = state; }

    // The menu bar of 'MBAR' MBAR_Initial (empty without one); Run shows it.
    virtual void MakeMenuBar();
    virtual void StartUp() {}
    virtual void ShowAboutBox() {}
    // Quit asks about each modified document unless told otherwise, as the system's quit event does.
    virtual void DoQuit(SInt32 saveOption = kAEAsk);
    // The system's quit event, which the Mac sends at logout and shutdown (here an end signal, EndSignals.h): taken
    // once the pass of the event loop it came in is over, as an Apple event is, so never inside a dialog's own loop
    // or a command still at work (Apply waiting on the network); it quits as Quit does, asking about each modified
    // document. Several before that pass are one.
    void PostQuitEvent() { mQuitEventPosted = true; }
    // A framework exception that escaped an event; the default does nothing more.
    virtual void CatchException(const LException& exception);
    // Sets each installed menu item's enabled state and mark from the target's FindCommandStatus.
    virtual void UpdateMenus();

    bool ObeyCommand(CommandT command, void* param) override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;

protected:
    EProgramState mState = programState_StartingUp;
    LMenuBar* mMenuBar = nullptr;
    bool mQuitEventPosted = false;
};

struct FSSpec;

// An application with documents: New, Open, and documents opened by the desktop.
class LDocApplication : public LApplication {
public:
    // What the "create document" and "open documents" events do when the application sends them to itself:
    // MakeNewDocument, and OpenDocument for each file in order.
    void SendAECreateDocument();
    void SendAEOpenDocList(const std::vector<FSSpec>& files);

    // The new document's model-object part, or null.
    virtual LModelObject* MakeNewDocument() { return nullptr; }
    virtual void OpenDocument(FSSpec* file);
    virtual void ChooseDocument() {}
    virtual void PrintDocument(FSSpec*) {}

    bool ObeyCommand(CommandT command, void* param) override;
    void FindCommandStatus(CommandT command, bool& enabled, bool& usesMark, UInt16& mark, Str255 name) override;
};
